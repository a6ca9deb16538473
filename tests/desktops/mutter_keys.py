#!/usr/bin/python3
"""Real key presses into gnome-shell through org.gnome.Mutter.RemoteDesktop.

Every call goes over the one connection that created the session (Mutter ends the session
with it). Reads keysyms, one per line ("0xffc2"), from standard input and presses and releases
each; prints "ready" once the session types, then "sent" after each key.
"""
import sys
import time

import dbus

SERVICE = "org.gnome.Mutter.RemoteDesktop"
SHIFT = 0xFFE1

bus = dbus.SessionBus()
desktop = dbus.Interface(bus.get_object(SERVICE, "/org/gnome/Mutter/RemoteDesktop"), SERVICE)
session = dbus.Interface(bus.get_object(SERVICE, desktop.CreateSession()),
                         SERVICE + ".Session")
session.Start()
# The first key of a new session is lost while its virtual keyboard appears.
session.NotifyKeyboardKeysym(dbus.UInt32(SHIFT), True)
session.NotifyKeyboardKeysym(dbus.UInt32(SHIFT), False)
time.sleep(0.15)
print("ready", flush=True)
for line in sys.stdin:
    keysym = dbus.UInt32(int(line.strip(), 0))
    session.NotifyKeyboardKeysym(keysym, True)
    session.NotifyKeyboardKeysym(keysym, False)
    print("sent", flush=True)
session.Stop()
