/*
 * Runs one single-shot retry timer: a refused try starts it with the current pause, and each
 * timeout doubles that pause before emitting due().
 */
#include "KeyRetry.h"

#include <algorithm>

namespace brisko {

KeyRetry::KeyRetry() {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] {
        pauseMs_ = std::min(pauseMs_ * 2, kLongestMs);
        emit due();
    });
}

void KeyRetry::tried(bool someRefused, bool fresh) {
    if (!someRefused) {
        timer_.stop();
        pauseMs_ = kFirstMs;
        return;
    }
    if (fresh)
        pauseMs_ = kFirstMs;
    timer_.start(pauseMs_);
}

}  // namespace brisko
