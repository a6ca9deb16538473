/*
 * Loads libgio at run time and resolves the GSettings, GObject and GLib functions into one static
 * table, which is handed out only when every function was found.
 */
#include "GSettingsLibrary.h"

#include <dlfcn.h>

namespace brisko::gnome {

namespace {

// Casts dlsym's result to the member's pointer type; returns false when the symbol is absent.
template <typename Function>
bool Resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

const GSettingsLibrary* Load() {
    // Never closed: GIO keeps threads and registered types for the rest of the process.
    void* library = ::dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    // One table for the whole process, filled by Load, which Get calls only once.
    static GSettingsLibrary gio{};
    // dlsym on GIO's handle also finds what GObject and GLib, its dependencies, define.
    const bool complete =
        Resolve(library, "g_settings_schema_source_get_default", gio.schemaSourceGetDefault) &&
        Resolve(library, "g_settings_schema_source_lookup", gio.schemaSourceLookup) &&
        Resolve(library, "g_settings_schema_has_key", gio.schemaHasKey) &&
        Resolve(library, "g_settings_schema_unref", gio.schemaUnref) &&
        Resolve(library, "g_settings_new_full", gio.settingsNewFull) &&
        Resolve(library, "g_settings_get_string", gio.getString) &&
        Resolve(library, "g_settings_set_string", gio.setString) &&
        Resolve(library, "g_settings_get_strv", gio.getStrv) &&
        Resolve(library, "g_settings_set_strv", gio.setStrv) &&
        Resolve(library, "g_settings_reset", gio.reset) &&
        Resolve(library, "g_settings_sync", gio.sync) &&
        Resolve(library, "g_signal_connect_data", gio.signalConnectData) &&
        Resolve(library, "g_signal_handler_disconnect", gio.signalHandlerDisconnect) &&
        Resolve(library, "g_object_unref", gio.objectUnref) &&
        Resolve(library, "g_free", gio.free) && Resolve(library, "g_strfreev", gio.strfreev);
    return complete ? &gio : nullptr;
}

}  // namespace

const GSettingsLibrary* GSettingsLibrary::Get() {
    // A function-local static, so Load runs once and thread-safely. A failure is cached as well,
    // so loading is never retried.
    static const GSettingsLibrary* const gio = Load();
    return gio;
}

}  // namespace brisko::gnome
