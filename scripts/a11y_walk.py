"""The AT-SPI side of scripts/a11y-walk: what a screen reader finds in the demo, and what its actions do.

  a11y_walk.py EMAIL PASSWORD   walks: sign-in, the shell and home, focus by Tab, the search dialog,
                                a title page's watched toggle, and the player's play, scrub and volume
  a11y_walk.py --dump           prints the program's tree once (role, name, value, states)
"""
import subprocess
import sys
import time

import pyatspi
from gi.repository import Atspi, GLib

DEADLINE = time.monotonic() + 240
passed = []


APP = []


def fail(message):
    print("[a11y-walk] FAILED: " + message, file=sys.stderr)
    if APP:
        print("[a11y-walk] what the bus showed then:", file=sys.stderr)
        dump(APP[0], sys.stderr)
    print("[a11y-walk] %d passed before it" % len(passed), file=sys.stderr)
    sys.exit(1)


def ok(message):
    passed.append(message)
    print("[a11y-walk] " + message)


def app():
    while time.monotonic() < DEADLINE:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            a = desktop.getChildAtIndex(i)
            if a is not None and "brisalune" in (a.name or "").lower():
                return a
        time.sleep(0.2)
    fail("the program never joined the accessibility bus")


def children(n):
    try:
        return [n.getChildAtIndex(i) for i in range(n.childCount)]
    except GLib.GError:  # gone while we looked: the screen changed under the walk
        return []


def walk(root):
    """Every node below root in reading order."""
    stack = [root]
    while stack:
        n = stack.pop()
        if n is None:
            continue
        yield n
        stack.extend(reversed(children(n)))


def find_all(root, name, role):
    """Nodes with this role and name (a name ending in '*' is a prefix; None: any name)."""
    out = []
    for n in walk(root):
        try:
            nm = n.name or ""
            hit = name is None or (nm.startswith(name[:-1]) if name.endswith("*") else nm == name)
            if hit and n.getRole() == role:
                out.append(n)
        except GLib.GError:
            continue
    return out


def find(root, name, role):
    found = find_all(root, name, role)
    return found[0] if found else None


def wait_for(root, name, role, what, seconds=30):
    end = min(DEADLINE, time.monotonic() + seconds)
    while time.monotonic() < end:
        n = find(root, name, role)
        if n is not None:
            return n
        time.sleep(0.2)
    fail("no %s %r on the bus" % (what, name))


def wait_until(test, what, seconds=20):
    end = min(DEADLINE, time.monotonic() + seconds)
    while time.monotonic() < end:
        if test():
            return
        time.sleep(0.1)
    fail(what)


def action(node, name="click"):
    a = node.queryAction()
    names = [a.getName(i) for i in range(a.nActions)]
    if name not in names:
        fail("%r has no %r action (it has %s)" % (node.name, name, names))
    a.doAction(names.index(name))


def value_text(n):
    """The spoken value (AtkValue's text; pyatspi's wrapper does not carry it)."""
    return Atspi.Value.get_text(n) or ""


def states(n):
    s = n.getState()
    return {pyatspi.stateToString(x) for x in s.getStates()}


def dump(root, out=sys.stdout):
    for n in walk(root):
        depth, p = 0, n.parent
        while p is not None and p != root and depth < 40:
            depth, p = depth + 1, p.parent
        value = ""
        if n.getRole() in (pyatspi.ROLE_SLIDER, pyatspi.ROLE_PROGRESS_BAR):
            value = " value=%r" % value_text(n)
        shown = sorted(states(n) & {"focused", "checked", "pressed", "selected", "expanded", "modal"})
        print("%s%s %r%s %s" % ("  " * depth, n.getRoleName(), n.name, value, " ".join(shown)), file=out)


def sign_in(a, email, password):
    if find(a, "Home", pyatspi.ROLE_PUSH_BUTTON) and not find(a, "Sign in", pyatspi.ROLE_PUSH_BUTTON):
        return
    opener = wait_for(a, "Sign in", pyatspi.ROLE_PUSH_BUTTON, "sign-in button", 60)
    if not find_all(a, None, pyatspi.ROLE_ENTRY):
        action(opener)
    wait_until(lambda: len(find_all(a, None, pyatspi.ROLE_ENTRY)) >= 2, "the sign-in form has no two text fields")
    fields = find_all(a, None, pyatspi.ROLE_ENTRY)
    for field, text in ((fields[0], email), (fields[1], password)):
        field.queryEditableText().setTextContents(text)
    wait_until(lambda: fields[0].queryText().getText(0, -1) == email, "the e-mail field did not take its text")
    buttons = find_all(a, "Sign in", pyatspi.ROLE_PUSH_BUTTON)
    action(buttons[0])  # the form's, before the sidebar's
    wait_until(lambda: not find_all(a, None, pyatspi.ROLE_ENTRY), "the sign-in form never went away", 30)
    ok("signed in by typing into the form's two text fields through EditableText")


def shell_and_home(a):
    home = wait_for(a, "Home", pyatspi.ROLE_PUSH_BUTTON, "sidebar button", 30)
    entries = [n.name for n in find_all(a, None, pyatspi.ROLE_PUSH_BUTTON) if n.name in
               ("Home", "Browse", "Search", "Collections", "Me", "Downloads", "Circles", "Games")]
    if "selected" not in states(home):
        fail("the current tab's entry Home is not selected")
    ok("the sidebar reads the buttons %s, Home selected" % ", ".join(entries))
    rail = find(a, "Collapse sidebar", pyatspi.ROLE_PUSH_BUTTON) or find(a, "Keep the sidebar open",
                                                                          pyatspi.ROLE_PUSH_BUTTON)
    if rail is None:
        fail("the sidebar's toggle is not on the bus")
    ok("the sidebar's toggle reads %r" % rail.name)
    wait_until(lambda: len(find_all(a, None, pyatspi.ROLE_PUSH_BUTTON)) > 20, "the home shows too few buttons", 30)
    named = [n.name for n in find_all(a, None, pyatspi.ROLE_PUSH_BUTTON) if n.name]
    unnamed = [n for n in find_all(a, None, pyatspi.ROLE_PUSH_BUTTON) if not n.name]
    ok("the home reads %d named buttons (%s, ...) and %d without a name" % (len(named), ", ".join(named[:12]),
                                                                             len(unnamed)))


def focus_by_tab(a):
    heard = []

    def on_focus(event):
        try:
            if event.detail1 == 1:
                heard.append(event.source.name or "(%s)" % event.source.getRoleName())
        except GLib.GError:
            pass

    # The window active first, as a window manager makes it at start (the walk may run without
    # one): what follows are Tab stops, not the window taking the keyboard.
    subprocess.run(["xdotool", "search", "--name", "brisaluneapp", "windowfocus", "--sync"], check=False)
    end = time.monotonic() + 1
    while time.monotonic() < end:
        while GLib.MainContext.default().iteration(False):
            pass
        time.sleep(0.05)
    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    try:
        for _ in range(3):
            subprocess.run(["xdotool", "key", "Tab"], check=True)
            end = time.monotonic() + 3
            count = len(heard)
            while time.monotonic() < end and len(heard) == count:
                while GLib.MainContext.default().iteration(False):
                    pass
                time.sleep(0.05)
    finally:
        pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")
    if not heard:
        fail("Tab moved no focus that the bus heard of")
    # A reader says the name of what took the focus: an object without one is a stop it cannot speak.
    unnamed = [h for h in heard if h.startswith("(")]
    if unnamed:
        fail("Tab stopped on objects without a name: %s" % ", ".join(unnamed))
    ok("Tab moved the focus to %s, each reported as state-changed:focused" % ", ".join(repr(h) for h in heard))


def search_dialog(a):
    action(wait_for(a, "Search", pyatspi.ROLE_PUSH_BUTTON, "search entry"))
    dialog = wait_for(a, "Search", pyatspi.ROLE_DIALOG, "dialog")
    barrier = wait_for(a, "Close search", pyatspi.ROLE_PUSH_BUTTON, "barrier")
    ok("the search panel is announced as the dialog %r (modal: %s) with the barrier %r" %
       (dialog.name, "modal" in states(dialog), barrier.name))
    action(barrier)
    wait_until(lambda: find(a, "Search", pyatspi.ROLE_DIALOG) is None, "the barrier did not close the search panel")


def title_page(a, title):
    card = wait_for(a, title + "*", pyatspi.ROLE_PUSH_BUTTON, "card of " + title, 30)
    action(card)
    names = ("Mark season as watched", "Mark season as unwatched")
    toggle = None
    end = time.monotonic() + 40
    while time.monotonic() < end and toggle is None:
        toggle = find(a, names[0], pyatspi.ROLE_TOGGLE_BUTTON) or find(a, names[1], pyatspi.ROLE_TOGGLE_BUTTON)
        time.sleep(0.2)
    if toggle is None:
        fail("the title page of %s shows no watched toggle" % title)
    before, was = toggle.name, "checked" in states(toggle)
    action(toggle)
    want = names[1] if before == names[0] else names[0]
    flipped = wait_for(a, want, pyatspi.ROLE_TOGGLE_BUTTON, "flipped toggle")
    wait_until(lambda: ("checked" in states(flipped)) != was, "the toggle's checked state stayed %s" % was)
    ok("the title page's watched toggle read %r (checked: %s); its action made it %r (checked: %s)" %
       (before, was, want, not was))
    action(flipped)  # as it was
    wait_for(a, before, pyatspi.ROLE_TOGGLE_BUTTON, "toggle flipped back")


def player(a):
    pause = wait_for(a, "Pause", pyatspi.ROLE_PUSH_BUTTON, "button", 60)
    action(pause)
    wait_for(a, "Play", pyatspi.ROLE_PUSH_BUTTON, "button")
    ok("the player's \"Pause\" through its action: the button now reads \"Play\"")
    seek = wait_for(a, "Seek", pyatspi.ROLE_SLIDER, "slider")
    value = seek.queryValue()
    if " of " not in value_text(seek):
        fail("the scrub bar reads %r" % value_text(seek))
    ok("the scrub bar reads %r (%.1f s of %.1f s)" % (value_text(seek), value.currentValue, value.maximumValue))
    volume = wait_for(a, "Volume", pyatspi.ROLE_SLIDER, "slider")
    before, said = volume.queryValue().currentValue, value_text(volume)
    action(volume, "increment")
    wait_until(lambda: volume.queryValue().currentValue != before, "one increase did not move the volume")
    after, step = volume.queryValue().currentValue, volume.queryValue().minimumIncrement
    if before + step <= 100 and abs(after - before - step) > 0.6:
        fail("one increase moved the volume from %.1f to %.1f (a step is %.1f)" % (before, after, step))
    ok("the volume read %r and one increase took it from %.1f to %.1f, now %r" %
       (said, before, after, value_text(volume)))


def main():
    a = app()
    APP.append(a)
    if sys.argv[1:] == ["--dump"]:
        time.sleep(3)
        dump(a)
        return
    email, password = sys.argv[1], sys.argv[2]
    sign_in(a, email, password)
    shell_and_home(a)
    focus_by_tab(a)
    search_dialog(a)
    title_page(a, "Highland Letters")
    action(wait_for(a, "1. *", pyatspi.ROLE_PUSH_BUTTON, "first episode"))
    player(a)
    print("[a11y-walk] %d passed, 0 failed" % len(passed))


main()
