#include "TriggerClient.h"

#include <systemd/sd-bus.h>

#include <cerrno>

#include "app/ControlBus.h"

namespace brisko {

namespace {

// The Trigger call; nullptr when the arguments cannot be sent (a token that is no UTF-8).
sd_bus_message* TriggerCall(sd_bus* bus, const std::string& key, const std::string& token) {
    sd_bus_message* call = nullptr;
    if (sd_bus_message_new_method_call(bus, &call, control_bus::kService, control_bus::kPath,
                                       control_bus::kInterface, control_bus::kTrigger) < 0)
        return nullptr;
    if (sd_bus_message_set_auto_start(call, 0) < 0 ||
        sd_bus_message_append(call, "ss", key.c_str(), token.c_str()) < 0)
        return sd_bus_message_unref(call);
    return call;
}

}  // namespace

TriggerAnswer AskRunningCopyToTrigger(const std::string& key, const std::string& activationToken,
                                      std::chrono::milliseconds timeout) {
    sd_bus* bus = nullptr;
    // sd-bus never launches a bus of its own when the session has none.
    if (sd_bus_open_user(&bus) < 0)
        return TriggerAnswer::NoCopy;
    sd_bus_message* call = TriggerCall(bus, key, activationToken);
    // A token that cannot travel is dropped, not the press.
    if (!call)
        call = TriggerCall(bus, key, "");
    int result = -EINVAL;
    if (call) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        const auto usec = std::chrono::duration_cast<std::chrono::microseconds>(timeout);
        result = sd_bus_call(bus, call, static_cast<uint64_t>(usec.count()), &error, nullptr);
        sd_bus_error_free(&error);
        sd_bus_message_unref(call);
    }
    sd_bus_flush_close_unref(bus);
    if (result >= 0)
        return TriggerAnswer::Done;
    return result == -ETIMEDOUT ? TriggerAnswer::NoAnswer : TriggerAnswer::NoCopy;
}

}  // namespace brisko
