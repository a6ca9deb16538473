#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

#include "platform/wayland/ShortcutRecord.h"

namespace brisko::kde {

/// Plasma's record of global shortcuts: kglobalaccel (inside KWin on Plasma 5.27), where the
/// portal files the program's shortcuts as one component. Every call goes only to a running
/// kglobalaccel (never starting one) and none blocks, flush() at the end apart.
class KGlobalAccelRecord : public wayland::ShortcutRecord {
    Q_OBJECT
public:
    static constexpr const char* kService = "org.kde.kglobalaccel";

    /// The record of the component of that name.
    KGlobalAccelRecord(QDBusConnection bus, QString component, int answerMs = 3000);

    void refresh() override;
    std::optional<std::map<int, Keys>> shortcuts() const override { return shortcuts_; }
    void forget(const std::vector<int>& functionKeys) override;
    void flush() override;

private slots:
    void onShortcutChanged(const QDBusMessage& message);

private:
    QDBusMessage call(const QString& path, const QString& interface, const QString& method) const;

    QDBusConnection bus_;
    QString component_;
    int answerMs_;
    bool running_ = false;
    unsigned reads_ = 0;  // the latest read wins
    std::optional<std::map<int, Keys>> shortcuts_;
};

/// The function key (1..11) of a Qt key code as kglobalaccel keeps it; 0 for any other key or
/// a key with modifiers.
int FunctionKeyOfQtKey(int qtKey);

}  // namespace brisko::kde
