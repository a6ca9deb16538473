/*
 * Converts between the hotkey slot model and the slot values under the settings key. Saving writes
 * each slot's action code and only the values that action uses. Reading first collects every value
 * into a StoredSlotSettings table, then ApplyRow maps each row onto the model. A row whose action
 * is none of the three recognised codes also triggers a clean-up that deletes its four secondary
 * values, opening a writable key only when one is needed. Depending on withText, insert texts are
 * applied at once or later through ApplyStoredInsertTexts.
 */
#include "SlotSettings.h"

#include <optional>

#include "SettingNames.h"
#include "hotkeys/BriskoError.h"

namespace brisko {

namespace names = setting_names;

namespace {

constexpr int kCustomProgram = static_cast<int>(ActionKind::CustomProgram);
constexpr int kInsertText = static_cast<int>(ActionKind::InsertText);
constexpr int kWebPage = static_cast<int>(ActionKind::WebPage);

std::string ValueName(int slot, const char* suffix) {
    return SlotKeyName(slot) + suffix;
}

// Every line break as CR LF, the stored form of a multi-line text.
std::string ToCrLf(const std::string& text) {
    std::string out;
    // Reserves room for about one added CR per 16 characters; longer results simply grow the
    // string.
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // For "a\rb\nc\r\n", each of the three breaks becomes exactly one CR LF. A CR LF that is
        // already present is not doubled, because the LF after it is skipped.
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

// Drops only a CR directly before an LF and keeps a lone CR, so a lone CR in the model comes back
// as an LF after a round trip through ToCrLf.
std::string FromCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    return out;
}

int ActionOrZero(const std::string& text) {
    try {
        // Only a BriskoError from StrToInt is turned into 0; any other exception propagates.
        return StrToInt(text);
    } catch (const BriskoError&) {
        return 0;  // a hand-edited value that is no number at all: the slot is free
    }
}

}  // namespace

void SaveSlotSettings(SettingsStore& store, const SlotModel& slots) {
    // One open for all eleven slots, so the store replaces its copy once and a save is never
    // half visible.
    SettingsKey key = OpenSettingsKey(store);
    for (int n = 1; n <= kSlotCount; ++n) {
        int action = slots.action(n);
        // The action is written for every slot, including free ones, so each saved slot has an Fn
        // value.
        key.write(ValueName(n, names::kSlotAction), std::to_string(action));
        if (action == kCustomProgram) {
            key.write(ValueName(n, names::kSlotPathOrAddress), slots.programPath(n));
            key.write(ValueName(n, names::kSlotShowMode), slots.showMode(n));
        } else if (action == kWebPage) {
            key.write(ValueName(n, names::kSlotPathOrAddress), slots.webAddress(n));
            key.write(ValueName(n, names::kSlotShowMode), slots.showMode(n));
        } else if (action == kInsertText) {
            key.write(ValueName(n, names::kSlotInsertText), ToCrLf(slots.insertText(n)));
        }
    }
    // Close errors propagate to the caller here, unlike the clean-up close in ApplySlotSettings.
    key.close();
}

namespace {

// Fills the table from an open settings key; empty actions become "0".
StoredSlotSettings ReadRows(SettingsKey& key) {
    StoredSlotSettings stored;
    // On a failed read only the first message is kept, and the cell is cleared so that the bad
    // value counts as empty while reading goes on.
    auto read = [&](const std::string& name, std::string& cell) {
        try {
            cell = key.read(name);
        } catch (const BriskoError& e) {
            if (stored.readError.empty())
                stored.readError = e.what();
            cell.clear();
        }
    };
    for (int n = 1; n <= kSlotCount; ++n)
        read(ValueName(n, names::kSlotAction), stored.row(n).action);
    for (int n = 1; n <= kSlotCount; ++n)
        read(ValueName(n, names::kSlotPathOrAddress), stored.row(n).a);
    for (int n = 1; n <= kSlotCount; ++n)
        read(ValueName(n, names::kSlotReserved), stored.row(n).b);
    for (int n = 1; n <= kSlotCount; ++n)
        read(ValueName(n, names::kSlotInsertText), stored.row(n).c);
    for (int n = 1; n <= kSlotCount; ++n)
        read(ValueName(n, names::kSlotShowMode), stored.row(n).aa);
    // A missing action becomes "0", so ApplyRow treats the slot as free and includes it in the
    // clean-up.
    for (StoredSlotSettings::Row& row : stored.rows) {
        if (row.action.empty())
            row.action = "0";
    }
    return stored;
}

// Gives one slot its stored row; true when the row falls into the clean-up.
bool ApplyRow(int n, const StoredSlotSettings::Row& row, SlotModel& slots, bool withText) {
    // Only the exact texts "2", "18" and "17" keep their secondary values. Any other text, "0"
    // included, goes to the else branch and returns true, which marks the row for clean-up.
    if (row.action == "2") {
        slots.setAction(n, kCustomProgram);
        slots.setProgramPath(n, row.a);
        slots.setShowMode(n, row.aa);
    } else if (row.action == "18") {
        slots.setAction(n, kWebPage);
        slots.setWebAddress(n, row.a);
        slots.setShowMode(n, row.aa);
    } else if (row.action == "17") {
        // Without the text step, a "17" slot is left as the model had it and is not cleaned up;
        // ApplyStoredInsertTexts sets it in a later step.
        if (withText) {
            slots.setAction(n, kInsertText);
            slots.setInsertText(n, FromCrLf(row.c));
        }
    } else {
        slots.setAction(n, ActionOrZero(row.action));
        return true;
    }
    return false;
}

}  // namespace

StoredSlotSettings ReadSlotSettings(SettingsStore& store, SlotModel& slots) {
    StoredSlotSettings stored;
    {
        SettingsKey key = OpenSettingsKey(store);
        stored = ReadRows(key);
    }
    ApplySlotSettings(store, stored, slots, false);
    return stored;
}

SlotModel ReadStoredSlots(SettingsStore& store) {
    SettingsKey key(store, SettingsRoot::CurrentUser, kSettingsKeyPath, false);
    const StoredSlotSettings stored = ReadRows(key);
    // Every value is read first, and the first failure is raised afterwards.
    if (!stored.readError.empty())
        throw BriskoError(stored.readError);
    SlotModel slots;
    for (int n = 1; n <= kSlotCount; ++n)
        ApplyRow(n, stored.row(n), slots, true);
    return slots;
}

HotkeySlot RestoredSlot(const StoredSlotSettings::Row& row) {
    SlotModel scratch;
    // Slot 1 of a fresh model only gives ApplyRow a place to write, since ApplyRow uses the number
    // solely as the model index.
    ApplyRow(1, row, scratch, true);
    return scratch.slot(1);
}

void ApplySlotSettings(SettingsStore& store, const StoredSlotSettings& stored, SlotModel& slots,
                       bool withText) {
    std::optional<SettingsKey> key;  // opened only when a clean-up needs it
    for (int n = 1; n <= kSlotCount; ++n) {
        if (!ApplyRow(n, stored.row(n), slots, withText))
            continue;
        // The key is opened on the first slot that needs a clean-up, with create, so a read in
        // which every row has a recognised code writes nothing.
        if (!key)
            key.emplace(store, SettingsRoot::CurrentUser, kSettingsKeyPath, true);
        // The slot's action value is kept; only its four secondary values are removed.
        for (const char* suffix : {names::kSlotPathOrAddress, names::kSlotReserved,
                                   names::kSlotInsertText, names::kSlotShowMode})
            key->remove(ValueName(n, suffix));
    }
    // The clean-up is housekeeping that the next start repeats: deletes that cannot be stored
    // (a full disk) are not worth an error box, and must never cost the slots just applied.
    if (key) {
        try {
            key->close();
        } catch (const BriskoError&) {
        }
    }
}

// Touches only rows stored as "17" and never cleans anything up.
void ApplyStoredInsertTexts(const StoredSlotSettings& stored, SlotModel& slots) {
    for (int n = 1; n <= kSlotCount; ++n) {
        const StoredSlotSettings::Row& row = stored.row(n);
        if (row.action != "17")
            continue;
        slots.setAction(n, kInsertText);
        slots.setInsertText(n, FromCrLf(row.c));
    }
}

}  // namespace brisko
