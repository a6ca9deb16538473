#include "SystemControlDecoder.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "Keysyms.h"
#include "ShellOpen.h"
#include "hotkeys/ActionNames.h"
#include "hotkeys/HotkeySlot.h"
#include "platform/Mechanisms.h"

namespace brisko::platform {

namespace {
// ShellExecuteA's and WinExec's answers.
constexpr std::intptr_t kShellOk = 42;
constexpr std::intptr_t kFileNotFound = 2;
constexpr std::intptr_t kNoAssociation = 31;
constexpr unsigned kWinExecOk = 33;
constexpr unsigned kWinExecFileNotFound = 2;
constexpr unsigned kVirtualF1 = 112;
constexpr unsigned kVirtualF11 = 122;
constexpr std::uint8_t kVirtualV = 'V';
}  // namespace

SystemControlDecoder::SystemControlDecoder(Intents& intents, KeySource& keys,
                                           std::string systemDirectory)
    : intents_(intents), keys_(keys), systemDirectory_(std::move(systemDirectory)) {}

KeyState SystemControlDecoder::keyState(int slot) const {
    return keys_.state(slot);
}

void SystemControlDecoder::describeKey(int slot, const std::string& description) {
    keys_.describe(slot, description);
}

void SystemControlDecoder::prepareKeys() {
    intents_.prepareKeys();
}

bool SystemControlDecoder::keysConfigurable() const {
    return keys_.configurable();
}

void SystemControlDecoder::configureKeys() {
    keys_.configure();
}

bool SystemControlDecoder::RegisterHotKey(WindowHandle, int, unsigned modifiers,
                                          unsigned virtualKey) {
    // Only the bare keys F1..F11 are ever taken; slot n's id is always the one of its key.
    if (modifiers != 0 || virtualKey < kVirtualF1 || virtualKey > kVirtualF11)
        return false;
    return keys_.take(static_cast<int>(virtualKey - kVirtualF1) + 1);
}

bool SystemControlDecoder::UnregisterHotKey(WindowHandle, int id) {
    const auto slot = SlotForHotkeyId(id);
    return slot && keys_.release(*slot);
}

std::intptr_t SystemControlDecoder::open(const std::string& file, const std::string& parameters,
                                         int showCommand) {
    const std::string native = NativePath(file);
    const WindowState state = WindowStateOfShowCommand(showCommand);
    switch (ClassifyOpen(native, systemDirectory_)) {
        case OpenKind::Missing:
            return kFileNotFound;
        case OpenKind::ShowDesktop:
            return intents_.showDesktop() ? kShellOk : kNoAssociation;
        case OpenKind::GoogleSearch:
            intents_.searchWeb(SearchService::Google);
            return kShellOk;
        case OpenKind::EbaySearch:
            intents_.searchWeb(SearchService::Ebay);
            return kShellOk;
        case OpenKind::ControlPanel:
            return intents_.openSettings(SettingsPage::Overview) ? kShellOk : kNoAssociation;
        case OpenKind::Address:
            return intents_.open(AddressForOpener(native), state) ? kShellOk : kNoAssociation;
        case OpenKind::Application:
            // An entry that cannot be launched is a missing program, never a document.
            return intents_.startApplication(native, state) ? kShellOk : kFileNotFound;
        case OpenKind::Program:
            if (intents_.startProgram(native, SplitCommandLine(parameters), state))
                return kShellOk;
            // An executable file that the kernel cannot run (a script without "#!") is a
            // document after all.
            if (native.find('/') != std::string::npos && intents_.open(native, state))
                return kShellOk;
            return kNoAssociation;
        case OpenKind::Document:
            return intents_.open(native, state) ? kShellOk : kNoAssociation;
    }
    return kNoAssociation;
}

std::intptr_t SystemControlDecoder::ShellExecuteA(WindowHandle, const std::string& verb,
                                                  const std::string& file,
                                                  const std::string& parameters, const std::string&,
                                                  int showCommand) {
    if (verb == action_names::kFindVerb) {
        // A drive of the other system stands for the user's own files.
        std::string folder = file;
        if (folder.size() >= 2 && folder[1] == ':') {
            const char* home = std::getenv("HOME");
            folder = home ? home : "/";
        }
        return intents_.searchFiles(folder) ? kShellOk : kNoAssociation;
    }
    if (verb != action_names::kOpenVerb)
        return kNoAssociation;
    return open(file, parameters, showCommand);
}

std::intptr_t SystemControlDecoder::SendMessageA(WindowHandle, unsigned message,
                                                 std::uintptr_t wParam, std::intptr_t) {
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_TASKLIST)
        intents_.openApplicationMenu();
    return 0;
}

unsigned SystemControlDecoder::WinExec(const std::string& commandLine, int showCommand) {
    if (const auto page = SettingsPageOfCommandLine(commandLine))
        return intents_.openSettings(*page) ? kWinExecOk : kWinExecFileNotFound;
    auto argv = SplitCommandLine(commandLine);
    if (argv.empty())
        return kWinExecFileNotFound;
    const std::string program = argv.front();
    argv.erase(argv.begin());
    return intents_.startProgram(program, argv, WindowStateOfShowCommand(showCommand))
               ? kWinExecOk
               : kWinExecFileNotFound;
}

void SystemControlDecoder::keybd_event(std::uint8_t virtualKey, std::uint8_t, std::uint32_t flags,
                                       std::uintptr_t) {
    const bool keyUp = (flags & KEYEVENTF_KEYUP) != 0;
    // An insert is the clipboard followed by Ctrl+V; where the desktop typed the text instead,
    // that Ctrl+V is its cue and never reaches the focused program.
    if (skipPaste_ && (virtualKey == VK_CONTROL || virtualKey == kVirtualV)) {
        if (virtualKey == kVirtualV && keyUp)
            skipPaste_ = false;
        return;
    }
    if (const Keysym keysym = VirtualKeyToKeysym(virtualKey))
        intents_.key(keysym, !keyUp);
}

void SystemControlDecoder::SetClipboardText(const std::string& text) {
    skipPaste_ = intents_.putText(text);
}

void SystemControlDecoder::MessageBoxA(const std::string& text) {
    intents_.showMessage(text);
}

bool SystemControlDecoder::ExitWindowsEx(unsigned flags, unsigned) {
    // The request leaves at once and the session answers later, as the other system starts
    // its shutdown and returns. The program ends itself after a power-off or restart request
    // anyway; a refused log-off is told to the user in the engine's words.
    if (flags & (EWX_POWEROFF | EWX_SHUTDOWN)) {
        intents_.endSession(SessionEnd::PowerOff, {});
    } else if (flags & EWX_REBOOT) {
        intents_.endSession(SessionEnd::Reboot, {});
    } else {
        intents_.endSession(SessionEnd::LogOff, [this](bool accepted) {
            if (!accepted)
                intents_.showMessage(action_names::kLogOffFailed);
        });
    }
    return true;
}

unsigned SystemControlDecoder::GetWindowsDirectoryA(char* buffer, unsigned size) {
    const std::string& dir = systemDirectory_;
    if (dir.empty())
        return 0;
    // As the system call does: too small a buffer gets the size it needs, NUL included.
    if (!buffer || size <= dir.size())
        return static_cast<unsigned>(dir.size() + 1);
    std::memcpy(buffer, dir.c_str(), dir.size() + 1);
    return static_cast<unsigned>(dir.size());
}

// This is none of the versions the engine knows: it powers off, without the privilege steps.
bool SystemControlDecoder::GetVersionExA(OsVersionInfo&) {
    return false;
}

Handle SystemControlDecoder::GetCurrentProcess() {
    return static_cast<Handle>(::getpid());
}

bool SystemControlDecoder::OpenProcessToken(Handle, std::uint32_t, Handle& token) {
    token = 0;
    return false;
}

bool SystemControlDecoder::LookupPrivilegeValueA(const char*, const std::string&, Luid&) {
    return false;
}

bool SystemControlDecoder::AdjustTokenPrivileges(Handle, bool, const TokenPrivileges&,
                                                 std::uint32_t, TokenPrivileges*, std::uint32_t*) {
    return false;
}

bool SystemControlDecoder::CloseHandle(Handle handle) {
    if (handle == ownProcess_)
        ownProcess_ = kInvalidHandle;
    return processes_.close(handle);
}

Handle SystemControlDecoder::CreateToolhelp32Snapshot(std::uint32_t flags, std::uint32_t) {
    if (!(flags & TH32CS_SNAPPROCESS))
        return kInvalidHandle;
    return processes_.createSnapshot();
}

bool SystemControlDecoder::Process32First(Handle snapshot, ProcessEntry& entry) {
    return processes_.next(snapshot, entry, true);
}

bool SystemControlDecoder::Process32Next(Handle snapshot, ProcessEntry& entry) {
    return processes_.next(snapshot, entry, false);
}

Handle SystemControlDecoder::OpenProcess(std::uint32_t, bool, std::uint32_t processId) {
    const Handle handle = processes_.open(static_cast<pid_t>(processId));
    if (static_cast<pid_t>(processId) == ::getpid())
        ownProcess_ = handle;
    return handle;
}

bool SystemControlDecoder::TerminateProcess(Handle process, unsigned exitCode) {
    // What is queued for the display server goes out before the process may end, and keys
    // that the desktop holds for it (in its settings, which outlive it) are given back.
    intents_.flush();
    if (process == ownProcess_ && process != kInvalidHandle)
        keys_.releaseAll();
    return processes_.terminate(process, exitCode);
}

}  // namespace brisko::platform
