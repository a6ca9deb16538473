#pragma once

// The program's own names, for every layer that needs one.

namespace brisko::names {

/// The program's name: the application name, the title of its boxes, the tray icon's hint, and
/// the settings file's name.
inline constexpr const char* kProgram = "Brisko";
/// The maker, whose folder in the configuration home holds the settings file.
inline constexpr const char* kMaker = "Orvalde";
/// The folder of the program's installed data, library modules and cache.
inline constexpr const char* kFolder = "brisko";
/// The application id: the desktop file's name and the running copy's bus name.
inline constexpr const char* kApplicationId = "org.orvalde.brisko";
/// The option, followed by a key's name ("F5"), with which a desktop's own key binding asks the
/// running copy to perform that key's action.
inline constexpr const char* kTriggerOption = "--trigger";

}  // namespace brisko::names
