/*
 * Talks to Sway over two connections to the same socket. commands_ carries requests, and the
 * answers are matched in order to the callbacks in answers_. events_ is subscribed to workspace,
 * shutdown and binding events. A binding event whose nop command names a held function key is
 * emitted as a press, and a reload reports reloaded. A shutdown, a closed connection, an
 * undecodable stream or a timeout all go through broken, which closes both connections and drops
 * pending answers.
 */
#include "SwayBindings.h"

#include "TriggerCommand.h"

namespace brisko::wlroots {

SwayBindings::SwayBindings(std::string socketPath, std::chrono::milliseconds answer)
    : socketPath_(std::move(socketPath)), answerTime_(answer) {
    answerTimer_.setSingleShot(true);
    connect(&answerTimer_, &QTimer::timeout, this, [this] { broken("Sway did not answer"); });
    connect(&commands_, &UnixStream::received, this, &SwayBindings::onCommandBytes);
    connect(&events_, &UnixStream::received, this, &SwayBindings::onEventBytes);
    // Either connection closing breaks both.
    for (UnixStream* stream : {&commands_, &events_})
        connect(stream, &UnixStream::closed, this,
                [this] { broken("Sway closed its IPC socket"); });
}

SwayBindings::~SwayBindings() {
    releaseAll();
}

bool SwayBindings::connectToCompositor(std::string& reason) {
    // Fresh readers, so partial bytes or a corrupt flag from an earlier connection do not carry
    // over.
    commandReader_ = {};
    eventReader_ = {};
    if (!commands_.open(socketPath_) || !events_.open(socketPath_)) {
        // If either connection fails both are closed, so connected never reports a half-open
        // state.
        commands_.close();
        events_.close();
        reason = "Sway's IPC socket cannot be reached: " + socketPath_;
        return false;
    }
    // A reload drops the bindings made at run time and may change the user's own.
    events_.send(sway::Encode(sway::kSubscribe, R"(["workspace","shutdown","binding"])"));
    return true;
}

void SwayBindings::broken(const std::string& reason) {
    commands_.close();
    events_.close();
    answerTimer_.stop();
    // Pending callbacks are dropped without being called.
    answers_.clear();
    lost(reason);
}

void SwayBindings::request(std::uint32_t type, const QByteArray& payload, Answer answer) {
    if (!commands_.isOpen())
        return;
    commands_.send(sway::Encode(type, payload));
    answers_.push_back(std::move(answer));
    // The timer tracks the oldest outstanding answer; a new request does not restart it while one
    // is already waited for.
    if (!answerTimer_.isActive())
        answerTimer_.start(answerTime_);
}

void SwayBindings::askUserBindings() {
    request(sway::kGetConfig, {}, [this](const QByteArray& payload) {
        // The configuration text is copied into the lookup, so every key is checked against the
        // same answer.
        userBindingsKnown([config = sway::ConfigText(payload)](int key) {
            return sway::BareKeyBinding(config, key);
        });
    });
}

// The command is built from the key alone and cannot fail, so reason is left untouched.
std::string SwayBindings::bindingCommand(int functionKey, std::string&) const {
    return sway::PressCommand(functionKey);
}

void SwayBindings::bind(int functionKey, const std::string& command) {
    const auto bind = QByteArray::fromStdString("bindsym " + KeyName(functionKey) + " " + command);
    request(sway::kRunCommand, bind, [this, functionKey](const QByteArray& payload) {
        const sway::CommandOutcome outcome = sway::ParseCommandReply(payload);
        bindAnswered(functionKey, outcome.success, outcome.error);
    });
}

void SwayBindings::closeFocusedWindow() {
    request(sway::kRunCommand, "kill", [](const QByteArray&) {});
}

void SwayBindings::unbind(int functionKey) {
    request(sway::kRunCommand, QByteArray::fromStdString("unbindsym " + KeyName(functionKey)),
            [](const QByteArray&) {});
}

void SwayBindings::awaitAnswers(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Ends when every answer has arrived, the connection closes or the deadline passes; each wait
    // gets only the time left.
    while (!answers_.empty() && commands_.isOpen()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        commands_.waitForData(left);
    }
}

void SwayBindings::onCommandBytes(const QByteArray& bytes) {
    commandReader_.feed(bytes);
    while (auto message = commandReader_.next()) {
        // A message with no waiting callback is read and discarded.
        if (answers_.empty())
            continue;
        Answer answer = std::move(answers_.front());
        answers_.pop_front();
        // The timer restarts for the next outstanding answer or stops when none remain.
        if (answers_.empty())
            answerTimer_.stop();
        else
            answerTimer_.start(answerTime_);
        answer(message->payload);
        // The callback may break the connection; then the rest of the buffer is not read.
        if (!commands_.isOpen())
            return;
    }
    // Corruption is checked after all whole messages are handed out.
    if (commandReader_.corrupt())
        broken("Sway's answer made no sense");
}

void SwayBindings::onEventBytes(const QByteArray& bytes) {
    eventReader_.feed(bytes);
    while (auto message = eventReader_.next()) {
        if (message->type == sway::kShutdownEvent)
            return broken("Sway is shutting down");
        if (message->type == sway::kWorkspaceEvent && sway::IsReload(message->payload))
            reloaded();
        if (message->type == sway::kBindingEvent) {
            // PressedKey gives 0 for other bindings; only keys that isHeld reports emit a press,
            // with an empty text.
            if (const int key = sway::PressedKey(message->payload); key && isHeld(key))
                emit pressed(key, QString());
        }
        // reloaded may close the connection; stop reading then.
        if (!events_.isOpen())
            return;
    }
    if (eventReader_.corrupt())
        broken("Sway's answer made no sense");
}

}  // namespace brisko::wlroots
