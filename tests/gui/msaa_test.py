#!/usr/bin/env python3
"""The window as a screen reader reads it: a client in another process
(tests/gui/msaa.c) walks the window's accessible object, calls default
actions and records the events, as Narrator, NVDA or JAWS would. What it
reads is checked against what the window shows: names exactly as drawn,
states against the screen, locations on the controls the other window tests
click."""

import json
import os
import select
import subprocess
import time

import guilib as g
from guilib import expect

ROLE_STATICTEXT, ROLE_PUSHBUTTON, ROLE_CHECKBUTTON, ROLE_TEXT, ROLE_PROGRESSBAR, ROLE_ALERT, ROLE_DIALOG = (
    41, 43, 44, 42, 48, 8, 18)

# The install form as shown, per language: (role, name, states the element
# must have); the field's value is the folder and is checked on its own.
BANNER = [(ROLE_STATICTEXT, "Velmora DPS Meter", {"readonly"}), (ROLE_STATICTEXT, "by Orvik", {"readonly"}),
          (ROLE_STATICTEXT, "v" + os.environ.get("VELMORA_VERSION", ""), {"readonly"})]
FORM = {
    "en": BANNER + [
        (ROLE_PUSHBUTTON, "Close", {"focusable"}),
        (ROLE_STATICTEXT, "Install the DPS meter", {"readonly"}),
        (ROLE_STATICTEXT, "A DPS meter for Velmora Legacy: damage, DPS and fight analytics right on top of the game. "
                          "Installed just for you, no administrator rights needed.", set()),
        (ROLE_STATICTEXT, "Install folder", set()),
        (ROLE_TEXT, "Install folder", {"focusable"}),
        (ROLE_PUSHBUTTON, "Browse\u2026", {"focusable"}),
        (ROLE_CHECKBUTTON, "Desktop shortcut", {"focusable", "checked"}),
        (ROLE_CHECKBUTTON, "Launch after installation", {"focusable", "checked"}),
        (ROLE_PUSHBUTTON, "Cancel", {"focusable"}),
        (ROLE_PUSHBUTTON, "Install", {"focusable", "default"}),
    ],
    "de": BANNER + [
        (ROLE_PUSHBUTTON, "Schlie\u00dfen", {"focusable"}),
        (ROLE_STATICTEXT, "DPS-Meter installieren", {"readonly"}),
        (ROLE_STATICTEXT, "Ein DPS-Meter f\u00fcr Velmora Legacy: Schaden, DPS und Kampfanalyse direkt \u00fcber dem "
                          "Spiel. Wird nur f\u00fcr Sie installiert, Administratorrechte sind nicht n\u00f6tig.", set()),
        (ROLE_STATICTEXT, "Installationsordner", set()),
        (ROLE_TEXT, "Installationsordner", {"focusable"}),
        (ROLE_PUSHBUTTON, "Durchsuchen\u2026", {"focusable"}),
        (ROLE_CHECKBUTTON, "Verkn\u00fcpfung auf dem Desktop", {"focusable", "checked"}),
        (ROLE_CHECKBUTTON, "Nach der Installation starten", {"focusable", "checked"}),
        (ROLE_PUSHBUTTON, "Abbrechen", {"focusable"}),
        (ROLE_PUSHBUTTON, "Installieren", {"focusable", "default"}),
    ],
}


BOX_FILL = g.white_over(g.WINDOW_BG, 18)  # a check box's fill


def msaa(s, *args, timeout=60):
    """Runs the client against the window; returns its lines as JSON objects."""
    title = args[0]
    result = s.wine([os.environ["VELMORA_MSAA"], title] + list(args[1:]), timeout=timeout)
    if result.returncode != 0:
        raise g.CaseFailed("msaa %s: exit %d: %s" % (" ".join(args[1:]), result.returncode, result.stderr[-800:]))
    return [json.loads(line) for line in result.stdout.splitlines() if line.startswith("{")]


def tree(w):
    return msaa(w.session, w.name, "tree")


def by_name(elements, name):
    found = [e for e in elements if e["name"] == name]
    expect(found, "no element named %r in %s" % (name, [e["name"] for e in elements]))
    return found[0]


def window_rect(w, element):
    """The element's location as (x0, y0, x1, y1) in window points."""
    left, top, width, height = element["location"]
    ox, oy = w.position()
    k = w.session.scale
    return (left - ox) / k, (top - oy) / k, (left - ox + width) / k, (top - oy + height) / k


def inside(point, box, slack=0):
    x, y = point
    x0, y0, x1, y1 = box
    return x0 - slack <= x <= x1 + slack and y0 - slack <= y <= y1 + slack


def check_form(w, lang):
    form = FORM[lang][len(BANNER):]  # the content column's, after the banner's texts
    elements = tree(w)
    window, children = elements[0], elements[1:]
    expect(window["role"] == ROLE_DIALOG and window["name"] == w.name,
           "the window is %r named %r, not a dialog named by its title" % (window["roleText"], window["name"]))
    got = [(e["role"], e["name"]) for e in children]
    want = [(role, name) for role, name, _ in FORM[lang]]
    expect(got == want,
           "the form reads\n  %s\nnot\n  %s" % (got, want))
    for (role, name, states), e in zip(FORM[lang], children):
        expect(states <= set(e["states"]), "%r has the states %s, not %s" % (e["name"], e["states"], sorted(states)))
        expect("unavailable" not in e["states"], "%r is unavailable" % e["name"])
        x0, y0, x1, y1 = window_rect(w, e)
        expect(0 <= x0 < x1 <= 860 and 0 <= y0 < y1 <= 520,
               "%r lies at %s, outside the window at %s" % (e["name"], e["location"], w.position()))
    defaults = [e["name"] for e in children if "default" in e["states"]]
    expect(defaults == [form[9][1]], "the default buttons are %s" % defaults)
    field = [e for e in children if e["role"] == ROLE_TEXT][0]
    expect(field["value"] == w.session.install_dir, "the field's value is %r, not the folder %r" % (
        field["value"], w.session.install_dir))
    # Where the screen shows them, in window points.
    rects = {e["name"] + ("" if e["role"] != ROLE_TEXT else " field"): window_rect(w, e) for e in children}
    close, primary = form[0][1], form[9][1]
    expect(inside(g.CLOSE_CENTRE, rects[close]), "the close button lies at %s" % (rects[close],))
    expect(inside(g.PRIMARY_PROBE, rects[primary]), "the primary button lies at %s" % (rects[primary],))
    img = w.shot()
    x0, y0, x1, y1 = rects[form[4][1] + " field"]
    expect(img.pixel(*w.pixel_of(x1 - 10, y1 - 4)) == g.DEEP_BG, "no field fill inside the field's location")
    for box in (form[6][1], form[7][1]):
        x0, y0, x1, y1 = rects[box]
        cy = (y0 + y1) / 2
        mark = g.text_pixels(img.pixels(*w.pixel_of(x0 + 4, cy - 5), *w.pixel_of(x0 + 14, cy + 5)), g.TEXT_COLOR,
                             BOX_FILL)
        expect(mark > 0, "no tick at the left end of %r's location %s" % (box, rects[box]))
    if lang == "en":
        # The points the other window tests click.
        expect(inside(g.DESKTOP_BOX, rects["Desktop shortcut"]), "Desktop shortcut at %s" % (rects["Desktop shortcut"],))
        expect(inside(g.LAUNCH_BOX, rects["Launch after installation"]), "Launch box at %s" % (
            rects["Launch after installation"],))
        expect(inside(g.FIELD_PROBE, rects["Install folder field"]), "the field at %s" % (rects["Install folder field"],))
    return children


def form_tree_en(s):
    w = s.open()
    check_form(w, "en")


def form_tree_de(s):
    w = s.open(lang="de")
    check_form(w, "de")


def form_tree_scaled(s):
    """At a DPI scale of 1.5 (Wine's LogPixels 144) the locations are screen
    pixels: 1.5 times the points, on the controls as drawn."""
    result = s.wine(["reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                     "/d", "144", "/f"])
    expect(result.returncode == 0, "LogPixels could not be set")
    s.scale = 1.5
    w = s.open()
    window = tree(w)[0]
    expect(window["location"][2:] == [1290, 780], "the window's location is %s" % window["location"])
    check_form(w, "en")


def default_action_unticks(s):
    w = s.open()
    desktop = by_name(tree(w), "Desktop shortcut")
    expect(desktop["defaultAction"] == "Uncheck", "the ticked box's default action is %r" % desktop["defaultAction"])
    msaa(s, w.name, "do", "Desktop shortcut")
    box = g.DESKTOP_BOX
    # The box's mark is the text colour on the box's fill; gone once unticked.
    w.wait_until(lambda img: g.text_pixels(img.pixels(box[0] + 4, box[1] + 4, box[0] + 14, box[1] + 14),
                                           g.TEXT_COLOR, BOX_FILL) == 0,
                 "the Desktop shortcut box to show unticked")
    desktop = by_name(tree(w), "Desktop shortcut")
    expect("checked" not in desktop["states"], "still checked after the default action: %s" % desktop["states"])
    expect(desktop["defaultAction"] == "Check", "the cleared box's default action is %r" % desktop["defaultAction"])


def default_action_installs(s):
    w = s.open()
    msaa(s, w.name, "do", "Desktop shortcut")
    msaa(s, w.name, "do", "Install")
    w.wait_until(g.is_finished, "the Finished screen after the primary button's default action", timeout=60)
    expect(os.path.isfile(s.linux_path(s.install_dir + "\\velmora-dps-meter.exe")), "nothing installed")
    expect(not os.path.isfile(s.linux_path(s.desktop_link)), "a desktop shortcut although the box was unticked")
    names = [e["name"] for e in tree(w)[1:]]
    expect("Done" in names, "the Finished screen reads %s" % names)


WINDOW_CLASS = "VelmoraDpsMeterSetup"


class Events:
    """The client recording the window's events in the background, until
    lines() ends it (or two minutes have passed). Without a window: the
    events of the setup window opened next, from its first frame on."""

    def __init__(self, s, w=None):
        command = [w.name, "events", "120"] if w else [WINDOW_CLASS, "watch", "120"]
        self.proc = s.spawn([os.environ["VELMORA_MSAA"]] + command, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.pending = b""
        self.seen = []
        line = self.next_line(time.monotonic() + 60)
        if line is None or b"ready" not in line:
            raise g.CaseFailed("the event recorder did not start: %r %s" % (line, g.error_output(self.proc)))

    def next_line(self, deadline):
        """The recorder's next line, or None at the end of its output or at
        the deadline. Read from the pipe itself: a buffered readline takes in
        what lines have come, and select would then wait for more while
        they sit in its buffer."""
        while b"\n" not in self.pending:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.proc.stdout], [], [], left)[0]:
                return None
            chunk = os.read(self.proc.stdout.fileno(), 65536)
            if not chunk:
                return None
            self.pending += chunk
        line, self.pending = self.pending.split(b"\n", 1)
        return line

    def until(self, predicate, what, timeout=20):
        """Reads events as they come until one satisfies predicate."""
        deadline = time.monotonic() + timeout
        while True:
            line = self.next_line(deadline)
            if line is None:
                break
            if line.startswith(b"{"):
                self.seen.append(json.loads(line))
                if predicate(self.seen[-1]):
                    return
        raise g.CaseFailed("waited %d s for %s; the events: %s" % (timeout, what, self.seen))

    def lines(self):
        """Every event recorded; ends the recording."""
        self.proc.stdin.close()
        rest = (self.pending + self.proc.stdout.read()).decode().splitlines()
        self.proc.wait(timeout=150)
        return self.seen + [json.loads(line) for line in rest if line.startswith("{")]


def focused_names(w):
    return [e["name"] for e in tree(w)[1:] if "focused" in e["states"]]


def wait_focused(w, name):
    g.wait_for(lambda: focused_names(w) == [name], "%r to be the one element focused" % name)


def focus_event(s):
    w = s.open()
    events = Events(s, w)
    msaa(s, w.name, "focus", "Cancel")
    wait_focused(w, "Cancel")
    w.click(*g.FIELD_PROBE)  # a click into the field moves the focus there
    wait_focused(w, "Install folder")
    msaa(s, w.name, "focus", "Launch after installation")
    wait_focused(w, "Launch after installation")
    got = [(e["event"], e.get("name")) for e in events.lines()]
    focus = [name for event, name in got if event == "focus"]
    expect(focus[:3] == ["Cancel", "Install folder", "Launch after installation"],
           "the focus events name %s; all events: %s" % (focus, got))


def running_value_changes(s):
    """The progress screen waits for another setup's transaction at 0 %;
    then the job's copy of the uninstaller has to wait too (another process
    holds the old one open; the job retries every 300 ms for 3 s). The bar,
    named by the heading, has the focus; its move from 0 % is told without
    asking. (A reader reads the value when the event reaches it, which may be
    a later one's: which values the window tells, and when, is for the
    window's logic tests.) An event told for the bar is never read back as
    an element of the Finished screen that replaces it."""
    s.silent_install()
    lock = s.hold_lock()
    w = s.open()
    form = tree(w)[1:]
    events = Events(s, w)
    msaa(s, w.name, "do", "Update")
    w.wait_until(g.is_running, "the progress screen")
    running = tree(w)[1:]
    at = [i for i, e in enumerate(running) if e["role"] == ROLE_PROGRESSBAR]
    expect(at, "no progress bar in %s" % running)
    bar = running[at[0]]
    expect(bar["name"] == "Installing\u2026" and bar["value"] == "0 %, Copying files" and "focused" in bar["states"],
           "while another setup holds the lock the progress bar reads %s" % bar)
    expect(running[at[0] + 1]["name"] == "Copying files", "under the bar: %s" % running[at[0] + 1:])
    holder = s.hold(s.install_dir + "\\uninstall.exe")
    lock.release()
    events.until(lambda e: e["event"] == "value" and e["child"] == bar["child"] and e["value"] is not None
                 and e["value"].split(",")[0] in ("5 %", "45 %"), "the progress to be told")
    holder.release()
    w.wait_until(g.is_finished, "the Finished screen", timeout=60)
    finished = tree(w)[1:]
    got = events.lines()
    expect(sum(e["event"] == "reorder" for e in got) >= 2, "no reorder for each new screen: %s" % got)
    expect(bar["child"] not in [e["child"] for e in finished], "the bar's id %d names %s on the Finished screen" % (
        bar["child"], [e["name"] for e in finished if e["child"] == bar["child"]]))
    misread = [e for e in got if e["child"] == bar["child"] and e.get("name") not in (bar["name"], None)]
    expect(not misread, "events told for the bar were read back as %s" % misread)
    # Finished tells its result once, as an alert (a reader speaks alerts of that role only).
    result = "Velmora DPS Meter by Orvik %s is installed." % os.environ.get("VELMORA_VERSION", "")
    expect(by_name(finished, result)["role"] == ROLE_ALERT, "the result reads %s" % by_name(finished, result))
    alerts = [e.get("name") for e in got if e["event"] == "alert"]
    expect(alerts == [result], "the alerts told: %s" % alerts)
    # Every element, texts too, keeps its id to itself from screen to screen.
    named = {}
    for e in form + running + finished:
        named.setdefault(e["child"], set()).add(e["name"])
    shared = {child: names for child, names in named.items() if len(names) > 1}
    expect(not shared, "one id for several elements over the screens: %s" % shared)


def tab_focus_event(s):
    """Tab moves the keyboard focus, and each move is told, naming the next
    control: from the primary button (where the form starts) to the close
    button, then round to the folder field."""
    w = s.open()
    w.focus()
    wait_focused(w, "Install")
    events = Events(s, w)
    for name in ("Close", "Install folder"):
        w.key("Tab")
        events.until(lambda e: e["event"] == "focus", "a focus event after Tab")
        expect(events.seen[-1]["name"] == name, "Tab told the focus on %r, not %r" % (events.seen[-1]["name"], name))
        expect("focused" in events.seen[-1]["states"], "the control told is not focused: %s" % events.seen[-1])
    focus = [e["name"] for e in events.lines() if e["event"] == "focus"]
    expect(focus == ["Close", "Install folder"], "the focus events name %s" % focus)


def field_value_and_window_gone(s):
    """put_accValue types the folder; a client holding the object when the
    window closes gets an error from its next call, and neither side crashes."""
    w = s.open()
    folder = "C:\\Games\\Velmora DPS Meter"
    msaa(s, w.name, "set", "Install folder", folder)
    w.wait_until(lambda img: [e for e in tree(w) if e["role"] == ROLE_TEXT][0]["value"] == folder,
                 "the field to hold the folder set")
    msaa(s, w.name, "do", "Install")
    w.wait_until(g.is_finished, "the Finished screen", timeout=60)
    expect(os.path.isfile(s.linux_path(folder + "\\velmora-dps-meter.exe")), "not installed into the folder set")
    holder = s.spawn([os.environ["VELMORA_MSAA"], w.name, "outlive"], stdout=subprocess.PIPE)
    expect(b"ready" in holder.stdout.readline(), "the client took no object: " + g.error_output(holder))
    msaa(s, w.name, "do", "Done")
    expect(w.wait_exit() == 0, "Done: exit code %s" % w.proc.returncode)
    expect(holder.wait(timeout=60) == 0, "the call after the window went did not fail: %s %s" % (
        holder.stdout.read(), g.error_output(holder)))


RUNNING_MESSAGE = "Velmora DPS Meter is running. Close it to continue."


def running_app_alert(s):
    """The application started while the form is shown: the running-
    application box appears, and a screen reader hears it as an alert with
    its message, the primary button unavailable and still the child it was;
    "Close the program" is pressed through its default action."""
    s.silent_install()
    w = s.open()
    update = by_name(tree(w), "Update")["child"]
    events = Events(s, w)
    s.spawn([s.install_dir + "\\velmora-dps-meter.exe"])
    message = RUNNING_MESSAGE
    g.wait_for(lambda: any(e["role"] == ROLE_ALERT for e in tree(w)), "the running-application box", timeout=20)
    elements = tree(w)[1:]
    expect(by_name(elements, message)["role"] == ROLE_ALERT, "the box reads %s" % elements)
    expect("unavailable" in by_name(elements, "Update")["states"], "Update is available while the application runs")
    expect(by_name(elements, "Update")["child"] == update, "the box came before Update, which changed its id from %d"
           " to %d" % (update, by_name(elements, "Update")["child"]))
    got = events.lines()
    alerts = [e["name"] for e in got if e["event"] == "alert"]
    expect(alerts == [message], "the alerts told: %s; all events: %s" % (alerts, got))
    msaa(s, w.name, "do", "Close the program")
    g.wait_for(lambda: not s.app_window_shown(), "the application to close", timeout=30)


def answers_during_a_move(s):
    """While the window is dragged by its banner (the system's move loop runs
    on the window's thread) the object still answers, from the last frame,
    and the location follows the window once it has moved."""
    w = s.open()
    before = by_name(tree(w), "Install")["location"]
    ax, ay = w.absolute(150, 200)
    s.x("mousemove", str(ax), str(ay))
    time.sleep(0.05)
    s.x("mousedown", "1")
    try:
        for i in range(1, 6):
            s.x("mousemove", str(ax + 10 * i), str(ay + 6 * i))
            time.sleep(0.03)
        # The window follows the pointer: the move loop runs, the button is down.
        g.wait_for(lambda: w.position() != (530, 280), "the window to follow the pointer")
        during = [e["name"] for e in tree(w)[1:]]
        expect("Install" in during and "Desktop shortcut" in during, "during the move the window reads %s" % during)
    finally:
        s.x("mouseup", "1")
    after = by_name(tree(w), "Install")["location"]
    ox, oy = w.position()
    expect(after[0] - before[0] == ox - 530 and after[1] - before[1] == oy - 280,
           "the button went from %s to %s with the window at %d,%d" % (before, after, ox, oy))


def told(events, marker):
    """The focus and alert events recorded, as (event, child), up to the
    focus event on the marker's child: its frame came after every frame
    before it, so none of theirs is still on its way."""
    events.until(lambda e: e["event"] == "focus" and e["child"] == marker, "the focus on the child %d" % marker)
    return [(e["event"], e["child"]) for e in events.lines()[:-1] if e["event"] in ("focus", "alert")]


def first_frame_told(s):
    """An update started while the application runs shows the running-
    application box from its first frame: a reader hears it as the window
    appears, the alert and the focus once each, with no earlier frame to
    compare with. Recorded from before the window opens."""
    s.silent_install()
    s.spawn([s.install_dir + "\\velmora-dps-meter.exe"])
    g.wait_for(lambda: s.app_window_shown(), "the application's window", timeout=30)
    events = Events(s)
    w = s.open()
    g.wait_for(lambda: focused_names(w), "an element to have the focus")
    elements = tree(w)[1:]
    box = [e["child"] for e in elements if e["role"] == ROLE_ALERT]
    expect(box, "no running-application box in %s" % elements)
    focused = [e["child"] for e in elements if "focused" in e["states"]][0]
    msaa(s, w.name, "focus", "Close")
    got = told(events, by_name(elements, "Close")["child"])
    # The window may get the keyboard focus a frame after its first.
    expect(sorted(got) == sorted([("focus", focused), ("alert", box[0])]),
           "told %s, not the focus on %d and the alert %d once each" % (got, focused, box[0]))


def install_told(s, press):
    """Each screen of an install is told once, as it appears: the focus on
    Install with the window; on pressing it, the progress bar's focus; at
    the end the primary button's focus and the result. The install waits for
    another setup's transaction at first, so the progress screen can be
    read; "Launch after installation" is unticked, so the window stays in
    front with Launch and Done."""
    events = Events(s)
    w = s.open()
    msaa(s, w.name, "do", "Launch after installation")
    w.focus()
    wait_focused(w, "Install")
    form = tree(w)[1:]
    lock = s.hold_lock()
    press(w)
    w.wait_until(g.is_running, "the progress screen")
    running = tree(w)[1:]
    lock.release()
    w.wait_until(g.is_finished, "the Finished screen", timeout=60)
    finished = tree(w)[1:]
    bar = [e["child"] for e in running if e["role"] == ROLE_PROGRESSBAR]
    result = [e["child"] for e in finished if e["role"] == ROLE_ALERT]
    expect(bar and result, "no progress bar in %s or no result in %s" % (running, finished))
    buttons = [e for e in finished if e["role"] == ROLE_PUSHBUTTON]
    msaa(s, w.name, "focus", "Done")
    got = told(events, by_name(buttons, "Done")["child"])
    want = [("focus", by_name(form, "Install")["child"]), ("focus", bar[0]),
            ("focus", by_name(buttons, "Launch")["child"]), ("alert", result[0])]
    expect(got == want, "told %s, not %s" % (got, want))


def install_told_by_default_action(s):
    install_told(s, lambda w: msaa(s, w.name, "do", "Install"))


def install_told_by_enter(s):
    install_told(s, lambda w: w.key("Return"))


CASES = {
    "form_tree_en": form_tree_en,
    "form_tree_de": form_tree_de,
    "form_tree_scaled": form_tree_scaled,
    "default_action_unticks": default_action_unticks,
    "default_action_installs": default_action_installs,
    "focus_event": focus_event,
    "running_value_changes": running_value_changes,
    "running_app_alert": running_app_alert,
    "answers_during_a_move": answers_during_a_move,
    "tab_focus_event": tab_focus_event,
    "field_value_and_window_gone": field_value_and_window_gone,
    "first_frame_told": first_frame_told,
    "install_told_by_default_action": install_told_by_default_action,
    "install_told_by_enter": install_told_by_enter,
}

if __name__ == "__main__":
    g.main(CASES)
