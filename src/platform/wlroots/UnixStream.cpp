/*
 * Wraps one non-blocking Unix stream socket in the Qt event loop. open() connects and attaches two
 * notifiers: the read notifier calls readAvailable(), which emits received() for each chunk, and
 * the write notifier calls writePending(), which drains outgoing_. send() queues bytes and writes
 * at once, so the write notifier is enabled only while bytes are left over. Any hard error goes
 * through fail(), which closes the socket and emits closed(); waitForData() does the same reading
 * and writing with poll() when no event loop runs.
 */
#include "UnixStream.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

namespace brisko::wlroots {

namespace {
// More than a compositor's answer to one request ever is; the rest waits for the next turn.
constexpr int kReadChunk = 64 * 1024;
}  // namespace

UnixStream::UnixStream(QObject* parent) : QObject(parent) {}

// The notifiers go before the descriptor they watch; closed() is not emitted on destruction.
UnixStream::~UnixStream() {
    reader_.reset();
    writer_.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

bool UnixStream::open(const std::string& path) {
    close();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The memcpy below copies the terminating NUL too, so the longest path accepted is one byte
    // shorter than sun_path.
    if (path.empty() || path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // A local connect completes at once or fails; EAGAIN means a full backlog, which the
    // writer notifier waits out like any other write.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 &&
        errno != EAGAIN && errno != EINPROGRESS) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    reader_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(reader_.get(), &QSocketNotifier::activated, this, [this] { readAvailable(); });
    writer_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Write);
    // A connected socket is nearly always writable, so an enabled write notifier would fire on
    // every loop turn; writePending() enables it only while outgoing_ holds bytes.
    writer_->setEnabled(false);
    connect(writer_.get(), &QSocketNotifier::activated, this, [this] { writePending(); });
    return true;
}

void UnixStream::send(const QByteArray& bytes) {
    if (fd_ < 0)
        return;
    outgoing_.append(bytes);
    writePending();
}

void UnixStream::writePending() {
    while (fd_ >= 0 && !outgoing_.isEmpty()) {
        const ssize_t written =
            ::send(fd_, outgoing_.constData(), static_cast<size_t>(outgoing_.size()), MSG_NOSIGNAL);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            // ENOTCONN covers a connect still under way: the bytes stay queued and the write
            // notifier waits for the socket.
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOTCONN)
                break;
            return fail();
        }
        // A partial write drops only the sent prefix: with 10 bytes queued and 4 written, the last
        // 6 are tried on the next pass.
        outgoing_.remove(0, written);
    }
    if (writer_)
        writer_->setEnabled(!outgoing_.isEmpty());
}

void UnixStream::readAvailable() {
    if (fd_ < 0)
        return;
    QByteArray chunk(kReadChunk, Qt::Uninitialized);
    const ssize_t got = ::recv(fd_, chunk.data(), static_cast<size_t>(chunk.size()), 0);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    // A result of 0 means the peer hung up, which ends the connection like an error.
    if (got <= 0)
        return fail();
    chunk.truncate(static_cast<int>(got));
    emit received(chunk);
}

void UnixStream::waitForData(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (fd_ >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return;
        // POLLOUT is asked for only while bytes are queued, so an idle writable socket does not
        // end the wait early.
        pollfd ready{fd_, static_cast<short>(POLLIN | (outgoing_.isEmpty() ? 0 : POLLOUT)), 0};
        const int n = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        if (ready.revents & POLLOUT)
            writePending();
        // One read is enough: the wait ends once data, a hang-up or an error has been handed on.
        if (ready.revents & (POLLIN | POLLHUP | POLLERR)) {
            readAvailable();
            return;
        }
    }
}

// fd_ is -1 after close(), so a second failure returns here and closed() is emitted at most once.
void UnixStream::fail() {
    if (fd_ < 0)
        return;
    close();
    emit closed();
}

void UnixStream::close() {
    reader_.reset();
    writer_.reset();
    outgoing_.clear();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

}  // namespace brisko::wlroots
