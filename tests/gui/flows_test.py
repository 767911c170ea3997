#!/usr/bin/env python3
"""Whole flows through the real window, as a person clicks them: install,
install with both options off, update, the running-application warning,
uninstall through the installed uninstall.exe. What the window claims is
checked against what is on the machine afterwards (files, shortcuts, the
uninstall key) and against the exit code."""

import os
import time

import guilib as g
from guilib import expect

UNINSTALL_KEY_VALUES = {"DisplayName": "Velmora DPS Meter by Orvik", "Publisher": "Orvik"}

DESKTOP_BOX, LAUNCH_BOX = g.DESKTOP_BOX, g.LAUNCH_BOX
NOTE_SHIFT = 24  # the update form's installed-version note pushes the elements below it down
CLOSE_PROGRAM_BUTTON = (766, 386)


def same_bytes(path_a, path_b):
    with open(path_a, "rb") as a, open(path_b, "rb") as b:
        return a.read() == b.read()


def check_installed(s, desktop_link):
    app = s.linux_path(s.install_dir + "\\velmora-dps-meter.exe")
    uninstaller = s.linux_path(s.install_dir + "\\uninstall.exe")
    expect(os.path.isfile(app) and same_bytes(app, os.environ["VELMORA_APP_EXE"]),
           "the installed application is not the payload")
    expect(os.path.isfile(uninstaller) and same_bytes(uninstaller, s.setup_exe),
           "uninstall.exe is not a copy of the setup program")
    expect(os.path.isfile(s.linux_path(s.start_menu_link)), "no Start-menu shortcut")
    expect(os.path.isfile(s.linux_path(s.desktop_link)) == desktop_link,
           "a desktop shortcut %s" % ("is missing" if desktop_link else "was made although it was unticked"))
    values = s.registry_values()
    for name, data in dict(UNINSTALL_KEY_VALUES, DisplayVersion=os.environ["VELMORA_VERSION"],
                           InstallLocation=s.install_dir).items():
        expect(values.get(name) == data, "registry %s is %r, not %r" % (name, values.get(name), data))
    expect(values.get("UninstallString") == '"%s\\uninstall.exe" /uninstall' % s.install_dir,
           "registry UninstallString is %r" % values.get("UninstallString"))


def install(s):
    w = s.open()
    w.save("form-install")
    expect(w.name == g.TITLE_PREFIX + "Setup", "title %r" % w.name)
    w.click(*g.PRIMARY_PROBE)
    img = w.wait_until(g.is_finished, "the Finished screen")
    w.save_at_rest("finished")
    # "Launch after installation" was ticked: the application runs, and the
    # Finished screen offers only Done.
    expect(not g.has_secondary_button(img), "Finished offers a second button after the automatic launch")
    check_installed(s, desktop_link=True)
    g.wait_for(lambda: s.app_window_shown(), "the launched application's window")
    w.click(*g.PRIMARY_PROBE)
    expect(w.wait_exit() == 0, "Done: exit code %s" % w.proc.returncode)


def install_without_options(s):
    w = s.open()
    w.click(*DESKTOP_BOX)
    w.click(*LAUNCH_BOX)
    w.click(*g.PRIMARY_PROBE)
    w.wait_until(g.is_finished, "the Finished screen")
    img = w.save_at_rest("finished-launch")
    expect(g.has_secondary_button(img), "Finished without the automatic launch offers no Done beside Launch")
    check_installed(s, desktop_link=False)
    expect(not s.app_window_shown(), "the application was started although Launch after installation was unticked")
    w.click(*g.PRIMARY_PROBE)  # Launch
    expect(w.wait_exit() == 0, "Launch: exit code %s" % w.proc.returncode)
    g.wait_for(lambda: s.app_window_shown(), "the application started by Launch")


def update(s):
    s.silent_install()
    settings = s.linux_path(s.install_dir + "\\options.ini")
    with open(settings, "w") as f:
        f.write("[meter]\nscale=1.25\n")
    w = s.open()
    img = w.shot()
    w.save("form-update", img)
    # The installed-version note in Accent under the intro.
    expect(g.text_pixels(img.pixels(323, 160, 620, 180), g.ACCENT, g.WINDOW_BG) >= 100, "no installed-version note")
    w.click(LAUNCH_BOX[0], LAUNCH_BOX[1] + NOTE_SHIFT)
    w.click(*g.PRIMARY_PROBE)
    w.wait_until(g.is_finished, "the Finished screen")
    check_installed(s, desktop_link=True)
    with open(settings) as f:
        expect(f.read() == "[meter]\nscale=1.25\n", "the update changed the settings file")
    w.click(*g.SECONDARY_PROBE)  # Done, left of Launch
    expect(w.wait_exit() == 0, "Done: exit code %s" % w.proc.returncode)


def running_app(s):
    s.silent_install()
    s.spawn([s.install_dir + "\\velmora-dps-meter.exe"])
    g.wait_for(lambda: s.app_window_shown(), "the application's window")
    w = s.open()
    box_fill = g.blend((240, 170, 80), g.WINDOW_BG, 22 / 255)
    img = w.wait_until(lambda i: g.close_to(i.pixel(330, 385), box_fill, 2), "the running-application box")
    w.save("form-running-app", img)
    expect(g.close_to(img.pixel(*g.PRIMARY_PROBE), g.blend(g.ACCENT, g.WINDOW_BG, 0.5), 3),
           "the primary button is not dimmed while the application runs: %s" % (img.pixel(*g.PRIMARY_PROBE),))
    w.click(*CLOSE_PROGRAM_BUTTON)
    g.wait_for(lambda: not s.app_window_shown(), "the application to close")
    img = w.wait_until(lambda i: i.pixel(330, 385) == g.WINDOW_BG and i.pixel(*g.PRIMARY_PROBE) == g.ACCENT,
                       "the box to go and the primary button to be enabled")
    w.click(*g.SECONDARY_PROBE)  # Cancel
    expect(w.wait_exit() == 0, "Cancel: exit code %s" % w.proc.returncode)


def uninstall(s):
    s.silent_install()
    settings = s.linux_path(s.install_dir + "\\options.ini")
    open(settings, "w").close()
    w = s.open(exe=s.install_dir + "\\uninstall.exe")
    expect(w.name == g.TITLE_PREFIX + "Uninstall", "title %r" % w.name)
    img = w.shot()
    w.save("uninstall-confirm", img)
    w.click(*g.PRIMARY_PROBE)
    w.wait_until(g.is_finished, "the Finished screen")
    img = w.save_at_rest("uninstall-finished")
    expect(not g.has_secondary_button(img), "the uninstall's Finished screen offers Launch")
    expect(s.registry_values() == {}, "the uninstall key is still there")
    for link in (s.start_menu_link, s.desktop_link):
        expect(not os.path.exists(s.linux_path(link)), "%s is still there" % link)
    expect(not os.path.exists(s.linux_path(s.install_dir + "\\velmora-dps-meter.exe")), "the application is still there")
    expect(os.path.exists(settings), "the settings were deleted although that box was unticked")
    w.click(*g.PRIMARY_PROBE)
    expect(w.wait_exit() == 0, "Done: exit code %s" % w.proc.returncode)
    g.wait_for(lambda: not os.path.exists(s.linux_path(s.install_dir + "\\uninstall.exe")),
             "the uninstaller to remove itself")


def uninstall_read_at_length(s):
    """The temporary folder on another volume, so the running uninstaller
    cannot be moved there and a copy of it removes it once it has ended. The
    player reads the Done screen for longer than any fixed wait of that copy
    would last; after the window closes, neither the uninstaller nor the
    folder stays."""
    s.silent_install()
    temp = s.other_volume("t")
    # Wine gives a program started from Linux the user's TEMP and TMP of the
    # registry, not those of its Linux environment.
    for name in ("TEMP", "TMP"):
        s.wine(["reg", "add", "HKCU\\Environment", "/v", name, "/d", temp, "/f"])
    uninstaller = s.linux_path(s.install_dir + "\\uninstall.exe")
    w = s.open(exe=s.install_dir + "\\uninstall.exe")
    w.click(*g.PRIMARY_PROBE)
    w.wait_until(g.is_finished, "the Finished screen")
    expect(os.path.exists(uninstaller), "the uninstaller went while it was running")
    time.sleep(45)
    expect(os.path.exists(uninstaller) and w.alive(), "the uninstaller went while its window was open")
    w.click(*g.PRIMARY_PROBE)
    expect(w.wait_exit() == 0, "Done: exit code %s" % w.proc.returncode)
    g.wait_for(lambda: not os.path.exists(uninstaller), "the clean-up copy to remove the uninstaller")
    g.wait_for(lambda: not os.path.exists(s.linux_path(s.install_dir)), "the clean-up copy to remove the folder")


if __name__ == "__main__":
    g.main({
        "install": install,
        "install-without-options": install_without_options,
        "update": update,
        "running-app": running_app,
        "uninstall": uninstall,
        "uninstall-read-at-length": uninstall_read_at_length,
    })
