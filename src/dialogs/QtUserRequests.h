#pragma once

#include <QPointer>
#include <QWidget>

#include "hotkeys/UserRequests.h"
#include "storage/LanguageFile.h"

namespace brisko {

/// The system side's requests as Qt boxes, opened without waiting for them: an action that asks
/// returns at once, and the user's answer arrives later.
class QtUserRequests : public UserRequests {
public:
    /// The texts in the chosen language; German until set. They must outlive the requests.
    void setTexts(const ExtraTexts* texts) { texts_ = texts; }

    /// The window the boxes belong to while it is visible; null for none.
    void setParentWindow(QWidget* parent) { parent_ = parent; }

    void showMessage(const std::string& text) override;
    void showNotice(DesktopNotice notice) override;
    void askSearchTerm(SearchService service,
                       std::function<void(const std::string& term)> answer) override;

private:
    QWidget* parent() const;

    QString text(ExtraText which) const;

    const ExtraTexts* texts_ = nullptr;
    QPointer<QWidget> parent_;
};

}  // namespace brisko
