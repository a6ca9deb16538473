'''What the tests' stand-ins for newer xdg-desktop-portal frontends share: the Request objects
through which a portal call answers, and running one on the session bus.'''

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = 'org.freedesktop.portal.Desktop'
PATH = '/org/freedesktop/portal/desktop'
BACKEND = 'org.freedesktop.impl.portal.desktop.briskotest'


def caller_path(kind, sender, token):
    '''The request or session object of a caller's token, as the frontend names them.'''
    return '%s/%s/%s/%s' % (PATH, kind, sender[1:].replace('.', '_'), token)


class StandIn(dbus.service.Object):
    '''A frontend object on PATH that answers calls through Request objects.'''

    def __init__(self, bus):
        super().__init__(bus, PATH)
        self.bus = bus

    def respond(self, request, answer):
        '''Sends (code, results) as the request's Response once the call has returned.'''
        def emit():
            code, results = answer
            message = dbus.lowlevel.SignalMessage(request, 'org.freedesktop.portal.Request',
                                                  'Response')
            message.append(dbus.UInt32(code), dbus.Dictionary(results, signature='sv'),
                           signature='ua{sv}')
            self.bus.send_message(message)
            return False
        GLib.idle_add(emit)
        return dbus.ObjectPath(request)


def run(make_frontend):
    '''Serves the frontend that make_frontend(bus) builds under the portal's name.'''
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    frontend = make_frontend(bus)
    name = dbus.service.BusName(NAME, bus)
    GLib.MainLoop().run()
    del frontend, name
