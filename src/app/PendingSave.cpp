#include "PendingSave.h"

namespace brisko {

PendingSave::PendingSave(Writers writers, int delayMs) : writers_(std::move(writers)) {
    timer_.setSingleShot(true);
    timer_.setInterval(delayMs);
    connect(&timer_, &QTimer::timeout, this, &PendingSave::flush);
}

void PendingSave::slotsChanged() {
    slotsChanged_ = true;
    timer_.start();
}

void PendingSave::optionsChanged() {
    optionsChanged_ = true;
    timer_.start();
}

void PendingSave::flush() {
    timer_.stop();
    // Cleared first: a writer that shows an error box runs a loop of its own, in which the
    // next change may already arrive.
    if (std::exchange(optionsChanged_, false) && writers_.options)
        writers_.options();
    if (std::exchange(slotsChanged_, false) && writers_.slotValues)
        writers_.slotValues();
}

void PendingSave::discard() {
    timer_.stop();
    slotsChanged_ = optionsChanged_ = false;
}

}  // namespace brisko
