#pragma once

#include <QObject>

#include <map>
#include <optional>
#include <vector>

namespace brisko::wayland {

/// The desktop's own record of the program's global shortcuts, where it keeps one behind the
/// portal: what it really holds, and the way to take back what the program no longer wants
/// (the record outlives the program's portal sessions).
class ShortcutRecord : public QObject {
    Q_OBJECT
public:
    /// The keys the record gives a shortcut: function keys 1..11 as themselves, any other key
    /// as 0. An empty list for a shortcut without a key.
    using Keys = std::vector<int>;

    /// Reads the record again; read() follows, also when it cannot be read.
    virtual void refresh() = 0;
    /// The last read, by function key of the shortcut; nullopt before the first read and while
    /// the desktop's service is not running.
    virtual std::optional<std::map<int, Keys>> shortcuts() const = 0;
    /// Removes the shortcuts of these function keys from the record, so that they hold nothing.
    virtual void forget(const std::vector<int>& functionKeys) = 0;
    /// Makes sure that what was sent has arrived, before the process ends (bounded in time).
    virtual void flush() {}

signals:
    /// A read is in.
    void read();
    /// The desktop changed something (its service started again, or shortcuts were changed):
    /// the program's shortcuts may need to be asked for again.
    void changed();
};

}  // namespace brisko::wayland
