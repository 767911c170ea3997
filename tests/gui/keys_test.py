#!/usr/bin/env python3
"""Enter and Escape on every screen where they act, and where they must not.

Enter presses the primary button when it is enabled; Escape closes the window
on the screens that have a secondary button (the form, and Finished with
Launch); on Failure Enter closes and Escape does nothing. Each case drives one
screen with real key presses and then tells "closed" from "still open" by the
exit code, or by the window still answering input (Window.settle)."""

import time

import guilib as g
from guilib import expect

LAUNCH_BOX = g.LAUNCH_BOX


def installed(s):
    return bool(s.registry_values())


def closes(w, key):
    w.key(key)
    expect(w.wait_exit() == 0, "%s: exit code %s" % (key, w.proc.returncode))


def ignored(w, key, still):
    w.key(key)
    w.settle()
    expect(still(w.shot()), "%s changed the screen" % key)


def finished_with_launch(s):
    w = s.open()
    w.click(*LAUNCH_BOX)
    w.click(*g.PRIMARY_PROBE)
    img = w.wait_until(g.is_finished, "the Finished screen")
    expect(g.has_secondary_button(img), "no Done beside Launch")
    w.move(*g.PANEL_GAP)
    return w


def form_escape(s):
    w = s.open()
    closes(w, "Escape")
    expect(not installed(s), "Escape on the form installed something")


def form_enter(s):
    w = s.open()
    w.key("Return")
    w.wait_until(g.is_finished, "Enter to install")
    expect(installed(s), "the Finished screen shows, but nothing is registered")
    # Finished after the automatic launch: only Done. The application's
    # window took the focus; give it back as a person would.
    w.focus(after_launch=True)
    ignored(w, "Escape", g.is_finished)
    closes(w, "Return")


def form_enter_disabled(s):
    w = s.open()
    w.click(500, g.FIELD_PROBE[1])
    w.key("ctrl+a")
    w.type("Games\\Meter")
    w.wait_until(lambda img: not g.close_to(img.pixel(*g.PRIMARY_PROBE), g.ACCENT, 10), "the primary button to dim")
    ignored(w, "Return", g.is_install_form)
    expect(not installed(s), "Enter with a disabled Install button installed something")


def uninstall_form_escape(s):
    s.silent_install()
    w = s.open(["/uninstall"])
    closes(w, "Escape")
    expect(installed(s), "Escape on the uninstall form uninstalled")


def uninstall_form_enter(s):
    s.silent_install()
    w = s.open(["/uninstall"])
    w.key("Return")
    w.wait_until(g.is_finished, "Enter to uninstall")
    expect(not installed(s), "the Finished screen shows, but the uninstall key is still there")
    ignored(w, "Escape", g.is_finished)
    closes(w, "Return")


def launch_escape(s):
    w = finished_with_launch(s)
    closes(w, "Escape")
    expect(not s.app_window_shown(), "Escape on Finished started the application")


def launch_enter(s):
    w = finished_with_launch(s)
    closes(w, "Return")
    g.wait_for(s.app_window_shown, "the application started by Enter (Launch)")


def held_enter(s):
    """A held Enter installs once; its repeats do not close the Finished
    screen of a short job before it is seen."""
    w = s.open()
    w.click(*LAUNCH_BOX)  # no launch: its window would take the keys
    w.focus()
    s.x("keydown", "Return")
    try:
        # Polled by hand: a screenshot of a window that has gone waits for a click.
        deadline = time.monotonic() + 15
        while True:
            expect(w.mapped(), "the held Enter's repeats closed the window")
            if g.is_finished(w.shot()):
                break
            expect(time.monotonic() < deadline, "Enter did not install")
            time.sleep(0.05)
        time.sleep(1.5)  # the key repeats (after 0.66 s, 25 a second)
        expect(w.mapped(), "the held Enter's repeats closed the Finished screen")
    finally:
        s.x("keyup", "Return")
    time.sleep(0.5)
    expect(w.mapped(), "the window closed when the held Enter went up")
    w.settle()
    expect(g.is_finished(w.shot()), "the Finished screen went")
    closes(w, "Return")


def failure(s):
    w = s.open(["/uninstall"])  # nothing is installed: the Failure screen
    w.wait_until(g.is_failure, "the Failure screen")
    ignored(w, "Escape", g.is_failure)
    closes(w, "Return")


if __name__ == "__main__":
    g.main({
        "form-escape": form_escape,
        "form-enter": form_enter,
        "form-enter-disabled": form_enter_disabled,
        "uninstall-form-escape": uninstall_form_escape,
        "uninstall-form-enter": uninstall_form_enter,
        "finished-launch-escape": launch_escape,
        "finished-launch-enter": launch_enter,
        "failure": failure,
        "held-enter": held_enter,
    })
