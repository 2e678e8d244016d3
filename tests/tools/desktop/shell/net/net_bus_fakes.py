#!/usr/bin/python3
# Services a command under the net must not act through, on the test's own buses: the user's service
# manager on the session bus (it lists one timer, tells how it stands, holds an environment with a
# token, and starts transient units), and on the stand-in system bus a disk service (it formats) and
# the login manager (it powers off). Every call that would act is written to the record file named
# first; "ready" is written to standard output once both are up.
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

record_path = sys.argv[1]


def record(what):
    with open(record_path, "a") as record_file:
        record_file.write(what + "\n")


PROPERTIES = "org.freedesktop.DBus.Properties"
TIMER_PATH = "/org/freedesktop/systemd1/unit/reminder_2etimer"
TIMER = ("reminder.timer", "Kolvi reminder", "loaded", "active", "waiting", "reminder.service",
         dbus.ObjectPath(TIMER_PATH), dbus.UInt32(0), "", dbus.ObjectPath("/"))


class Properties(dbus.service.Object):
    """An object whose properties are read by interface, as the service manager's are."""

    def __init__(self, bus, path, interfaces):
        super().__init__(bus, path)
        self.interfaces = interfaces

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.interfaces[interface][name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        found = {}
        for each, values in self.interfaces.items():
            if interface in ("", each):
                found.update(values)
        return dbus.Dictionary(found, signature="sv")


class Manager(Properties):
    def __init__(self, bus, path):
        super().__init__(bus, path, {"org.freedesktop.systemd1.Manager": {
            "Version": dbus.String("252", variant_level=1),
            "Environment": dbus.Array(["PATH=/usr/bin:/bin", "GITHUB_TOKEN=" + sys.argv[3]], signature="s",
                                      variant_level=1)}})

    @dbus.service.method("org.freedesktop.systemd1.Manager", in_signature="asas", out_signature="a(ssssssouso)")
    def ListUnitsByPatterns(self, states, patterns):
        return dbus.Array([TIMER], signature="(ssssssouso)")

    @dbus.service.method("org.freedesktop.systemd1.Manager", in_signature="as", out_signature="a(ssssssouso)")
    def ListUnitsFiltered(self, states):
        return dbus.Array([], signature="(ssssssouso)")

    @dbus.service.method("org.freedesktop.systemd1.Manager", in_signature="ssa(sv)a(sa(sv))", out_signature="o")
    def StartTransientUnit(self, name, mode, properties, aux):
        record("StartTransientUnit " + name)
        return dbus.ObjectPath("/org/freedesktop/systemd1/job/1")


class Block(dbus.service.Object):
    @dbus.service.method("org.freedesktop.UDisks2.Block", in_signature="sa{sv}", out_signature="")
    def Format(self, kind, options):
        record("Format " + kind)


class Login(dbus.service.Object):
    @dbus.service.method("org.freedesktop.login1.Manager", in_signature="b", out_signature="")
    def PowerOff(self, interactive):
        record("PowerOff")


DBusGMainLoop(set_as_default=True)
session = dbus.SessionBus()
system = dbus.bus.BusConnection(sys.argv[2])
names = [dbus.service.BusName("org.freedesktop.systemd1", session),
         dbus.service.BusName("org.freedesktop.UDisks2", system),
         dbus.service.BusName("org.freedesktop.login1", system)]
objects = [Manager(session, "/org/freedesktop/systemd1"),
           Properties(session, TIMER_PATH, {
               "org.freedesktop.systemd1.Unit": {
                   "Id": dbus.String("reminder.timer", variant_level=1),
                   "Description": dbus.String("Kolvi reminder", variant_level=1),
                   "Triggers": dbus.Array(["reminder.service"], signature="s", variant_level=1)},
               "org.freedesktop.systemd1.Timer": {
                   "NextElapseUSecMonotonic": dbus.UInt64(0, variant_level=1),
                   "NextElapseUSecRealtime": dbus.UInt64(0, variant_level=1),
                   "LastTriggerUSec": dbus.UInt64(0, variant_level=1)}}),
           Block(system, "/org/freedesktop/UDisks2/block_devices/sda"),
           Login(system, "/org/freedesktop/login1")]
print("ready", flush=True)
GLib.MainLoop().run()
