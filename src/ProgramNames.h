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
/// The application id: the desktop file's name (without ".desktop"), the icon's name, the id
/// declared to the portals and the running copy's bus name.
inline constexpr const char* kApplicationId = "org.orvalde.brisko";
/// The switch that hands the running copy a key press ("--trigger F5"), as desktops that start
/// a command for a key binding call the program.
inline constexpr const char* kTriggerOption = "--trigger";

}  // namespace brisko::names
