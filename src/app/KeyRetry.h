#pragma once

#include <QObject>
#include <QTimer>

namespace brisko {

/// When to try again the keys that another program holds: at once whenever something may have
/// changed, and otherwise after a pause that doubles up to kLongestMs. It runs only while a key
/// is refused; with every key held there is no timer at all.
class KeyRetry : public QObject {
    Q_OBJECT
public:
    static constexpr int kFirstMs = 500;
    static constexpr int kLongestMs = 10000;

    KeyRetry();

    /// The pause before the next try, while one is planned.
    int pauseMs() const { return pauseMs_; }
    bool planned() const { return timer_.isActive(); }

    /// After a try: some key is still refused (plan the next try) or none is (stop). fresh
    /// starts the pauses again from the first, for a try that something new set off.
    void tried(bool someRefused, bool fresh);

signals:
    /// Time to try the refused keys again.
    void due();

private:
    QTimer timer_;
    int pauseMs_ = kFirstMs;
};

}  // namespace brisko
