#!/usr/bin/python3
"""Keys on a headless Plasma through its portals, for the desktop tests.

  kde_keys.py press KEYCODE...   each evdev key code pressed and released through a
                                 RemoteDesktop portal session (as a keyboard would);
                                 "29+30" holds the first codes while the last is pressed
  kde_keys.py bind KEY LOG       the user's own global shortcut KEY (through the
                                 GlobalShortcuts portal, session "userkeys"): every press appends
                                 a line to LOG; "ready" once bound; runs until ended
"""
import sys

import dbus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
portal = bus.get_object('org.freedesktop.portal.Desktop', '/org/freedesktop/portal/desktop')
loop = GLib.MainLoop()
sender = bus.get_unique_name()[1:].replace('.', '_')
counter = [0]


def request(method, interface, *args):
    """Calls a portal method and waits for its Response; returns the results."""
    counter[0] += 1
    token = 'keys%d' % counter[0]
    path = '/org/freedesktop/portal/desktop/request/%s/%s' % (sender, token)
    answer = {}

    def done(code, results):
        answer['code'], answer['results'] = code, results
        loop.quit()
    match = bus.add_signal_receiver(done, 'Response', 'org.freedesktop.portal.Request', None, path)
    options = dict(args[-1])
    options['handle_token'] = token
    getattr(dbus.Interface(portal, interface), method)(*(list(args[:-1]) + [options]))
    GLib.timeout_add_seconds(30, loop.quit)
    loop.run()
    match.remove()
    if answer.get('code') != 0:
        sys.exit('%s failed: %s' % (method, answer))
    return answer['results']


def press(codes):
    remote = 'org.freedesktop.portal.RemoteDesktop'
    session = request('CreateSession', remote, {'session_handle_token': 'keys'})['session_handle']
    request('SelectDevices', remote, session, {'types': dbus.UInt32(1)})
    request('Start', remote, session, '', {})
    keyboard = dbus.Interface(portal, remote)
    for chord in codes:
        # "29+30": the first keys held while the last is pressed (Ctrl+A)
        keys = [int(code) for code in chord.split('+')]
        for code in keys:
            keyboard.NotifyKeyboardKeycode(session, {}, code, dbus.UInt32(1))
        for code in reversed(keys):
            keyboard.NotifyKeyboardKeycode(session, {}, code, dbus.UInt32(0))
    # The answer to a last call means that the keys went out before the session closes.
    bus.get_object('org.freedesktop.portal.Desktop', session).Close(
        dbus_interface='org.freedesktop.portal.Session')


def bind(key, log):
    shortcuts = dbus.Array([dbus.Struct((key, {'description': 'User ' + key,
                                               'preferred_trigger': key}), signature='sa{sv}')],
                           signature='(sa{sv})')
    session = request('CreateSession', 'org.freedesktop.portal.GlobalShortcuts',
                      {'session_handle_token': 'userkeys', 'shortcuts': shortcuts})
    handle = session['session_handle']

    def activated(session_handle, shortcut, timestamp, options):
        if session_handle == handle and shortcut == key:
            with open(log, 'a') as out:
                out.write(key + '\n')
    bus.add_signal_receiver(activated, 'Activated', 'org.freedesktop.portal.GlobalShortcuts')
    with open(log, 'a') as out:
        out.write('ready\n')
    GLib.MainLoop().run()


if __name__ == '__main__':
    if sys.argv[1] == 'press':
        press(sys.argv[2:])
    else:
        bind(sys.argv[2], sys.argv[3])
