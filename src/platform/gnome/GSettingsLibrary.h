#pragma once

// GIO first: its headers use names that Qt's keywords would replace.
#include <gio/gio.h>

namespace brisko::gnome {

/// The GSettings functions that GNOME's key bindings need. Like the desktop entries' GIO
/// functions, they are loaded at run time, and only in a GNOME session that uses them.
struct GSettingsLibrary {
    decltype(&::g_settings_schema_source_get_default) schemaSourceGetDefault;
    decltype(&::g_settings_schema_source_lookup) schemaSourceLookup;
    decltype(&::g_settings_schema_has_key) schemaHasKey;
    decltype(&::g_settings_schema_unref) schemaUnref;
    decltype(&::g_settings_new_full) settingsNewFull;
    decltype(&::g_settings_get_string) getString;
    decltype(&::g_settings_set_string) setString;
    decltype(&::g_settings_get_strv) getStrv;
    decltype(&::g_settings_set_strv) setStrv;
    decltype(&::g_settings_reset) reset;
    decltype(&::g_settings_sync) sync;
    decltype(&::g_signal_connect_data) signalConnectData;
    decltype(&::g_signal_handler_disconnect) signalHandlerDisconnect;
    decltype(&::g_object_unref) objectUnref;
    decltype(&::g_free) free;
    decltype(&::g_strfreev) strfreev;

    /// The library, loaded once; nullptr when libgio or one of these functions is missing.
    static const GSettingsLibrary* Get();
};

}  // namespace brisko::gnome
