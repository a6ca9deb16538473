/*
 * Answers the command-line options that do not start the program as usual. Run scans the arguments
 * and acts on the first option it knows. Options it does not know are skipped, and when none is
 * found it returns nothing so the normal start goes on. Texts in the chosen language are loaded
 * lazily, once per Run, before any message is written. A BriskoError raised by a guarded command
 * becomes a message on stderr with exit status 1, and a malformed request exits with 2. --status,
 * --trigger and the end of --import reach the running copy over the session bus through a
 * short-lived core application.
 */
#include "CommandLine.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "BriskoVersion.h"
#include "ControlBus.h"
#include "ControlClient.h"
#include "ProgramNames.h"
#include "hotkeys/BriskoError.h"
#include "hotkeys/HotkeySlot.h"
#include "hotkeys/KeyBindings.h"
#include "storage/HotkeyDistribution.h"
#include "storage/InstallationDirectory.h"
#include "storage/LanguageFile.h"
#include "storage/LayeredSettingsStore.h"
#include "storage/SettingNames.h"
#include "storage/SlotSettings.h"

namespace brisko {

namespace {

// Exit status for a command that ran and failed; kUsage marks a request that could not be
// understood, such as a missing file name or an unknown key.
constexpr int kFailed = 1;
constexpr int kUsage = 2;
// Waits for the running copy exactly as long as the bus's other clients do.
constexpr int kCopyTimeoutMs = control_bus::kAnswerMs;

// Column at which help descriptions are wrapped.
constexpr std::size_t kHelpWidth = 79;
constexpr std::size_t kHelpIndent = 18;  // where the options' descriptions begin

// Characters, not bytes, of a UTF-8 text.
std::size_t Columns(const std::string& text) {
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "größe" is 7 bytes
    // but 5 columns.
    std::size_t columns = 0;
    for (const unsigned char c : text)
        columns += (c & 0xc0) != 0x80;
    return columns;
}

// "  option   description", the description wrapped at word breaks under its first line.
std::string HelpEntry(const std::string& option, const std::string& description) {
    // The description starts at column 18, or on a new line when the option leaves fewer than two
    // spaces. "  --status" is 10 columns, so 10 + 2 ≤ 18 and it is padded with 8 spaces; an option
    // of 17 columns gives 19 > 18 and moves its description to the next line.
    std::string entry = "  " + option;
    std::size_t column = Columns(entry);
    const auto indent = [&] {
        entry += column + 2 > kHelpIndent ? "\n" + std::string(kHelpIndent, ' ')
                                          : std::string(kHelpIndent - column, ' ');
        column = kHelpIndent;
    };
    indent();
    bool first = true;
    std::size_t at = 0;
    // Each single space ends a word. The first word on a line is always placed, even when it alone
    // passes column 79.
    while (at < description.size()) {
        const std::size_t space = description.find(' ', at);
        const std::string word =
            description.substr(at, space == std::string::npos ? std::string::npos : space - at);
        at = space == std::string::npos ? description.size() : space + 1;
        if (!first && column + 1 + Columns(word) > kHelpWidth) {
            entry += "\n";
            // Resetting to column 0 makes indent() pad the continuation line with 18 spaces,
            // because 0 + 2 ≤ 18.
            column = 0;
            indent();
            first = true;
        }
        if (!first) {
            entry += ' ';
            ++column;
        }
        entry += word;
        column += Columns(word);
        first = false;
    }
    return entry + "\n";
}

// The texts of the chosen language.
struct Texts {
    // Indexed by action number; only catalogue actions are filled.
    std::array<std::string, kActionCount> actions;
    std::array<std::string, 3> showModes;  // normal, maximised, minimised
    ExtraTexts extras;
};

// Removes only the first '&'.
std::string WithoutAccelerator(std::string text) {
    if (const auto amp = text.find('&'); amp != std::string::npos)
        text.erase(amp, 1);
    return text;
}

// Replaces only the first occurrence of mark; text without the mark is returned unchanged.
std::string Replace(std::string text, const std::string& mark, const std::string& value) {
    if (const auto at = text.find(mark); at != std::string::npos)
        text.replace(at, mark.size(), value);
    return text;
}

std::string Fill(std::string text, const std::string& value) {
    return Replace(std::move(text), "%1", value);
}

// Holds the arguments and the settings context for one command-line run, and caches the translated
// texts that its commands share.
class Run {
public:
    Run(int argc, char* argv[], const CommandLineContext& context)
        : argc_(argc), argv_(argv), context_(context) {
        // When argv[0] has no '/', find_last_of gives npos and npos + 1 wraps to 0, so the whole
        // name is kept.
        const std::string_view self = argc > 0 ? argv[0] : "BRZ";
        name_ = std::string(self.substr(self.find_last_of('/') + 1));
    }

    // The first recognised option decides the result. The argument after --trigger, --export or
    // --import is taken as its value even when it begins with "--".
    std::optional<int> operator()() {
        for (int i = 1; i < argc_; ++i) {
            const std::string_view option = argv_[i];
            // Printed without loading any language.
            if (option == "--version") {
                std::printf("Brisko %s\n", BRISKO_VERSION);
                return 0;
            }
            if (option == "--help")
                return help();
            if (option == "--list")
                return guarded([this] { return list(); });
            if (option == "--status")
                return status();
            if (option == names::kTriggerOption)
                return trigger(i + 1 < argc_ ? argv_[i + 1] : "");
            if (option == "--export" || option == "--import") {
                const bool named = i + 1 < argc_;
                const std::string file = named ? argv_[i + 1] : "";
                // The lambda captures by reference, which is valid because guarded() calls it
                // before returning. The file is passed along so that errors are prefixed with it.
                return guarded(
                    [&] {
                        if (!named) {
                            fail(Fill(texts_.extras[ExtraText::OptionNeedsFile],
                                      std::string(option)));
                            return kUsage;
                        }
                        return option == "--export" ? exportTo(file) : importFrom(file);
                    },
                    file);
            }
        }
        return std::nullopt;
    }

private:
    // Runs a command in the chosen language; an error it raises is its message on stderr (after
    // the file it concerns).
    template <typename Command>
    int guarded(Command command, const std::string& file = {}) {
        // Loaded first so that both the command's output and its error messages are in the chosen
        // language.
        loadTexts();
        try {
            return command();
        } catch (const BriskoError& e) {
            // For example "keys.txt: " followed by the error's text, after the program name that
            // fail() adds.
            fail(file.empty() ? e.what() : file + ": " + e.what());
            return kFailed;
        }
    }

    void fail(const std::string& message) const {
        // Each message is written as "program: message".
        std::fprintf(stderr, "%s: %s\n", name_.c_str(), message.c_str());
    }

    // The texts of the chosen language, German where it supplies none.
    void loadTexts() {
        // Later calls reuse the texts loaded the first time.
        if (textsLoaded_)
            return;
        textsLoaded_ = true;
        const std::optional<LanguageLines> lines = chosenLanguage();
        for (const LanguageLine& line : LanguageTable()) {
            for (const LanguageTarget& target : line.targets) {
                // A language file supplies the text of line.number (counted from 1); otherwise the
                // built-in text of the target is used.
                const std::string& text = lines ? (*lines)[line.number - 1] : target.builtIn;
                // Targets whose index falls outside the arrays are ignored.
                if (target.kind == LanguageTargetKind::ActionEntry && target.index >= 0 &&
                    target.index < kActionCount)
                    texts_.actions[target.index] = text;
                if (target.kind == LanguageTargetKind::OpenModeEntry && target.index >= 0 &&
                    target.index < 3)
                    texts_.showModes[target.index] = WithoutAccelerator(text);
            }
        }
        // Extra texts are replaced only when a language file was read.
        if (lines)
            texts_.extras = lines->extras;
    }

    // The language file the settings choose, read as the program's start-up reads it; nothing
    // for German, and nothing after saying why when it cannot be read.
    std::optional<LanguageLines> chosenLanguage() {
        try {
            SettingsKey key(context_.settings, SettingsRoot::CurrentUser, kSettingsKeyPath, false);
            const std::string fileName = LanguageFileName(key.read(setting_names::kLanguage));
            // An empty file name selects the built-in language, so no file is read.
            if (fileName.empty())
                return std::nullopt;
            const std::string folder = InstallationDirectory(key, context_.dataDirectory);
            auto lines = ReadLanguageFile(JoinPath(folder, "") + fileName);
            // An unreadable file is reported and yields nothing, so the built-in texts are used.
            if (!lines)
                fail(LanguageFileErrorMessage(fileName));
            return lines;
        } catch (const BriskoError& e) {
            // A settings error is reported the same way, and the built-in texts are used.
            fail(e.what());
            return std::nullopt;
        }
    }

    // The options and what they do, in the chosen language.
    int help() {
        loadTexts();
        const ExtraTexts& t = texts_.extras;
        // The placeholder for the file argument of --export and --import, taken from the chosen
        // language.
        const std::string file = t[ExtraText::HelpFile];
        std::string out =
            Fill(t[ExtraText::HelpUsage], name_) + "\n" + t[ExtraText::HelpSummary] + "\n\n";
        out += HelpEntry("-autostart", t[ExtraText::HelpAutostart]);
        out += HelpEntry("--list", t[ExtraText::HelpList]);
        out += HelpEntry("--export " + file, t[ExtraText::HelpExport]);
        out += HelpEntry("--import " + file, t[ExtraText::HelpImport]);
        out += HelpEntry(std::string(names::kTriggerOption) + " Fn", t[ExtraText::HelpTrigger]);
        out += HelpEntry("--status", t[ExtraText::HelpStatus]);
        out += HelpEntry("--version", t[ExtraText::HelpVersion]);
        out += HelpEntry("--help", t[ExtraText::HelpHelp]);
        out += "\n" + t[ExtraText::HelpNoDisplay] + "\n";
        // The whole text is built first and then written in one call.
        std::fputs(out.c_str(), stdout);
        return 0;
    }

    std::string showModeName(const std::string& mode) const {
        if (mode == ShowMode::Normal)
            return texts_.showModes[0];
        if (mode == ShowMode::Maximized)
            return texts_.showModes[1];
        if (mode == ShowMode::Minimized)
            return texts_.showModes[2];
        // A mode other than the three known ones is printed as stored.
        return mode;
    }

    // One line per key, its fields separated by tabs: key, action, program or address, window
    // state, and the mark of a locked key.
    int list() {
        // Each line always has five tab-separated fields, with unused fields left empty, so the
        // columns line up. Locked keys are read from the same settings store.
        const SlotModel keys = ReadStoredSlots(context_.settings);
        const auto& locked = context_.settings.lockedSlots();
        std::string out;
        for (int n = 1; n <= kSlotCount; ++n) {
            const HotkeySlot& slot = keys.slot(n);
            const bool program = slot.action == static_cast<int>(ActionKind::CustomProgram);
            const bool webPage = slot.action == static_cast<int>(ActionKind::WebPage);
            out += SlotKeyName(n) + "\t";
            // Action names are looked up only for catalogue actions; other action values leave the
            // field empty.
            out += IsCatalogueAction(slot.action) ? texts_.actions[slot.action] : std::string();
            out += "\t";
            out += program ? slot.programPath : webPage ? slot.webAddress : std::string();
            out += "\t";
            out += program || webPage ? showModeName(slot.showMode) : std::string();
            out += "\t";
            // Locked flags are indexed from 0 while keys are counted from 1.
            out += locked[n - 1] ? texts_.extras[ExtraText::LockedMark] : std::string();
            out += "\n";
        }
        std::fputs(out.c_str(), stdout);
        // A failed flush, such as writing to a closed pipe, is reported as exit status 1.
        return std::fflush(stdout) == 0 ? 0 : kFailed;
    }

    int exportTo(const std::string& file) {
        // Write errors arrive as a BriskoError and are turned into a message by guarded().
        SaveHotkeyDistribution(file, ReadStoredSlots(context_.settings),
                               DistributionDetails::WindowStatesAndTexts);
        return 0;
    }

    int importFrom(const std::string& file) {
        SlotModel keys = ReadStoredSlots(context_.settings);
        const auto& locked = context_.settings.lockedSlots();
        // Each locked slot is handed to the model with its stored contents before the file is
        // loaded into the model.
        for (int n = 1; n <= kSlotCount; ++n)
            if (locked[n - 1])
                keys.lock(n, keys.slot(n));
        // Read whole before anything is written: a broken file changes nothing.
        LoadHotkeyDistribution(file, keys);
        // The slots are saved before the running copy is told, because it reloads them from
        // storage.
        SaveSlotSettings(context_.settings, keys);
        if (const std::string reason = tellRunningCopy(); !reason.empty()) {
            // The import is already saved when this fails, yet the run still exits with status 1.
            fail(Fill(texts_.extras[ExtraText::CopyNotTold], reason));
            return kFailed;
        }
        return 0;
    }

    // What the running copy says of its keys, in the chosen language: 0 when every assigned
    // key is held by the desktop as the bare key.
    int status() {
        loadTexts();
        const QDBusMessage reply = askRunningCopy(control_bus::kStatus);
        const QList<QVariant> values = reply.arguments();
        // Anything other than a reply with exactly four values (session, key mechanism, input
        // mechanism, keys) counts as no running copy.
        if (reply.type() != QDBusMessage::ReplyMessage || values.size() != 4) {
            fail(texts_.extras[ExtraText::StatusNotRunning]);
            return kFailed;
        }
        const ExtraTexts& t = texts_.extras;
        std::printf("%s\n",
                    Fill(t[ExtraText::StatusSession], values[0].toString().toStdString()).c_str());
        std::printf("%s\n",
                    Fill(t[ExtraText::StatusKeys], values[1].toString().toStdString()).c_str());
        std::printf("%s\n",
                    Fill(t[ExtraText::StatusInput], values[2].toString().toStdString()).c_str());
        const QStringList keys = values[3].toStringList();
        bool allHeld = true;
        // Bounded by both the slot count and the number of entries received.
        for (int n = 1; n <= kSlotCount && n <= keys.size(); ++n) {
            const QStringList fields = keys[n - 1].split('\t');
            // QStringList::value() yields an empty string for a missing field, so a short entry
            // reads as action 0.
            const int action = fields.value(0).toInt();
            const KeyMark mark = KeyMarkOfName(fields.value(1).toStdString());
            const std::string trigger = fields.value(2).toStdString();
            const std::string key = SlotKeyName(n);
            const bool assigned = action > 0 && IsCatalogueAction(action);
            // One assigned key that is not Held makes the exit status 1. For example, F3 with an
            // action and the mark OtherTrigger fails the run.
            allHeld = allHeld && (!assigned || mark == KeyMark::Held);
            const std::string name = IsCatalogueAction(action) ? texts_.actions[action] : "";
            std::string state;
            switch (mark) {
                case KeyMark::Held:
                    state = Fill(t[ExtraText::KeyHeld], key);
                    break;
                case KeyMark::OtherTrigger:
                    // %1 is the key and %2 is the trigger the desktop uses instead.
                    state = Replace(Fill(t[ExtraText::KeyOtherTrigger], key), "%2", trigger);
                    break;
                case KeyMark::TakenElsewhere:
                    state = Fill(t[ExtraText::KeyTakenElsewhere], key);
                    break;
                case KeyMark::NoTrigger:
                    state = Fill(t[ExtraText::KeyNoTrigger], key);
                    break;
                case KeyMark::Refused:
                    state = Fill(t[ExtraText::KeyRefused], key);
                    break;
                case KeyMark::NoService:
                    state = Fill(t[ExtraText::KeyNoService], key);
                    break;
                case KeyMark::None:
                    // An unassigned key with no mark gets an empty state.
                    state = assigned ? Fill(t[ExtraText::KeyPending], key) : "";
                    break;
            }
            std::printf("%s\t%s\t%s\n", key.c_str(), name.c_str(), state.c_str());
        }
        return allHeld ? 0 : kFailed;
    }

    // The running copy's answer to a call, from a core application that lives for the call.
    QDBusMessage askRunningCopy(const char* method, const QVariantList& arguments = {}) {
        // The core application sees only argv[0], so the options are hidden from Qt. argc must
        // outlive the application, and both are destroyed when the call returns.
        int argc = 1;
        char* argv[] = {argv_[0], nullptr};
        QCoreApplication application(argc, argv);
        return CallRunningCopy(method, arguments, std::chrono::milliseconds(kCopyTimeoutMs));
    }

    // Asks the running copy to perform the key's action, handing on the token this process was
    // started with so that what the action starts may take the focus.
    int trigger(const std::string& key) {
        // An unknown key is rejected before any bus call is made.
        if (SlotOfKeyName(key) == 0) {
            loadTexts();
            fail(Fill(texts_.extras[ExtraText::UnknownKey], key));
            return kUsage;
        }
        const QDBusMessage reply = askRunningCopy(
            control_bus::kTrigger, {QString::fromStdString(key), StartupActivationToken()});
        // An error reply, a timeout or a missing bus are all reported as no running copy.
        if (reply.type() == QDBusMessage::ReplyMessage)
            return 0;
        loadTexts();
        fail(Fill(texts_.extras[ExtraText::NotRunning], key));
        return kFailed;
    }

    // Asks a running copy to take the stored keys now; "" when it did or none runs, else why
    // not. Without a session bus no copy can be reached, and none is started to find out.
    std::string tellRunningCopy() {
        const QDBusMessage reply = askRunningCopy(control_bus::kReloadSlots);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return {};
        const QString error = reply.errorName();
        // These errors mean that no copy owns the name or that no bus is reachable, so there is
        // nothing to tell. Any other error is returned as its message, or as its error name when
        // the message is empty.
        if (error == "org.freedesktop.DBus.Error.ServiceUnknown" ||
            error == "org.freedesktop.DBus.Error.NameHasNoOwner" ||
            error == "org.freedesktop.DBus.Error.Disconnected")
            return {};
        return (reply.errorMessage().isEmpty() ? error : reply.errorMessage()).toStdString();
    }

    int argc_;
    char** argv_;
    // The context must outlive the Run; RunCommandLine keeps the Run only for the duration of the
    // call.
    const CommandLineContext& context_;
    std::string name_;
    Texts texts_;
    bool textsLoaded_ = false;
};

}  // namespace

std::optional<int> RunCommandLine(int argc, char* argv[], const CommandLineContext& context) {
    // Builds a Run and executes it once.
    return Run(argc, argv, context)();
}

}  // namespace brisko
