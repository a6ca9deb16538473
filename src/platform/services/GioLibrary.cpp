/*
 * Loads libgio at run time and fills a GioLibrary with pointers to the GIO functions that desktop
 * entries need. Get runs Load only once, through a function-local static, and hands every caller
 * the same table. It hands out nullptr instead when the library or any one function could not be
 * found, and that result is kept: the load is not tried again.
 */
#include "GioLibrary.h"

#include <dlfcn.h>

namespace brisko::desktop {

namespace {

// Looks a symbol up by name and stores it, cast to the field's own pointer type, so each line of
// Load stays one call; false when dlsym finds nothing.
template <typename Function>
bool Resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

const GioLibrary* Load() {
    // Never closed: GIO registers types and threads that must outlive any unload.
    void* library = ::dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    // Filled only once, since Load runs only from the static initializer in Get; it lives for the
    // whole program, so the returned pointer never dangles.
    static GioLibrary gio{};
    // The && chain stops at the first missing function and leaves the later fields null, which is
    // why the whole table is withheld rather than returned in part.
    const bool complete =
        Resolve(library, "g_free", gio.free) && Resolve(library, "g_strdup", gio.dup) &&
        Resolve(library, "g_error_free", gio.errorFree) &&
        Resolve(library, "g_object_new", gio.objectNew) &&
        Resolve(library, "g_object_unref", gio.objectUnref) &&
        Resolve(library, "g_type_register_static_simple", gio.typeRegisterStaticSimple) &&
        Resolve(library, "g_type_class_peek_parent", gio.typeClassPeekParent) &&
        Resolve(library, "g_bus_get_sync", gio.busGetSync) &&
        Resolve(library, "g_app_info_get_commandline", gio.appInfoGetCommandline) &&
        Resolve(library, "g_app_info_get_name", gio.appInfoGetName) &&
        Resolve(library, "g_app_info_get_executable", gio.appInfoGetExecutable) &&
        Resolve(library, "g_app_launch_context_get_type", gio.appLaunchContextGetType) &&
        Resolve(library, "g_app_launch_context_setenv", gio.appLaunchContextSetenv) &&
        Resolve(library, "g_desktop_app_info_new_from_filename",
                gio.desktopAppInfoNewFromFilename) &&
        Resolve(library, "g_desktop_app_info_get_is_hidden", gio.desktopAppInfoGetIsHidden) &&
        Resolve(library, "g_desktop_app_info_get_boolean", gio.desktopAppInfoGetBoolean) &&
        Resolve(library, "g_desktop_app_info_get_string", gio.desktopAppInfoGetString) &&
        Resolve(library, "g_desktop_app_info_get_startup_wm_class",
                gio.desktopAppInfoGetStartupWmClass) &&
        Resolve(library, "g_desktop_app_info_launch_uris_as_manager",
                gio.desktopAppInfoLaunchUrisAsManager) &&
        Resolve(library, "g_app_info_get_default_for_uri_scheme",
                gio.appInfoGetDefaultForUriScheme) &&
        Resolve(library, "g_desktop_app_info_get_filename", gio.desktopAppInfoGetFilename);
    return complete ? &gio : nullptr;
}

}  // namespace

const GioLibrary* GioLibrary::Get() {
    static const GioLibrary* const gio = Load();
    return gio;
}

}  // namespace brisko::desktop
