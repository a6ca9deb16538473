#pragma once

#include <chrono>
#include <string>

namespace brisko {

/// What the running copy said to a trigger.
enum class TriggerAnswer {
    Done,      ///< it performs the key's action
    NoCopy,    ///< no session bus, no copy owns the name, or the copy refused
    NoAnswer,  ///< the copy did not answer in time (it may still perform the action)
};

/// Asks the running copy, over the session bus (app/ControlBus.h), to perform the action of key
/// ("F1".."F11") as a press would, handing on the activation token this process was started
/// with ("" for none), and waits at most timeout for its answer. Plain sd-bus, no Qt: made for
/// the desktop's key bindings, where every millisecond of start-up is the key's latency. Never
/// starts a bus or a copy: the bus is only the one DBUS_SESSION_BUS_ADDRESS or XDG_RUNTIME_DIR
/// names, and the call does not activate the name.
TriggerAnswer AskRunningCopyToTrigger(const std::string& key, const std::string& activationToken,
                                      std::chrono::milliseconds timeout);

}  // namespace brisko
