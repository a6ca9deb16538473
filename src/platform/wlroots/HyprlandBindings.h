#pragma once

#include <QTimer>

#include <deque>
#include <functional>
#include <memory>

#include "CompositorBindings.h"
#include "UnixStream.h"

namespace brisko::wlroots {

/// Keys as Hyprland's bindings, through its IPC sockets: each request on a connection of its
/// own to `.socket.sock` (`keyword bind ,Fn,exec,<program> --trigger Fn`, taken back with
/// `keyword unbind ,Fn`), the user's bindings read with `j/binds`, and a reload seen as
/// `configreloaded` on the event socket `.socket2.sock`. Requests go one at a time, each
/// answered within the answer time or the connection counts as broken.
class HyprlandBindings : public CompositorBindings {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultAnswer{3000};

    /// folder: the instance's socket folder (see HyprlandSocketFolder). program: the absolute
    /// path that the bindings run with the trigger option (see MakeBackend).
    HyprlandBindings(std::string folder, std::string program,
                     std::chrono::milliseconds answer = kDefaultAnswer);
    ~HyprlandBindings() override;

    std::string name() const override { return "Hyprland key bindings"; }

    void closeFocusedWindow() override;

protected:
    std::string bindingCommand(int functionKey, std::string& reason) const override;
    bool connectToCompositor(std::string& reason) override;
    bool connected() const override { return events_.isOpen(); }
    void askUserBindings() override;
    void bind(int functionKey, const std::string& command) override;
    void unbind(int functionKey) override;
    void awaitAnswers(std::chrono::milliseconds timeout) override;

private:
    using Answer = std::function<void(const std::string&)>;
    struct Request {
        std::string text;
        Answer answer;
    };
    void request(std::string text, Answer answer);
    void sendNext();
    void answered();
    void onEventBytes(const QByteArray& bytes);
    void broken(const std::string& reason);

    std::string folder_;
    std::string program_;
    std::chrono::milliseconds answerTime_;
    UnixStream events_;
    QByteArray eventLine_;
    std::unique_ptr<UnixStream> current_;  // the request on its way
    QByteArray reply_;
    std::deque<Request> requests_;
    QTimer answerTimer_;
};

/// The socket folder of a Hyprland instance: under the runtime folder where it exists there
/// (Hyprland 0.40 and later), else under /tmp/hypr (older versions).
std::string HyprlandSocketFolder(const std::string& runtimeDir, const std::string& signature);

/// The user's bare binding of function key n in Hyprland's answer to `j/binds`, described as
/// the configuration would write it; empty when there is none. Bindings that run `command`
/// are Brisko's own (left behind by a run that could not take them back).
std::string HyprlandUserBinding(const QByteArray& binds, int functionKey,
                                const std::string& command);

}  // namespace brisko::wlroots
