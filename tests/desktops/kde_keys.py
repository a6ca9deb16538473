#!/usr/bin/python3
"""Keys on a headless Plasma through its portals, for the desktop tests.

  kde_keys.py press KEYCODE...   each evdev key code pressed and released through a
                                 RemoteDesktop portal session (as a keyboard would);
                                 "29+30" holds the first codes while the last is pressed
  kde_keys.py bind KEY LOG       the user's own global shortcut KEY (through the
                                 GlobalShortcuts portal, session "userkeys"): every press appends
                                 a line to LOG; "ready" once bound; runs until ended
  kde_keys.py serve KEY CODE IN OUT
                                 for a bench: KEY (evdev CODE) bound as in bind, then every
                                 key code read from the FIFO IN pressed and released; to the
                                 FIFO OUT "ready", then per key the moment (CLOCK_MONOTONIC, ns)
                                 it was handed to the portal, for CODE also the moment its
                                 Activated came (-1 after 2 s)
"""
import sys
import time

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


def keyboard():
    """A RemoteDesktop session's keyboard: a function of an evdev key code and its state."""
    remote = 'org.freedesktop.portal.RemoteDesktop'
    session = request('CreateSession', remote, {'session_handle_token': 'keys'})['session_handle']
    request('SelectDevices', remote, session, {'types': dbus.UInt32(1)})
    request('Start', remote, session, '', {})
    notify = dbus.Interface(portal, remote).NotifyKeyboardKeycode
    return session, lambda code, state: notify(session, {}, code, dbus.UInt32(state))


def press(codes):
    session, key = keyboard()
    for chord in codes:
        # "29+30": the first keys held while the last is pressed (Ctrl+A)
        keys = [int(code) for code in chord.split('+')]
        for code in keys:
            key(code, 1)
        for code in reversed(keys):
            key(code, 0)
    # The answer to a last call means that the keys went out before the session closes.
    bus.get_object('org.freedesktop.portal.Desktop', session).Close(
        dbus_interface='org.freedesktop.portal.Session')


def bind(key, activated):
    """The user's own shortcut KEY; activated() is called on every press."""
    shortcuts = dbus.Array([dbus.Struct((key, {'description': 'User ' + key,
                                               'preferred_trigger': key}), signature='sa{sv}')],
                           signature='(sa{sv})')
    session = request('CreateSession', 'org.freedesktop.portal.GlobalShortcuts',
                      {'session_handle_token': 'userkeys', 'shortcuts': shortcuts})
    handle = session['session_handle']

    def received(session_handle, shortcut, timestamp, options):
        if session_handle == handle and shortcut == key:
            activated()
    bus.add_signal_receiver(received, 'Activated', 'org.freedesktop.portal.GlobalShortcuts')


def log_presses(key, log):
    def append(line):
        with open(log, 'a') as out:
            out.write(line + '\n')
    bind(key, lambda: append(key))
    append('ready')
    GLib.MainLoop().run()


def serve(key, own_code, commands, answers):
    came = []
    bind(key, lambda: came.append(time.monotonic_ns()))
    _, press_key = keyboard()
    out = open(answers, 'w', buffering=1)
    out.write('ready\n')
    context = GLib.MainContext.default()
    for line in open(commands):
        code = int(line)
        came.clear()
        pressed = time.monotonic_ns()
        press_key(code, 1)
        press_key(code, 0)
        if code != int(own_code):
            out.write('%d\n' % pressed)
            continue
        deadline = time.monotonic() + 2
        while not came and time.monotonic() < deadline:
            context.iteration(False) or time.sleep(0.0002)
        out.write('%d %d\n' % (pressed, came[0] if came else -1))


if __name__ == '__main__':
    if sys.argv[1] == 'press':
        press(sys.argv[2:])
    elif sys.argv[1] == 'serve':
        serve(*sys.argv[2:6])
    else:
        log_presses(sys.argv[2], sys.argv[3])
