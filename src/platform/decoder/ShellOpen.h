#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Intents.h"

namespace brisko::platform {

/// How the engine's "open" of a file is taken: a built-in desktop action, an address, a
/// program, or a document for the desktop's opener.
enum class OpenKind {
    ShowDesktop,
    GoogleSearch,
    EbaySearch,
    ControlPanel,
    Address,
    Application,  // a desktop entry
    Program,
    Document,
    Missing
};

/// The engine joins the system directory and a file name with a backslash: an absolute path
/// that does not exist as written is tried with slashes for its backslashes.
std::string NativePath(const std::string& file);

/// What the desktop's opener is given for an address: "www." addresses (any case) get
/// "http://", as a browser would add it.
std::string AddressForOpener(const std::string& address);

/// Classifies a file for the open verb; systemDirectory is where the built-in files live.
OpenKind ClassifyOpen(const std::string& file, const std::string& systemDirectory);

/// Splits a command line at blanks; double quotes group a part with blanks.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

/// The settings page of a control-panel command line ("rundll32.exe shell32.dll,Control_RunDLL
/// desk.cpl", case-insensitive); none for any other command line or an unknown applet.
std::optional<SettingsPage> SettingsPageOfCommandLine(const std::string& commandLine);

/// The settings page an applet's file name stands for (case-insensitive); none when unknown.
std::optional<SettingsPage> SettingsPageOfApplet(const std::string& applet);

/// The show command's window state: 3 maximised; 2, 6, 7 minimised; 1 normal; others as the
/// window opens.
WindowState WindowStateOfShowCommand(int showCommand);

}  // namespace brisko::platform
