#!/usr/bin/env python3
"""Screenshots of the install form, the progress screen and the Finished
screen of a setup build in Chinese (both), Japanese and Korean, and in
English and Russian, at 100 %, for looking at the fonts side by side.

    bench/cjk_shots.py <setup.exe> <folder> [lang ...]

Runs the window under Xvfb like the window tests (tests/gui/guilib.py); the
progress screen is held while another setup's transaction holds the lock.
Saves <folder>/<lang>-form.png, -running.png and -finished.png.
"""

import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
BUILD = os.environ.get("BUILD_DIR", os.path.join(ROOT, "build"))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(ROOT, "tests", "gui"))
os.environ.setdefault("VELMORA_WINE_ROOT", os.path.join(BUILD, "wine"))
os.environ.setdefault("VELMORA_APP_EXE", os.path.join(BUILD, "app", "velmora-dps-meter.exe"))
os.environ.setdefault("VELMORA_HOLD_MUTEX", os.path.join(BUILD, "tests", "gui", "hold_mutex.exe"))


def main():
    exe, folder = sys.argv[1], sys.argv[2]
    os.environ["VELMORA_SETUP_EXE"] = exe
    import guilib as g
    os.makedirs(folder, exist_ok=True)
    for lang in sys.argv[3:] or ["zh-hant", "zh-hans", "ja", "ko", "en", "ru"]:
        s = g.Session("cjk-shots-%s-%s" % (os.path.basename(os.path.normpath(folder)), lang))
        try:
            w = s.open(lang=lang)
            w.settle()
            w.shot().save(os.path.join(folder, lang + "-form.png"))
            lock = s.hold_lock()
            w.click(*g.PRIMARY_PROBE)
            w.wait_until(g.is_running, "the progress screen", timeout=10)
            time.sleep(1)
            w.shot().save(os.path.join(folder, lang + "-running.png"))
            lock.release()
            w.wait_until(g.is_finished, "the Finished screen", timeout=30)
            time.sleep(1)
            w.shot().save(os.path.join(folder, lang + "-finished.png"))
        finally:
            s.close()


if __name__ == "__main__":
    main()
