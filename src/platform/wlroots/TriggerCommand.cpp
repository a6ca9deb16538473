#include "TriggerCommand.h"

#include "ProgramNames.h"

namespace brisko::wlroots {

std::string KeyName(int functionKey) {
    return "F" + std::to_string(functionKey);
}

std::string TriggerCommand(const std::string& program, int functionKey) {
    if (program.empty() || program.front() != '/')
        return {};
    for (const unsigned char c : program) {
        // Sway keeps quotes but unescapes backslashes and replaces $variables inside them;
        // Hyprland ends a request at a line break.
        if (c < 0x20 || c == 0x7f || c == '\'' || c == '"' || c == '\\' || c == '$')
            return {};
    }
    return "'" + program + "' " + names::kTriggerOption + " " + KeyName(functionKey);
}

}  // namespace brisko::wlroots
