#pragma once

#include <QObject>

#include "hotkeys/HotkeySlot.h"

namespace brisko {

/// Announces every change of the slot model as a Qt signal, for as long as it lives.
class SlotSignals : public QObject, private SlotObserver {
    Q_OBJECT
public:
    explicit SlotSignals(SlotModel& model) : model_(model) { model_.setObserver(this); }
    ~SlotSignals() override { model_.setObserver(nullptr); }

signals:
    /// A value of slot n changed: its action, path, show mode, web address or text.
    void changed(int slot);

private:
    void slotChanged(int slot) override { emit changed(slot); }

    SlotModel& model_;
};

}  // namespace brisko
