/*
 * Drives Hyprland through two sockets. The event socket stays open while connected and is read
 * line by line for configuration reloads. Each request opens a fresh connection to the command
 * socket, sends its text and gathers the reply until Hyprland hangs up. Requests wait in requests_
 * with only the front one in flight as current_, and answered hands the reply to that request's
 * callback before starting the next. A timeout, a closed event socket or an unreachable socket all
 * go through broken, which drops the queue and reports the loss.
 */
#include "HyprlandBindings.h"

#include <sys/stat.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "TriggerCommand.h"

namespace brisko::wlroots {

std::string HyprlandSocketFolder(const std::string& runtimeDir, const std::string& signature) {
    const std::string current = runtimeDir + "/hypr/" + signature;
    struct stat info {};
    // An empty runtimeDir, or a path that is missing or not a directory, falls back to /tmp/hypr.
    if (!runtimeDir.empty() && ::stat(current.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return current;
    return "/tmp/hypr/" + signature;
}

std::string HyprlandUserBinding(const QByteArray& binds, int functionKey,
                                const std::string& command) {
    const QString key = QString::fromStdString(KeyName(functionKey));
    // A reply that is not a JSON array gives an empty array, so the result is then empty.
    for (const auto& entry : QJsonDocument::fromJson(binds).array()) {
        const QJsonObject bind = entry.toObject();
        // Only bindings with no modifiers, outside every submap, whose key equals the name in any
        // case count as bare.
        if (bind.value("modmask").toInt() != 0 || !bind.value("submap").toString().isEmpty() ||
            bind.value("key").toString().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        const QString dispatcher = bind.value("dispatcher").toString();
        const QString arg = bind.value("arg").toString();
        // An exec of exactly the trigger command is Brisko's leftover, not the user's, so the
        // search goes on.
        if (dispatcher == "exec" && arg.toStdString() == command)
            continue;
        // For a key named F5 with dispatcher exec and arg kitty this gives "bind = , F5, exec,
        // kitty"; an empty arg leaves off the last ", arg".
        return ("bind = , " + key + ", " + dispatcher + (arg.isEmpty() ? "" : ", " + arg))
            .toStdString();
    }
    return {};
}

HyprlandBindings::HyprlandBindings(std::string folder, std::string program,
                                   std::chrono::milliseconds answer)
    : folder_(std::move(folder)), program_(std::move(program)), answerTime_(answer) {
    answerTimer_.setSingleShot(true);
    // The timer is single-shot and restarted for each request in sendNext, so it bounds only the
    // request in flight.
    connect(&answerTimer_, &QTimer::timeout, this, [this] { broken("Hyprland did not answer"); });
    connect(&events_, &UnixStream::received, this, &HyprlandBindings::onEventBytes);
    connect(&events_, &UnixStream::closed, this,
            [this] { broken("Hyprland closed its IPC socket"); });
}

HyprlandBindings::~HyprlandBindings() {
    releaseAll();
}

bool HyprlandBindings::connectToCompositor(std::string& reason) {
    // Drops any partial event line from an earlier connection so it cannot prefix the new stream's
    // first line.
    eventLine_.clear();
    if (!events_.open(folder_ + "/.socket2.sock")) {
        reason = "Hyprland's IPC socket cannot be reached: " + folder_;
        return false;
    }
    return true;
}

void HyprlandBindings::broken(const std::string& reason) {
    events_.close();
    // Deleting the in-flight connection and clearing the queue means no pending answer callback
    // ever runs.
    current_.reset();
    requests_.clear();
    answerTimer_.stop();
    lost(reason);
}

void HyprlandBindings::request(std::string text, Answer answer) {
    requests_.push_back({std::move(text), std::move(answer)});
    // Sends at once only when nothing is in flight; otherwise answered sends this later, keeping
    // one request at a time.
    if (!current_)
        sendNext();
}

void HyprlandBindings::sendNext() {
    // With the event socket closed nothing is sent and the request stays queued.
    if (requests_.empty() || !events_.isOpen())
        return;
    current_ = std::make_unique<UnixStream>();
    reply_.clear();
    // broken clears the queue, so the failed request and all behind it are dropped.
    if (!current_->open(folder_ + "/.socket.sock"))
        return broken("Hyprland's IPC socket cannot be reached: " + folder_);
    // Hyprland answers once and hangs up: the answer is complete when the connection ends.
    connect(current_.get(), &UnixStream::received, this,
            [this](const QByteArray& bytes) { reply_.append(bytes); });
    connect(current_.get(), &UnixStream::closed, this, [this] { answered(); });
    current_->send(QByteArray::fromStdString(requests_.front().text));
    answerTimer_.start(answerTime_);
}

void HyprlandBindings::answered() {
    answerTimer_.stop();
    // Deleted later: this runs inside the connection's own signal.
    current_.release()->deleteLater();
    // Popped before the callback runs, so a request queued from inside the callback goes behind
    // the rest.
    Request done = std::move(requests_.front());
    requests_.pop_front();
    done.answer(reply_.toStdString());
    // The callback may already have sent a new request through request; sending again here would
    // open a second connection.
    if (!current_)
        sendNext();
}

std::string HyprlandBindings::bindingCommand(int functionKey, std::string& reason) const {
    std::string command = TriggerCommand(program_, functionKey);
    // An empty command marks the failure; the caller reads reason.
    if (command.empty())
        reason = "the program's path cannot be handed to Hyprland: " + program_;
    return command;
}

void HyprlandBindings::askUserBindings() {
    request("j/binds", [this](const std::string& reply) {
        // The reply is copied into the lookup, so every key is checked against the same j/binds
        // answer.
        userBindingsKnown([binds = QByteArray::fromStdString(reply), this](int key) {
            return HyprlandUserBinding(binds, key, TriggerCommand(program_, key));
        });
    });
}

void HyprlandBindings::bind(int functionKey, const std::string& command) {
    // No bare binding of the key is the user's (or it would not be bound): one left behind by
    // an earlier run would fire beside the new one.
    unbind(functionKey);
    request("keyword bind ," + KeyName(functionKey) + ",exec," + command,
            [this, functionKey](const std::string& reply) {
                // Hyprland answers "ok" on success; any other reply text becomes the error.
                const bool ok = reply == "ok";
                bindAnswered(functionKey, ok, ok ? std::string() : "Hyprland: " + reply);
            });
}

void HyprlandBindings::closeFocusedWindow() {
    // Without the event socket the request would only sit in the queue, so it is not made.
    if (connected())
        request("dispatch killactive", [](const std::string&) {});
}

void HyprlandBindings::unbind(int functionKey) {
    request("keyword unbind ," + KeyName(functionKey), [](const std::string&) {});
}

void HyprlandBindings::awaitAnswers(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Waits on the in-flight connection only; stops when nothing is in flight, the event socket
    // closes or the deadline passes.
    while (current_ && events_.isOpen()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        // Each wait is bounded by what is left of the timeout, so the whole loop ends by the
        // deadline.
        current_->waitForData(left);
    }
}

void HyprlandBindings::onEventBytes(const QByteArray& bytes) {
    // Events are short lines; a stream without line breaks is not worth keeping.
    constexpr int kLongestLine = 64 * 1024;
    eventLine_.append(bytes);
    // Over 64 KiB with no line break the buffer is discarded rather than kept growing.
    if (eventLine_.size() > kLongestLine && eventLine_.indexOf('\n') < 0)
        eventLine_.clear();
    for (int end = eventLine_.indexOf('\n'); end >= 0; end = eventLine_.indexOf('\n')) {
        const QByteArray line = eventLine_.left(end);
        eventLine_.remove(0, end + 1);
        if (line.startsWith("configreloaded>>"))
            reloaded();
        // reloaded may lead to the connection being closed; stop reading lines from a closed
        // stream.
        if (!events_.isOpen())
            return;
    }
}

}  // namespace brisko::wlroots
