/*
 * Keeps three sets of keys: those asked for, those the compositor accepted, and those whose bind
 * is on its way, plus each key's state. take and release go through sync, which connects if needed
 * and asks for the user's bindings once. userBindingsKnown then runs bindKnownFree, which sends
 * bind and unbind requests, and bindAnswered turns each answer into a state. reloaded and lost
 * reset what the compositor dropped, and setState emits stateChanged only on a real change.
 */
#include "CompositorBindings.h"

#include "TriggerCommand.h"

namespace brisko::wlroots {

namespace {
// A busy compositor may take its time; the program ends only this much later.
constexpr std::chrono::milliseconds kLastWords{3000};
}  // namespace

bool CompositorBindings::available() const {
    return lostReason_.empty();
}

bool CompositorBindings::take(int functionKey) {
    if (wanted_.count(functionKey))
        return false;  // asked for already: the compositor's answer is the key's state
    wanted_.insert(functionKey);
    // Returns false when no connection could be made; the key stays asked for and is tried again
    // at the next change.
    setState(functionKey, {});
    sync();
    return connected();
}

bool CompositorBindings::release(int functionKey) {
    if (!wanted_.erase(functionKey))
        return false;
    // Erased rather than set, so state() falls back to the default; sync then unbinds the key if
    // the compositor holds it.
    states_.erase(functionKey);
    emit stateChanged(functionKey);
    sync();
    return true;
}

void CompositorBindings::releaseAll() {
    // Emptied first so that bindKnownFree binds nothing and unbinds every accepted key.
    const std::set<int> released = std::exchange(wanted_, {});
    states_.clear();
    for (int key : released)
        emit stateChanged(key);
    if (!connected())
        return;
    bindKnownFree();
    // The event loop may be over: without the answers the bindings could outlive the program.
    awaitAnswers(kLastWords);
}

KeyState CompositorBindings::state(int functionKey) const {
    const auto it = states_.find(functionKey);
    return it == states_.end() ? KeyState{} : it->second;
}

void CompositorBindings::sync() {
    if (!connected()) {
        asking_ = false;
        userBindings_ = nullptr;
        if (!connectToCompositor(lostReason_)) {
            for (int key : wanted_)
                setState(key, {KeyMark::NoService, lostReason_});
            return;
        }
        lostReason_.clear();
    }
    if (userBindings_)
        return bindKnownFree();
    if (asking_)
        return;  // the answer binds whatever is asked for by then
    asking_ = true;
    askUserBindings();
}

bool CompositorBindings::isHeld(int functionKey) const {
    return wanted_.count(functionKey) && bound_.count(functionKey);
}

void CompositorBindings::userBindingsKnown(UserBindings userBindings) {
    asking_ = false;
    userBindings_ = std::move(userBindings);
    bindKnownFree();
}

void CompositorBindings::bindKnownFree() {
    for (int key : wanted_) {
        // Keys already accepted or on their way are skipped, so repeated syncs send no duplicate
        // bind.
        if (!userBindings_ || bound_.count(key) || binding_.count(key))
            continue;
        std::string reason;
        const std::string command = bindingCommand(key, reason);
        if (command.empty()) {
            setState(key, {KeyMark::Refused, reason});
            continue;
        }
        if (const std::string users = userBindings_(key); !users.empty()) {
            setState(key, {KeyMark::TakenElsewhere, users});
            continue;
        }
        binding_.insert(key);
        bind(key, command);
    }
    // Iterates over a copy because keys are erased from bound_ inside the loop.
    for (int key : std::set<int>(bound_)) {
        if (wanted_.count(key))
            continue;
        bound_.erase(key);
        unbind(key);
    }
}

void CompositorBindings::bindAnswered(int functionKey, bool accepted, const std::string& error) {
    binding_.erase(functionKey);
    // Recorded even when no longer wanted, so the second loop of bindKnownFree sends the unbind.
    if (accepted)
        bound_.insert(functionKey);
    if (!wanted_.count(functionKey))
        return bindKnownFree();  // given back meanwhile
    setState(functionKey, accepted ? KeyState{KeyMark::Held, KeyName(functionKey)}
                                   : KeyState{KeyMark::Refused, error});
}

void CompositorBindings::reloaded() {
    // The reload drops every run-time binding, so bound_ is emptied without unbind calls and the
    // user's bindings are asked for again; binds still on their way keep their entries.
    userBindings_ = nullptr;
    bound_.clear();
    for (int key : wanted_)
        setState(key, {});
    sync();
}

void CompositorBindings::lost(const std::string& reason) {
    asking_ = false;
    userBindings_ = nullptr;
    bound_.clear();
    binding_.clear();
    lostReason_ = reason;
    for (int key : wanted_)
        setState(key, {KeyMark::NoService, reason});
}

void CompositorBindings::setState(int functionKey, KeyState state) {
    KeyState& current = states_[functionKey];
    // A key taken for the first time gets a default entry here, so take's setState(key, {}) stores
    // it without emitting; a later Held with the key's name differs and emits once.
    if (current.mark == state.mark && current.trigger == state.trigger)
        return;
    current = std::move(state);
    emit stateChanged(functionKey);
}

}  // namespace brisko::wlroots
