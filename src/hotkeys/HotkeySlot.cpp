/*
 * Holds the eleven hotkey slots and the action captions, and maps slots to key names and back.
 * Every setter goes through changed(), which raises the total and per-slot revision counters and
 * then tells the observer. A write of the value already held, or any write to a locked slot,
 * changes nothing and notifies no one.
 */
#include "HotkeySlot.h"

#include <stdexcept>

namespace brisko {

const std::array<const char*, kActionCount> kActionCaptions = {
    "(Nichts)",
    "Alles minimieren",
    "Benutzerdefiniertes Programm",
    "Bildschirmeigenschaften (Dialog)",
    "Datum/Zeit (Dialog)",
    "EBay-Suche",
    "Einfügen",
    "Google-Suche",
    "Kopieren",
    "Ländereinstellungen (Dialog)",
    "Multimediaoptionen (Dialog)",
    "Programm schliessen",
    "Software (Dialog)",
    "Suchen (Dialog)",
    "Startmenü aufrollen",
    "Systemeigenschaften (Dialog)",
    "Systemsteuerung öffnen",
    "Text einfügen",
    "Webseite",
    "Windows herunterfahren",
    "Windows neustarten",
    "Windows abmelden",
};

// Exact, case-sensitive comparison against F1..F11, so "F12" and "f1" both give 0.
int SlotOfKeyName(const std::string& name) {
    for (int n = 1; n <= kSlotCount; ++n)
        if (name == SlotKeyName(n))
            return n;
    return 0;
}

std::string SlotKeyName(int slot) {
    return "F" + std::to_string(slot);
}

void SlotModel::setAction(int slot, int action) {
    // An index outside the catalogue, such as 22, is stored as -1, so setAction(n, 22) on a slot
    // already at -1 counts as no change and bumps no revision.
    const int value = IsCatalogueAction(action) ? action : kNoAction;
    if (locked(slot) || slots_[index(slot)].action == value)
        return;
    slots_[index(slot)].action = value;
    changed(slot);
}

// field points at one string member, so the four string setters share one lock check, equality
// test and notification.
void SlotModel::assign(int slot, std::string HotkeySlot::*field, std::string value) {
    std::string& current = slots_[index(slot)].*field;
    if (locked(slot) || current == value)
        return;
    current = std::move(value);
    changed(slot);
}

void SlotModel::deleteAll() {
    for (int n = 1; n <= kSlotCount; ++n) {
        setAction(n, static_cast<int>(ActionKind::Nothing));
        setProgramPath(n, {});
        setWebAddress(n, {});
    }
}

void SlotModel::lock(int slot, const HotkeySlot& values) {
    HotkeySlot fixed = values;
    if (!IsCatalogueAction(fixed.action))
        fixed.action = kNoAction;
    slots_[index(slot)] = std::move(fixed);
    locked_[index(slot)] = true;
    changed(slot);
}

void EmptyUnusedInsertTexts(SlotModel& slots) {
    for (int n = 1; n <= kSlotCount; ++n)
        if (slots.action(n) != static_cast<int>(ActionKind::InsertText))
            slots.setInsertText(n, {});
}

// Counters are raised before the observer runs, so the observer already reads the new revision.
void SlotModel::changed(int slot) {
    ++revision_;
    ++slotRevisions_[index(slot)];
    if (observer_)
        observer_->slotChanged(slot);
}

// Static so that const readers can use it too; slot 0 or 12 throws out_of_range instead of
// indexing past the arrays.
std::size_t SlotModel::index(int slot) {
    if (!IsSlot(slot))
        throw std::out_of_range("slot " + std::to_string(slot));
    return static_cast<std::size_t>(slot - 1);
}

}  // namespace brisko
