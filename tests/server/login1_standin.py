#!/usr/bin/python3
"""A stand-in for logind's manager on a private bus: it owns org.freedesktop.login1 and records
every Inhibit call as a line "INHIBIT <what>|<who>|<why>|<mode>" on standard output, answering
with one end of a pipe as the lock. Prints "READY" once the name is owned.

usage: login1_standin.py <bus address>"""
import os
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib


class Manager(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/login1")
        self.locks = []

    @dbus.service.method("org.freedesktop.login1.Manager", in_signature="ssss", out_signature="h")
    def Inhibit(self, what, who, why, mode):
        print("INHIBIT %s|%s|%s|%s" % (what, who, why, mode), flush=True)
        read_end, write_end = os.pipe()
        self.locks.append(read_end)
        return dbus.types.UnixFd(write_end)


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(sys.argv[1])
    name = dbus.service.BusName("org.freedesktop.login1", bus)
    manager = Manager(bus)
    print("READY", flush=True)
    loop = GLib.MainLoop()
    GLib.io_add_watch(sys.stdin, GLib.IO_HUP | GLib.IO_IN, lambda *_: loop.quit() or False)
    loop.run()
    del name, manager


if __name__ == "__main__":
    main()
