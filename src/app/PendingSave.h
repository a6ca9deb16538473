#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

namespace brisko {

/// Writes the user's changes a moment after the last one, so that a burst of edits (a path
/// typed letter by letter) is written once and an edit is on disk within a second, whatever
/// ends the program afterwards.
class PendingSave : public QObject {
    Q_OBJECT
public:
    /// How long after the last change the values are written.
    static constexpr int kDelayMs = 500;

    /// The two groups of values and how each is written; a writer shows its own errors.
    struct Writers {
        std::function<void()> slotValues;
        std::function<void()> options;
    };

    explicit PendingSave(Writers writers, int delayMs = kDelayMs);

    /// Something is changed and not yet written.
    bool pending() const { return slotsChanged_ || optionsChanged_; }

public slots:
    void slotsChanged();
    void optionsChanged();
    /// Writes what is pending now.
    void flush();
    /// Forgets what is pending: the caller writes everything itself (the program's end).
    void discard();

private:
    Writers writers_;
    QTimer timer_;
    bool slotsChanged_ = false;
    bool optionsChanged_ = false;
};

}  // namespace brisko
