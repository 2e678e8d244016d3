#!/usr/bin/python3
# A GTK 3 entry dialog like the ones desktop scripts show ("Enter your name:", an entry, Cancel and
# OK), in a process of its own. It prints "ready <pid>" once shown, "pressed <label>" for each
# button press (the dialog stays open) and answers the command "text" with "text <entry's text>".
import os
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402


def say(line):
    print(line, flush=True)


def main():
    window = Gtk.Window(title="Your name")
    window.set_default_size(360, 120)
    box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL, spacing=6, margin=12)
    box.add(Gtk.Label(label="Enter your name:", xalign=0))
    entry = Gtk.Entry()
    entry.get_accessible().set_name("your name")
    box.add(entry)
    buttons = Gtk.Box(spacing=6, halign=Gtk.Align.END)
    for label in ("Cancel", "OK"):
        button = Gtk.Button(label=label)
        button.connect("clicked", lambda _, label=label: say("pressed " + label))
        buttons.add(button)
    box.add(buttons)
    window.add(box)
    window.connect("destroy", Gtk.main_quit)

    def command(source, _condition):
        line = source.readline()
        if not line:
            Gtk.main_quit()
            return False
        if line.strip() == "text":
            say("text " + entry.get_text())
        return True

    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, command)
    window.connect("map-event", lambda *_: say("ready %d" % os.getpid()))
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
