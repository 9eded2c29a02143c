"""What a screen reader learns of the main dialog over AT-SPI.

Runs PROGRAM --hold (the main dialog on scripted drives), finds it on the accessibility bus,
prints one "name value" line per finding, then presses Quit through AT-SPI.
Usage: screen_reader_probe.py PROGRAM
"""
import os
import subprocess
import sys
import time

import pyatspi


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
        time.sleep(0.1)
    return None


def main():
    program = sys.argv[1]
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    window = subprocess.Popen([program, "--hold"], env=environment, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True)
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
        for index in range(drives.childCount):
            item = drives.getChildAtIndex(index)
            print("item%d" % index, item.name)
            print("description%d" % index, item.description)
        for label in ("Refresh", "Quit", "Help"):
            button = find(app, lambda n, label=label: n.getRoleName() == "push button" and n.name == label)
            print("keys" + label, button.queryAction().getKeyBinding(0) if button else "")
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
