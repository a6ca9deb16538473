#pragma once

#include <string>

namespace brisko::wlroots {

/// The name of function key n as compositors and the command line spell it: "F5".
std::string KeyName(int functionKey);

/// The command line a compositor's key binding runs for function key n: the running program's
/// absolute path, quoted for the shell that the compositor hands it to, then the trigger option
/// and the key's name. Empty when the path holds a character that a compositor's command parser
/// would change or split on (quotes, backslashes, '$', control characters): such a key is not
/// bound at all rather than bound to something else.
std::string TriggerCommand(const std::string& program, int functionKey);

}  // namespace brisko::wlroots
