"""Starts the installed binary from its prefix, as the desktop's launcher
would, and checks what a desktop and a person see: a window whose class is
the application id, showing the Today screen.

  installed_app_test.py BINARY APP_ID SEND_CLOSE

Runs inside its own D-Bus session and X display (dbus-run-session, xvfb-run);
the screen is read through the accessibility tree, as a screen reader reads it.
"""

import os
import re
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

SCREENS = ("hoy", "diario", "audios", "ensenanzas", "ajustes", "diccionario")


def wait_for(what, check, timeout=60.0):
    end = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > end:
            sys.exit(f"FAIL: timed out waiting for {what}")
        time.sleep(0.1)


def descendants(node, depth=0):
    yield node
    if depth > 40:
        return
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from descendants(child, depth + 1)


def app_of(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def shown_screens(app):
    """The page's screens present in the tree (a hidden screen is absent),
    the navigation button marked current, and the window's title; None when
    the tree changed while it was read (the page still drawing), to be read
    again."""
    screens, current, title = [], [], None
    try:
        for node in list(descendants(app)):
            role = node.get_role_name()
            attributes = node.get_attributes() or {}
            if role == "frame":
                title = node.get_name()
            if attributes.get("id") in SCREENS:
                screens.append(attributes["id"])
            if role == "push button" and attributes.get("current") == "true":
                current.append(node.get_name())
    except gi.repository.GLib.Error:
        return None
    return screens, current, title


def window_class(title):
    """(instance, class) of the mapped top-level window titled `title`."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    pattern = re.compile(r'^\s*0x[0-9a-f]+ "(.*)": \("([^"]*)" "([^"]*)"\)')
    for line in tree.splitlines():
        match = pattern.match(line)
        if match and match.group(1) == title:
            return match.group(2), match.group(3)
    return None


def main():
    binary, app_id, send_close = sys.argv[1:4]
    home = tempfile.mkdtemp(prefix="velune-installed-")
    env = dict(os.environ)
    for name in ("DATA", "CONFIG", "CACHE", "STATE"):
        env[f"XDG_{name}_HOME"] = os.path.join(home, name.lower())
    # The launch a desktop makes: the installed binary, by its full path,
    # from the user's home rather than the source tree.
    app_process = subprocess.Popen([binary], env=env, cwd=home)
    try:
        app = wait_for("the application in the accessibility tree", lambda: app_of(app_process.pid))

        def today_shown():
            seen = shown_screens(app)
            return seen if seen and "hoy" in seen[0] and seen[2] else None

        screens, current, title = wait_for("the Today screen", today_shown)
        assert screens == ["hoy"], f"screens shown: {screens}"
        assert current == ["Hoy"], f"navigation marked current: {current}"

        instance_and_class = wait_for("the mapped window", lambda: window_class(title))
        assert instance_and_class == (app_id, app_id), f"WM_CLASS is {instance_and_class}"

        closed = subprocess.run([send_close, "close", title, "5"], capture_output=True, text=True)
        assert closed.returncode == 0, closed.stderr
        status = app_process.wait(timeout=30)
        assert status == 0, f"exit status {status}"
        assert os.path.exists(os.path.join(home, "data", app_id)), "no data directory named after the id"
        print(f"window {title!r} of class {instance_and_class} showed the Today screen and closed cleanly")
    finally:
        if app_process.poll() is None:
            app_process.kill()
            app_process.wait()


if __name__ == "__main__":
    main()
