#pragma once

#include <string>

#include "hotkeys/KeyBindings.h"
#include "hotkeys/SystemControl.h"
#include "platform/Intents.h"
#include "platform/services/ProcessTable.h"

namespace brisko::platform {

class KeySource;

/// The one place where the engine's system calls, in the words of the system the engine was
/// written for (verbs, file names, command lines, virtual keys, exit flags), become the
/// desktop's intents and key registrations. Nothing below it sees those words.
class SystemControlDecoder : public SystemControl, public KeyBindings {
public:
    /// systemDirectory is what the engine is told is its system directory: where the files
    /// that stand for desktop actions ("minimise all", the web searches) are looked for.
    SystemControlDecoder(Intents& intents, KeySource& keys, std::string systemDirectory);

    KeyState keyState(int slot) const override;
    void describeKey(int slot, const std::string& description) override;
    void prepareKeys() override;
    bool keysConfigurable() const override;
    void configureKeys() override;

    bool RegisterHotKey(WindowHandle window, int id, unsigned modifiers,
                        unsigned virtualKey) override;
    bool UnregisterHotKey(WindowHandle window, int id) override;
    std::intptr_t ShellExecuteA(WindowHandle window, const std::string& verb,
                                const std::string& file, const std::string& parameters,
                                const std::string& directory, int showCommand) override;
    std::intptr_t SendMessageA(WindowHandle window, unsigned message, std::uintptr_t wParam,
                               std::intptr_t lParam) override;
    unsigned WinExec(const std::string& commandLine, int showCommand) override;
    void keybd_event(std::uint8_t virtualKey, std::uint8_t scanCode, std::uint32_t flags,
                     std::uintptr_t extraInfo) override;
    void SetClipboardText(const std::string& text) override;
    void MessageBoxA(const std::string& text) override;
    bool ExitWindowsEx(unsigned flags, unsigned reason) override;
    unsigned GetWindowsDirectoryA(char* buffer, unsigned size) override;
    bool GetVersionExA(OsVersionInfo& info) override;
    Handle GetCurrentProcess() override;
    bool OpenProcessToken(Handle process, std::uint32_t desiredAccess, Handle& token) override;
    bool LookupPrivilegeValueA(const char* systemName, const std::string& name,
                               Luid& luid) override;
    bool AdjustTokenPrivileges(Handle token, bool disableAll, const TokenPrivileges& newState,
                               std::uint32_t bufferLength, TokenPrivileges* previousState,
                               std::uint32_t* returnLength) override;
    bool CloseHandle(Handle handle) override;
    Handle CreateToolhelp32Snapshot(std::uint32_t flags, std::uint32_t processId) override;
    bool Process32First(Handle snapshot, ProcessEntry& entry) override;
    bool Process32Next(Handle snapshot, ProcessEntry& entry) override;
    Handle OpenProcess(std::uint32_t desiredAccess, bool inheritHandle,
                       std::uint32_t processId) override;
    bool TerminateProcess(Handle process, unsigned exitCode) override;

private:
    std::intptr_t open(const std::string& file, const std::string& parameters, int showCommand);

    Intents& intents_;
    KeySource& keys_;
    std::string systemDirectory_;
    bool skipPaste_ = false;  // the desktop typed an insert's text: its Ctrl+V is left out
    desktop::ProcessTable processes_;
    Handle ownProcess_ = kInvalidHandle;  // this process, while opened
};

}  // namespace brisko::platform
