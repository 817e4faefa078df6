"""The AT-SPI side of scripts/a11y-walk: what a screen reader finds in the player, and what its actions do."""
import sys
import time

import pyatspi

DEADLINE = time.monotonic() + 60


def fail(message):
    print("[a11y-walk] FAILED: " + message, file=sys.stderr)
    sys.exit(1)


def app():
    while time.monotonic() < DEADLINE:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            a = desktop.getChildAtIndex(i)
            if a is not None and "brisalune" in (a.name or "").lower():
                return a
        time.sleep(0.2)
    fail("the program never joined the accessibility bus")


def find(root, name, role):
    """The first node, in reading order, with this name (or name prefix ending in '*') and role."""
    stack = [root]
    while stack:
        n = stack.pop()
        if n is None:
            continue
        nm = n.name or ""
        hit = nm.startswith(name[:-1]) if name.endswith("*") else nm == name
        if hit and n.getRole() == role:
            return n
        stack.extend(reversed([n.getChildAtIndex(i) for i in range(n.childCount)]))
    return None


def wait_for(root, name, role, what):
    while time.monotonic() < DEADLINE:
        n = find(root, name, role)
        if n is not None:
            return n
        time.sleep(0.1)
    fail("no %s %r on the bus" % (what, name))


def action(node, name):
    a = node.queryAction()
    names = [a.getName(i) for i in range(a.nActions)]
    if name not in names:
        fail("%r has no %r action (it has %s)" % (node.name, name, names))
    a.doAction(names.index(name))


def main():
    a = app()
    pause = wait_for(a, "Pause", pyatspi.ROLE_PUSH_BUTTON, "button")
    print("[a11y-walk] found the button \"Pause\" while the clip plays")
    action(pause, "click")
    wait_for(a, "Play", pyatspi.ROLE_PUSH_BUTTON, "button")
    print("[a11y-walk] \"Pause\" through its action: the button now reads \"Play\"")
    seek = wait_for(a, "Seek", pyatspi.ROLE_SLIDER, "slider")
    value = seek.queryValue()
    text = value.text if hasattr(value, "text") else ""
    print("[a11y-walk] the scrub bar reads %r (%.1f s of %.1f s)" % (text, value.currentValue, value.maximumValue))
    if " of 0:20" not in text:
        fail("the scrub bar reads %r" % text)
    volume = wait_for(a, "Volume", pyatspi.ROLE_SLIDER, "slider")
    before = volume.queryValue().currentValue
    action(volume, "increment")
    while time.monotonic() < DEADLINE:
        after = volume.queryValue().currentValue
        if after != before:
            break
        time.sleep(0.1)
    step = volume.queryValue().minimumIncrement
    print("[a11y-walk] volume %.1f -> %.1f of 100 through one increase (a step is %.1f)" % (before, after, step))
    if after == before or (before + step <= 100 and abs(after - before - step) > 0.6):
        fail("one increase moved the volume from %.1f to %.1f" % (before, after))
    print("[a11y-walk] 3 passed, 0 failed")


main()
