#pragma once

#include <QByteArray>
#include <QObject>

#include <chrono>
#include <memory>
#include <string>

class QSocketNotifier;

namespace brisko::wlroots {

/// A connection to a compositor's Unix stream socket, driven by the event loop: connecting,
/// writing and reading never block. What arrives is handed on as it comes; a peer that hangs
/// up or a failed write ends the connection once, with closed().
class UnixStream : public QObject {
    Q_OBJECT
public:
    explicit UnixStream(QObject* parent = nullptr);
    ~UnixStream() override;

    /// Connects to the socket at path. False when there is none or the path does not fit.
    bool open(const std::string& path);
    bool isOpen() const { return fd_ >= 0; }
    /// Queues the bytes and writes what the socket takes now; the rest follows as it drains.
    void send(const QByteArray& bytes);
    /// Waits at most timeout for whatever the socket has to give, then hands it on. For the
    /// program's very end, when no event loop runs any more.
    void waitForData(std::chrono::milliseconds timeout);
    void close();

signals:
    void received(const QByteArray& bytes);
    void closed();

private:
    void readAvailable();
    void writePending();
    void fail();

    int fd_ = -1;
    QByteArray outgoing_;
    std::unique_ptr<QSocketNotifier> reader_;
    std::unique_ptr<QSocketNotifier> writer_;
};

}  // namespace brisko::wlroots
