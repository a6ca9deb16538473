// The light trigger client, which the desktop's key bindings start as "brisko-trigger --trigger
// Fn": it asks the running copy to perform the key's action without loading Qt. Everything else
// (other arguments, a wrong key, no running copy) it hands to the program itself, which answers
// in the user's language with its usual message and exit status.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "ProgramNames.h"
#include "app/ControlBus.h"
#include "hotkeys/HotkeySlot.h"
#include "trigger/TriggerClient.h"

namespace {

namespace fs = std::filesystem;

std::string ActivationToken() {
    for (const char* name : brisko::control_bus::kActivationTokens) {
        const char* token = std::getenv(name);
        if (token && *token)
            return token;
    }
    return {};
}

// The program itself: beside this client in the build tree, in the bin folder when installed.
std::string Program() {
    std::error_code error;
    const fs::path folder = fs::read_symlink("/proc/self/exe", error).parent_path();
    if (error)
        return {};
    for (const fs::path& candidate :
         {folder / BRISKO_PROGRAM_FILE, folder / BRISKO_BIN_FROM_MODULES / BRISKO_PROGRAM_FILE}) {
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.lexically_normal().string();
    }
    return {};
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::string self = argc > 0 ? fs::path(argv[0]).filename().string() : "brisko-trigger";
    const bool trigger = argc == 3 && std::string_view(argv[1]) == brisko::names::kTriggerOption &&
                         brisko::SlotOfKeyName(argv[2]) != 0;
    if (trigger) {
        switch (brisko::AskRunningCopyToTrigger(
            argv[2], ActivationToken(),
            std::chrono::milliseconds(brisko::control_bus::kAnswerMs))) {
            case brisko::TriggerAnswer::Done:
                return 0;
            case brisko::TriggerAnswer::NoAnswer:
                // Asking again through the program could perform the action twice.
                std::fprintf(stderr, "%s: the running copy of %s did not answer for key %s\n",
                             self.c_str(), brisko::names::kProgram, argv[2]);
                return 1;
            case brisko::TriggerAnswer::NoCopy:
                break;
        }
    }
    if (const std::string program = Program(); !program.empty() && argc > 0) {
        argv[0] = const_cast<char*>(program.c_str());
        ::execv(program.c_str(), argv);
    }
    // The program is missing too: a broken installation, told in plain words.
    if (trigger) {
        std::fprintf(stderr, "%s: no running copy of %s to perform key %s\n", self.c_str(),
                     brisko::names::kProgram, argv[2]);
        return 1;
    }
    std::fprintf(stderr, "%s: usage: %s %s F1..F11\n", self.c_str(), self.c_str(),
                 brisko::names::kTriggerOption);
    return 2;
}
