#pragma once

#include <functional>

namespace brisko::platform {

/// Qt's windowing plug-ins end the process when the connection to the display server breaks
/// (an X server that died, a crashed compositor); their last message is the one moment the
/// program still runs. lastWords is called then, on the thread that noticed, after which the
/// process ends with exit code 0. Every other message goes on to the handler installed
/// before. Call once, after the application object exists.
void OnDisplayLost(std::function<void()> lastWords);

/// True for the plug-ins' message that the connection to the display server broke.
bool MeansDisplayLost(const char* message);

}  // namespace brisko::platform
