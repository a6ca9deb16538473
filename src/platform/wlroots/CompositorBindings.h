#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "platform/Mechanisms.h"

namespace brisko::wlroots {

/// Keys as a compositor's own key bindings made at run time: a key asked for is bound to a
/// command that tells the program of the press, and the binding is taken back when the key is
/// given back and when the program ends. The user's own configuration is never
/// written: a key that the user's bindings hold bare already stays the user's (TakenElsewhere,
/// with the user's binding as the reason) and is looked at again when the compositor reloads
/// its configuration, which also drops every binding made at run time, so Brisko's are made
/// again then. A key is Held once the compositor accepted its binding. A connection that
/// breaks or stays silent is tried again at the next change of the keys.
///
/// The compositor's own protocol lives in the subclasses, which answer every request they are
/// given through the protected calls below, from the event loop.
class CompositorBindings : public platform::KeySource {
    Q_OBJECT
public:
    CompositorBindings() = default;

    bool available() const override;
    bool take(int functionKey) override;
    bool release(int functionKey) override;
    /// Takes back every binding made, waiting (bounded) for the compositor to have done it.
    void releaseAll() override;
    KeyState state(int functionKey) const override;
    /// Asks the compositor to close the focused window; nothing without a connection.
    virtual void closeFocusedWindow() = 0;

protected:
    /// The user's bare binding of a key, as the compositor shows it; empty for none.
    using UserBindings = std::function<std::string(int functionKey)>;

    /// Connects; false with the reason when the compositor cannot be reached.
    virtual bool connectToCompositor(std::string& reason) = 0;
    virtual bool connected() const = 0;
    /// The command that key n's binding runs; empty, with the reason, when there can be none.
    virtual std::string bindingCommand(int functionKey, std::string& reason) const = 0;
    /// Asks for the user's bindings; answered with userBindingsKnown.
    virtual void askUserBindings() = 0;
    /// Binds the key to the command line; answered with bindAnswered.
    virtual void bind(int functionKey, const std::string& command) = 0;
    virtual void unbind(int functionKey) = 0;
    /// Waits at most timeout for the answers still due (at the program's end).
    virtual void awaitAnswers(std::chrono::milliseconds timeout) = 0;

    /// Whether the compositor holds the key for the program (a press of it is the program's).
    bool isHeld(int functionKey) const;
    void userBindingsKnown(UserBindings userBindings);
    void bindAnswered(int functionKey, bool accepted, const std::string& error);
    /// The compositor reloaded its configuration.
    void reloaded();
    /// The connection broke: every key asked for waits for the next change of the keys.
    void lost(const std::string& reason);

private:
    void sync();
    void bindKnownFree();
    void setState(int functionKey, KeyState state);

    bool asking_ = false;  // the user's bindings are asked for
    UserBindings userBindings_;
    std::string lostReason_;  // why there is no connection; empty while there is one
    std::set<int> wanted_;
    std::set<int> bound_;    // bindings the compositor accepted and still has
    std::set<int> binding_;  // bindings on their way
    std::map<int, KeyState> states_;
};

}  // namespace brisko::wlroots
