/*
 * Reads and launches freedesktop desktop entries through GIO functions reached via
 * GioLibrary::Get(). Load finds a file by path or by id in ApplicationFolders(), lets GIO parse it
 * and keeps the GDesktopAppInfo in a shared pointer that unrefs it; the accessors read that
 * object. launch builds an instance of a GAppLaunchContext subclass registered here, so that GIO
 * both sets the startup variables in the child's environment and gets the startup id directly. It
 * then spawns the child without reaping it and reports its pid, id and window classes.
 */
#include "GioLibrary.h"

#include "DesktopEntry.h"

#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace brisko::desktop {

namespace {

constexpr const char* kSuffix = ".desktop";

// A launch context that also hands GIO the startup id itself: GIO then passes it to an
// application that is activated over D-Bus, as its platform data, where no environment reaches.
struct LaunchContext {
    // Must stay the first member: GObject code treats a pointer to the whole struct as a pointer
    // to its parent instance, and the casts below rely on that.
    GAppLaunchContext parent;
    // Owned, allocated through GioLibrary's dup; null until launch sets one, freed in
    // LaunchContextFinalize.
    char* startupId;
};
struct LaunchContextClass {
    GAppLaunchContextClass parent;
};
// Saved at class init so the overridden finalize can still run the parent class's finalize.
GObjectClass* launchContextParentClass = nullptr;

void LaunchContextInit(GTypeInstance* instance, gpointer) {
    reinterpret_cast<LaunchContext*>(instance)->startupId = nullptr;
}

void LaunchContextFinalize(GObject* object) {
    // Frees the id, then chains up so the parent class releases what it holds.
    GioLibrary::Get()->free(reinterpret_cast<LaunchContext*>(object)->startupId);
    launchContextParentClass->finalize(object);
}

char* LaunchContextStartupId(GAppLaunchContext* context, GAppInfo*, GList*) {
    // The caller of this virtual takes ownership of the returned string, so a fresh copy is handed
    // out each time and the stored id stays valid.
    return GioLibrary::Get()->dup(reinterpret_cast<LaunchContext*>(context)->startupId);
}

void LaunchContextClassInit(gpointer type, gpointer) {
    launchContextParentClass =
        static_cast<GObjectClass*>(GioLibrary::Get()->typeClassPeekParent(type));
    static_cast<GObjectClass*>(type)->finalize = LaunchContextFinalize;
    static_cast<GAppLaunchContextClass*>(type)->get_startup_notify_id = LaunchContextStartupId;
}

GType LaunchContextType(const GioLibrary& gio) {
    // The function-local static registers the type once, on first use, with GAppLaunchContext as
    // parent; later calls return the same GType.
    static const GType type = gio.typeRegisterStaticSimple(
        gio.appLaunchContextGetType(), "BriskoLaunchContext", sizeof(LaunchContextClass),
        LaunchContextClassInit, sizeof(LaunchContext), LaunchContextInit, GTypeFlags{});
    return type;
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    // stat follows symlinks, so a link counts as what it points to.
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string BaseName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    // "/usr/bin/gedit" gives "gedit"; a path without a slash is returned whole.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

GAppInfo* AsAppInfo(GDesktopAppInfo* info) {
    return reinterpret_cast<GAppInfo*>(info);
}

// Takes ownership of a string GIO allocated: copies it, frees it, and turns null into an empty
// string.
std::string TakeString(char* text) {
    std::string result = text ? text : "";
    GioLibrary::Get()->free(text);
    return result;
}

// Runs in the child between fork and exec: only async-signal-safe calls.
void ChildSetup(gpointer) {
    ::setsid();
    // setsid above gives the child a session of its own; a blocked signal mask and an ignored
    // SIGPIPE would survive exec, so both are reset for the new program.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
}

// GIO calls this with the spawned child's pid; a launch that spawns no process leaves the caller's
// pid untouched.
void RememberPid(GDesktopAppInfo*, GPid pid, gpointer data) {
    *static_cast<pid_t*>(data) = pid;
}

}  // namespace

bool IsDesktopEntryName(const std::string& file) {
    // Compares the last eight characters ignoring case: "Foo.DESKTOP" matches, while ".desktop"
    // alone fails the length check because a name must precede the suffix.
    const std::size_t length = std::char_traits<char>::length(kSuffix);
    if (file.size() <= length)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = file[file.size() - length + i];
        if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != kSuffix[i])
            return false;
    }
    return true;
}

std::vector<std::string> ApplicationFolders() {
    std::string dataHome = Environment("XDG_DATA_HOME");
    if (dataHome.empty())
        dataHome = Environment("HOME") + "/.local/share";
    std::string dataDirs = Environment("XDG_DATA_DIRS");
    if (dataDirs.empty())
        dataDirs = "/usr/local/share:/usr/share";

    // The user's folder comes first, so Load, which takes the first folder holding the file,
    // prefers the user's copy of an entry.
    std::vector<std::string> candidates = {dataHome + "/applications"};
    std::size_t start = 0;
    // Looping while start <= size reads the last segment; empty segments from "a::b" or a trailing
    // colon are skipped by end > start.
    while (start <= dataDirs.size()) {
        std::size_t end = dataDirs.find(':', start);
        if (end == std::string::npos)
            end = dataDirs.size();
        if (end > start)
            candidates.push_back(dataDirs.substr(start, end - start) + "/applications");
        start = end + 1;
    }
    candidates.push_back("/var/lib/flatpak/exports/share/applications");
    candidates.push_back(dataHome + "/flatpak/exports/share/applications");
    candidates.push_back("/var/lib/snapd/desktop/applications");

    std::vector<std::string> folders;
    for (std::string folder : candidates) {
        // Normalises for comparison: "/usr/share//applications/" becomes
        // "/usr/share/applications".
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        while (folder.find("//") != std::string::npos)
            folder.replace(folder.find("//"), 2, "/");
        // Relative entries from XDG_DATA_DIRS and folders that do not exist are dropped.
        if (folder.front() != '/' || !IsDirectory(folder))
            continue;
        // A linear scan keeps each folder's first occurrence, so the order follows the candidate
        // list.
        bool known = false;
        for (const auto& f : folders)
            known = known || f == folder;
        if (!known)
            folders.push_back(folder);
    }
    return folders;
}

std::string NewStartupId() {
    // The atomic counter separates ids made in the same microsecond, also across threads; pid and
    // monotonic time separate runs.
    static std::atomic<unsigned> counter{0};
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return "brisko-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + "-" +
           std::to_string(now.tv_sec) + std::to_string(now.tv_nsec / 1000);
}

std::vector<std::string> StartupEnvironment(const StartupId& id) {
    // No id: no variables. A token "t" yields DESKTOP_STARTUP_ID=t and XDG_ACTIVATION_TOKEN=t.
    if (id.value.empty())
        return {};
    std::vector<std::string> entries = {"DESKTOP_STARTUP_ID=" + id.value};
    if (id.activationToken)
        entries.push_back("XDG_ACTIVATION_TOKEN=" + id.value);
    return entries;
}

std::optional<DesktopEntry> DesktopEntry::Load(const std::string& pathOrId) {
    if (!IsDesktopEntryName(pathOrId))
        return std::nullopt;
    std::string path;
    // A slash means a path, taken as is; otherwise the first folder with a regular file of that
    // name wins. An id found nowhere leaves path empty, which the check below rejects.
    if (pathOrId.find('/') != std::string::npos) {
        path = pathOrId;
    } else {
        for (const auto& folder : ApplicationFolders()) {
            if (IsRegularFile(folder + "/" + pathOrId)) {
                path = folder + "/" + pathOrId;
                break;
            }
        }
    }
    if (!IsRegularFile(path))
        return std::nullopt;

    const GioLibrary* gio = GioLibrary::Get();
    if (!gio)
        return std::nullopt;
    // GIO already refuses what is no application entry and a TryExec or Exec program that is
    // not installed.
    GDesktopAppInfo* info = gio->desktopAppInfoNewFromFilename(path.c_str());
    if (!info)
        return std::nullopt;
    DesktopEntry entry;
    // The shared pointer owns the reference before the remaining checks, so returning nothing
    // below still drops it.
    entry.info_.reset(info, gio->objectUnref);
    entry.path_ = path;
    if (gio->desktopAppInfoGetIsHidden(info))
        return std::nullopt;
    const char* exec = gio->appInfoGetCommandline(AsAppInfo(info));
    // An entry without a command line is kept only if it can be activated over D-Bus.
    if ((!exec || !*exec) && !gio->desktopAppInfoGetBoolean(info, "DBusActivatable"))
        return std::nullopt;
    return entry;
}

std::optional<DesktopEntry> DesktopEntry::DefaultForScheme(const std::string& scheme) {
    const GioLibrary* gio = GioLibrary::Get();
    if (!gio || scheme.empty())
        return std::nullopt;
    GAppInfo* info = gio->appInfoGetDefaultForUriScheme(scheme.c_str());
    if (!info)
        return std::nullopt;
    // On this platform GIO's applications are desktop entries; the file goes through the same
    // checks as any other entry.
    const char* file = gio->desktopAppInfoGetFilename(reinterpret_cast<GDesktopAppInfo*>(info));
    // The filename belongs to info, so it is copied before info is released.
    const std::string path = file ? file : "";
    gio->objectUnref(info);
    return path.empty() ? std::nullopt : Load(path);
}

// An entry exists only once GIO is loaded: the functions below may take it for granted.

std::string DesktopEntry::name() const {
    const char* name = GioLibrary::Get()->appInfoGetName(AsAppInfo(info_.get()));
    return name ? name : "";
}

std::string DesktopEntry::iconName() const {
    return TakeString(GioLibrary::Get()->desktopAppInfoGetString(info_.get(), "Icon"));
}

std::string DesktopEntry::binary() const {
    const char* program = GioLibrary::Get()->appInfoGetExecutable(AsAppInfo(info_.get()));
    return program ? BaseName(program) : std::string();
}

std::string DesktopEntry::startupWindowClass() const {
    const char* wmClass = GioLibrary::Get()->desktopAppInfoGetStartupWmClass(info_.get());
    return wmClass ? wmClass : "";
}

std::vector<std::string> DesktopEntry::windowClasses() const {
    if (std::string wmClass = startupWindowClass(); !wmClass.empty())
        return {wmClass};
    std::vector<std::string> classes;
    std::string id = BaseName(path_);
    // Every path_ passed Load's suffix check, so this cuts exactly ".desktop":
    // "org.example.App.desktop" gives "org.example.App".
    id.resize(id.size() - std::char_traits<char>::length(kSuffix));
    // The file id is the first fallback; an id such as "foo_bar" then adds "bar", while a trailing
    // underscore adds nothing.
    classes.push_back(id);
    // Snap names its entries "<snap>_<app>"; the window class is the application's name.
    if (const auto cut = id.rfind('_'); cut != std::string::npos && cut + 1 < id.size())
        classes.push_back(id.substr(cut + 1));
    const std::string flatpak =
        TakeString(GioLibrary::Get()->desktopAppInfoGetString(info_.get(), "X-Flatpak"));
    if (!flatpak.empty())
        classes.push_back(flatpak);
    // The program's base name comes last; it may repeat a name already in the list.
    if (std::string program = binary(); !program.empty())
        classes.push_back(program);
    return classes;
}

std::optional<StartedApplication> DesktopEntry::launch(const StartupId& startupId,
                                                       const std::vector<std::string>& uris) const {
    const GioLibrary& gio = *GioLibrary::Get();
    // GIO announces every launch on the session bus; holding the connection spares opening
    // it again for each key press.
    static GDBusConnection* const sessionBus = gio.busGetSync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    (void)sessionBus;

    // A fresh instance holding one reference, dropped after the launch call.
    auto* ours = static_cast<LaunchContext*>(gio.objectNew(LaunchContextType(gio), nullptr));
    if (!startupId.value.empty())
        ours->startupId = gio.dup(startupId.value.c_str());
    GAppLaunchContext* context = &ours->parent;
    // Each "NAME=value" entry is split at its first '=' into a variable for the child.
    for (const auto& entry : StartupEnvironment(startupId)) {
        const auto equals = entry.find('=');
        gio.appLaunchContextSetenv(context, entry.substr(0, equals).c_str(),
                                   entry.c_str() + equals + 1);
    }
    // GIO only reads the list: its nodes can live here.
    std::vector<GList> list(uris.size());
    for (std::size_t i = 0; i < uris.size(); ++i) {
        list[i].data = const_cast<char*>(uris[i].c_str());
        list[i].prev = i > 0 ? &list[i - 1] : nullptr;
        list[i].next = i + 1 < uris.size() ? &list[i + 1] : nullptr;
    }
    // Stays 0 unless RememberPid receives a spawned child's pid.
    pid_t pid = 0;
    GError* error = nullptr;
    // The child is not reaped, so its pid stays valid for the caller, who must wait for it.
    const auto flags =
        static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDIN_FROM_DEV_NULL |
                                 G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL);
    const gboolean ok = gio.desktopAppInfoLaunchUrisAsManager(
        info_.get(), list.empty() ? nullptr : list.data(), context, flags, ChildSetup, nullptr,
        RememberPid, &pid, &error);
    // The context is released on both outcomes; the error's details are discarded and only ok
    // decides the result.
    gio.objectUnref(context);
    if (error)
        gio.errorFree(error);
    if (!ok)
        return std::nullopt;
    return StartedApplication{pid, startupId.value, windowClasses()};
}

}  // namespace brisko::desktop
