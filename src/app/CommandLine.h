#pragma once

#include <optional>
#include <string>

namespace brisko {

class LayeredSettingsStore;

/// What the command line works on, worked out in main.
struct CommandLineContext {
    /// The user's settings over the administrator's defaults.
    LayeredSettingsStore& settings;
    /// Where the language files lie when the settings name no installation directory.
    std::string dataDirectory;
};

/// Answers the options that need no display, no window and no running copy: --help, --version,
/// --list, --export FILE and --import FILE. Output goes to stdout, failures to stderr with a
/// message in the chosen language. The exit status when the arguments held one of them
/// (0 on success); nothing when the program is to start as usual.
std::optional<int> RunCommandLine(int argc, char* argv[], const CommandLineContext& context);

}  // namespace brisko
