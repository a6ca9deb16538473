#pragma once

#include <QTimer>

#include <deque>
#include <functional>

#include "CompositorBindings.h"
#include "SwayIpc.h"
#include "UnixStream.h"

namespace brisko::wlroots {

/// Keys as Sway's bindings, through its IPC socket (SWAYSOCK): `bindsym Fn nop brisko Fn`,
/// taken back with `unbindsym Fn`. Sway tells of every binding it runs as a binding event on
/// the same socket, and the press is emitted from there: no program is started per press, which
/// would cost tens of milliseconds. The user's bare bindings are read from the configuration
/// Sway loaded; a reload is seen through Sway's workspace events. Each request is answered
/// within the answer time or the connection counts as broken.
class SwayBindings : public CompositorBindings {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultAnswer{3000};

    explicit SwayBindings(std::string socketPath,
                          std::chrono::milliseconds answer = kDefaultAnswer);
    ~SwayBindings() override;

    std::string name() const override { return "Sway key bindings"; }

    void closeFocusedWindow() override;

protected:
    std::string bindingCommand(int functionKey, std::string& reason) const override;
    bool connectToCompositor(std::string& reason) override;
    bool connected() const override { return commands_.isOpen(); }
    void askUserBindings() override;
    void bind(int functionKey, const std::string& command) override;
    void unbind(int functionKey) override;
    void awaitAnswers(std::chrono::milliseconds timeout) override;

private:
    using Answer = std::function<void(const QByteArray&)>;
    void request(std::uint32_t type, const QByteArray& payload, Answer answer);
    void onCommandBytes(const QByteArray& bytes);
    void onEventBytes(const QByteArray& bytes);
    void broken(const std::string& reason);

    std::string socketPath_;
    std::chrono::milliseconds answerTime_;
    UnixStream commands_;
    UnixStream events_;
    sway::MessageReader commandReader_;
    sway::MessageReader eventReader_;
    std::deque<Answer> answers_;  // Sway answers requests in order
    QTimer answerTimer_;
};

}  // namespace brisko::wlroots
