/*
 * Keeps the system's hotkey registrations in step with the slots: a slot that holds an action has
 * its bare function key registered under the slot's hotkey id.
 */
#include "HotkeyRegistration.h"

namespace brisko {

void RegisterSlotHotkey(SystemControl& system, WindowHandle window, int slot) {
    // Slot 1 gets id 255 and virtual key 112; modifiers 0 mean the key alone, with no modifier.
    system.RegisterHotKey(window, SlotHotkeyId(slot), 0, SlotVirtualKey(slot));
}

void SyncSlotRegistration(SystemControl& system, WindowHandle window, const SlotModel& slots,
                          int slot) {
    if (slots.action(slot) == 0)
        system.UnregisterHotKey(window, SlotHotkeyId(slot));
    if (slots.action(slot) != 0)
        RegisterSlotHotkey(system, window, slot);
}

void SyncHotkeyRegistration(SystemControl& system, WindowHandle window, const SlotModel& slots) {
    for (int n = 1; n <= kSlotCount; ++n)
        SyncSlotRegistration(system, window, slots, n);
}

}  // namespace brisko
