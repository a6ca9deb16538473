'''The GlobalShortcuts portal in its version 2, as newer xdg-desktop-portal frontends offer it,
for Brisko's tests.

Debian 12's frontend (1.16) serves version 1 only. This stand-in forwards CreateSession,
BindShortcuts and ListShortcuts to the desktop's backend (the mock in portal_backend_mock.py)
and answers through Request objects as the frontend does; it says version 2 and hands
ConfigureShortcuts to the backend, which records it. Usage: python3 shortcuts_v2_frontend.py
(on DBUS_SESSION_BUS_ADDRESS).
'''

import dbus
import dbus.service

from stand_in_frontend import BACKEND, PATH, StandIn, caller_path, run

IFACE = 'org.freedesktop.portal.GlobalShortcuts'
IMPL = 'org.freedesktop.impl.portal.GlobalShortcuts'


class Frontend(StandIn):
    def __init__(self, bus):
        super().__init__(bus)
        self.impl = dbus.Interface(bus.get_object(BACKEND, PATH), IMPL)

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature='ss', out_signature='v')
    def Get(self, interface, name):
        if interface == IFACE and name == 'version':
            return dbus.UInt32(2)
        raise dbus.exceptions.DBusException('no such property',
                                            name='org.freedesktop.DBus.Error.UnknownProperty')

    @dbus.service.method(IFACE, in_signature='a{sv}', out_signature='o', sender_keyword='sender')
    def CreateSession(self, options, sender):
        request = caller_path('request', sender, options['handle_token'])
        session = caller_path('session', sender, options['session_handle_token'])
        code, _ = self.impl.CreateSession(request, session, '', options)
        return self.respond(request, (code, {'session_handle': session}))

    @dbus.service.method(IFACE, in_signature='oa(sa{sv})sa{sv}', out_signature='o',
                         sender_keyword='sender')
    def BindShortcuts(self, session, shortcuts, parent, options, sender):
        request = caller_path('request', sender, options['handle_token'])
        return self.respond(request,
                            self.impl.BindShortcuts(request, session, shortcuts, parent, {}))

    @dbus.service.method(IFACE, in_signature='oa{sv}', out_signature='o', sender_keyword='sender')
    def ListShortcuts(self, session, options, sender):
        request = caller_path('request', sender, options['handle_token'])
        return self.respond(request, self.impl.ListShortcuts(request, session))

    @dbus.service.method(IFACE, in_signature='osa{sv}', out_signature='')
    def ConfigureShortcuts(self, session, parent, options):
        self.impl.ConfigureShortcuts(session, parent, options)


if __name__ == '__main__':
    run(Frontend)
