#pragma once

#include "HotkeySlot.h"
#include "SystemControl.h"

namespace brisko {

/// Registers slot n's bare function key for the window.
void RegisterSlotHotkey(SystemControl& system, WindowHandle window, int slot);

/// The registration of one slot: a free slot (action 0) is unregistered and any other (−1
/// included) is registered. One call; its failure is ignored.
void SyncSlotRegistration(SystemControl& system, WindowHandle window, const SlotModel& slots,
                          int slot);

/// The registration of every slot, in order: exactly eleven calls.
void SyncHotkeyRegistration(SystemControl& system, WindowHandle window, const SlotModel& slots);

}  // namespace brisko
