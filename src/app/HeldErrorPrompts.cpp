#include "HeldErrorPrompts.h"

#include <algorithm>

namespace brisko {

void HeldErrorPrompts::ShowError(const std::string& text) {
    if (holds_ == 0) {
        shown_.ShowError(text);
        return;
    }
    if (std::find(held_.begin(), held_.end(), text) == held_.end())
        held_.push_back(text);
}

void HeldErrorPrompts::release() {
    if (holds_ == 0 || --holds_ > 0)
        return;
    // Errors raised while a box is open are shown at once, in a box of their own.
    const std::vector<std::string> held = std::move(held_);
    held_.clear();
    for (const std::string& text : held)
        shown_.ShowError(text);
}

}  // namespace brisko
