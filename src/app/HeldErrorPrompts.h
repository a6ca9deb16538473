#pragma once

#include <string>
#include <vector>

#include "dialogs/UserPrompts.h"

namespace brisko {

/// The prompts of the program's windows, passed on to the ones the user sees. While held, error
/// boxes wait and each distinct text is kept once: a step that fails in every window that meets
/// it (a picture they all load) shows one box, and shows it when the hold ends, after the steps
/// that make the keys work.
class HeldErrorPrompts : public UserPrompts {
public:
    explicit HeldErrorPrompts(UserPrompts& shown) : shown_(shown) {}

    /// Holds the error boxes until as many calls of release().
    void hold() { ++holds_; }
    /// Ends one hold; the last shows the held errors one after the other, in the order raised.
    void release();

    void setParentWindow(QWidget* window) override { shown_.setParentWindow(window); }
    void ShowError(const std::string& text) override;
    void ShowMessage(const QString& text) override { shown_.ShowMessage(text); }
    bool ShowInformation(const QString& title, const QString& text) override {
        return shown_.ShowInformation(title, text);
    }
    bool AskYesNo(const QString& title, const QString& text) override {
        return shown_.AskYesNo(title, text);
    }
    std::optional<QString> InputText(const QString& title, const QString& prompt,
                                     const QString& preset) override {
        return shown_.InputText(title, prompt, preset);
    }
    std::optional<QString> ChooseOpenFile(const QString& title, const QString& filter,
                                          const QString& start, bool mustExist,
                                          const QStringList& places) override {
        return shown_.ChooseOpenFile(title, filter, start, mustExist, places);
    }
    std::optional<QString> ChooseSaveFile(const QString& filter, const QString& suffix,
                                          const QString& start) override {
        return shown_.ChooseSaveFile(filter, suffix, start);
    }
    void Beep() override { shown_.Beep(); }

private:
    UserPrompts& shown_;
    int holds_ = 0;
    std::vector<std::string> held_;
};

}  // namespace brisko
