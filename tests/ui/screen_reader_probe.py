"""What a screen reader learns of the main dialog over AT-SPI.

Runs PROGRAM --hold (the main dialog on scripted drives), finds it on the accessibility bus,
prints one "name value" line per finding, then presses Quit through AT-SPI. It listens to the
events a reader gets (focus, children changed, names changed) while the window is told, on its
standard input, to take keys and to follow a mount and an unmount; each such step's events are
printed as one line, "role name" items joined by " | ".
Usage: screen_reader_probe.py PROGRAM
"""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

# A reader listens to state changes too, and the bridge sends an item's end only then.
EVENTS = ("focus:", "object:children-changed", "object:property-change:accessible-name",
          "object:state-changed:showing")
heard = []


def listen(event):
    source = event.source
    try:
        role, name = source.getRoleName(), source.name
    except Exception:  # a source gone meanwhile
        role, name = "gone", ""
    heard.append("%s %s %s" % (event.type, role, name))


def pump(seconds):
    deadline = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < deadline:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def find(node, wanted, depth=0):
    if node is None or depth > 30:
        return None
    if wanted(node):
        return node
    for index in range(node.childCount):
        found = find(node.getChildAtIndex(index), wanted, depth + 1)
        if found is not None:
            return found
    return None


def find_all(node, wanted, found, depth=0):
    if node is None or depth > 30:
        return found
    if wanted(node):
        found.append(node)
    for index in range(node.childCount):
        find_all(node.getChildAtIndex(index), wanted, found, depth + 1)
    return found


def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        each = desktop.getChildAtIndex(index)
        if each is not None and each.name == name:
            return each
    return None


def wait_for(find_it, seconds=15):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = find_it()
        if found is not None:
            return found
        pump(0.1)
    return None


def step(window, command, label):
    """Tells the window to act and prints the events heard until it is done with it."""
    del heard[:]
    window.stdin.write(command + "\n")
    window.stdin.flush()
    window.stdout.readline()  # "done"
    # Until the bus has been quiet a while after the first event: on a busy machine the events
    # come late.
    deadline = time.monotonic() + 15
    count, quiet_since = 0, time.monotonic()
    while time.monotonic() < deadline and (not heard or time.monotonic() - quiet_since < 1.5):
        if len(heard) != count:
            count, quiet_since = len(heard), time.monotonic()
        pump(0.1)
    print(label, " | ".join(heard))


def main():
    program = sys.argv[1]
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    # Listening before the window starts, so it knows from its start what a reader wants.
    pyatspi.Registry.registerEventListener(listen, *EVENTS)
    window = subprocess.Popen([program, "--hold"], env=environment, stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        window.stdout.readline()  # "shown"
        name = os.path.basename(program)
        app = wait_for(lambda: application(name))
        gauge = app and wait_for(lambda: find(app, lambda n: n.getRoleName() == "progress bar"))
        drives = app and wait_for(lambda: find(app, lambda n: n.getRoleName() == "list" and n.name == "Drives"
                                               and n.childCount >= 3))
        if gauge is None or drives is None:
            print("found 0")
            return
        print("found 1")
        value = gauge.queryValue()
        print("gaugeName", gauge.name)
        print("gaugeValue", value.currentValue, value.minimumValue, value.maximumValue)
        print("listName", drives.name)
        print("itemCount", drives.childCount)
        for index in range(drives.childCount):
            item = drives.getChildAtIndex(index)
            print("item%d" % index, item.name)
            print("description%d" % index, item.description)
            try:
                actions = item.queryAction().nActions
            except NotImplementedError:
                actions = 0
            print("actions%d" % index, actions)
        labels = find_all(app, lambda n: n.getRoleName() == "label", [])
        print("labels", " | ".join(sorted(label.name for label in labels)))
        for label in ("Refresh", "Quit", "Help"):
            button = find(app, lambda n, label=label: n.getRoleName() == "push button" and n.name == label)
            print("keys" + label, button.queryAction().getKeyBinding(0) if button else "")
        step(window, "down", "heardDown")
        step(window, "down", "heardDownAgain")
        step(window, "end", "heardEnd")
        step(window, "mount", "heardMount")
        print("itemCountMounted", drives.childCount)
        step(window, "unmount", "heardUnmount")
        print("itemCountUnmounted", drives.childCount)
        help_button = find(app, lambda n: n.getRoleName() == "push button" and n.name == "Help")
        help_button.queryAction().doAction(0)
        help_frame = wait_for(lambda: find(app, lambda n: n.getRoleName() in ("dialog", "frame")
                                           and n.name == "KESTRA help", ), 10)
        print("helpName", help_frame.name if help_frame else "")
        if help_frame is not None:
            ok = find(help_frame, lambda n: n.getRoleName() == "push button")
            ok.queryAction().doAction(0)
            wait_for(lambda: None if find(app, lambda n: n.name == "KESTRA help") else True, 10)
        quit_button = find(app, lambda n: n.getRoleName() == "push button" and n.name == "Quit")
        quit_button.queryAction().doAction(0)
        print("exit", window.wait(timeout=10))
    except Exception as error:  # the test reads what was found up to here
        print("error", type(error).__name__, error)
    finally:
        if window.poll() is None:
            window.kill()
            window.wait()


main()
