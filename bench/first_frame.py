#!/usr/bin/env python3
"""Time to the window's first frame, side by side with a bare GUI process.

  bench/first_frame.py [rounds] [lang ...]     (after scripts/build.sh and one test run)
  BENCH_BEFORE_EXE=<older setup .exe> bench/first_frame.py ...   (the same, with an older build beside it)

Each round starts, in one Wine prefix and on one private Xvfb screen, the
bare GUI-subsystem program (build/bench/bare_gui.exe, which imports user32
and gdi32 and only says when it runs) and then the setup window in each language asked for (default en, ja),
and reads the start-up marks both send with OutputDebugString
(WINEDEBUG=+debugstr). Times are seconds from the moment the benchmark
starts the process. Printed: the median of each stage, the first frame's
lead over the bare start, and the window's peak memory (VmHWM). The bare
OpenGL window (build/bench/bare_gl.exe: borderless, a context, one clear
and swap) runs in each round too, and each window's first frame and peak
memory are also given against it. So does the same window drawing one
textured quad (bare_gl.exe draw: shaders as the OpenGL 3 renderer uses
them; draw-fixed: fixed-function as the OpenGL 2 renderer): what the driver
costs for drawing anything at all. With BENCH_BEFORE_EXE, an older build of
the setup runs in each round as well, in each language ("<lang> before").
"""

import os
import re
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
BUILD = os.environ.get("BUILD_DIR", os.path.join(ROOT, "build"))
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(ROOT, "tests", "gui"))
os.environ.setdefault("VELMORA_WINE_ROOT", os.path.join(BUILD, "wine"))
os.environ.setdefault("VELMORA_SETUP_EXE", os.path.join(BUILD, "VelmoraDpsMeter-Setup.exe"))
import guilib as g  # noqa: E402

MARK = re.compile(r'velmora-startup (\S+) (\d+\.\d+)')
BARE = os.path.join(BUILD, "bench", "bare_gui.exe")
BARE_GL = os.path.join(BUILD, "bench", "bare_gl.exe")


def marks_of(proc, until, timeout=30):
    """Reads the process's error output until the mark `until`; {stage: time}."""
    marks, deadline = {}, time.monotonic() + timeout
    while until not in marks:
        if time.monotonic() > deadline:
            raise RuntimeError("no %s mark; marks so far: %s" % (until, marks))
        proc.error_log.seek(0)
        for stage, at in MARK.findall(proc.error_log.read().decode(errors="replace")):
            marks.setdefault(stage, float(at))
        time.sleep(0.01)
    return marks


def peak_memory_kb(pid):
    """VmHWM of a Linux process (under Wine 8, `wine program.exe` becomes the
    process that runs the program)."""
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def timed_start(session, args, env, until):
    started = time.time()
    proc = session.spawn(args, env=dict(env, WINEDEBUG="err+all,fixme-all,+debugstr"))
    marks = marks_of(proc, until)
    return proc, {stage: at - started for stage, at in marks.items()}


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 10
    langs = sys.argv[2:] or ["en", "ja"]
    session = g.Session("bench-first-frame")
    results = {"bare": [], "bare-gl": []}
    baselines = [("bare-gl", [BARE_GL]), ("bare-gl draw", [BARE_GL, "draw"]), ("bare-gl draw-fixed", [BARE_GL, "draw-fixed"])]
    memory = {}
    windows = [(lang, session.setup_exe, lang) for lang in langs]
    before = os.environ.get("BENCH_BEFORE_EXE")
    if before:
        windows += [(lang + " before", before, lang) for lang in langs]
    try:
        # A running wineserver and desktop, as for any program after the first.
        session.wine(["cmd", "/c", "exit"])
        keeper = session.spawn(["notepad"])
        time.sleep(2)
        for _ in range(rounds):
            proc, t = timed_start(session, [BARE], {}, "start")
            proc.wait(timeout=30)
            results["bare"].append(t)
            for name, args, lang in [(n, a, "en") for n, a in baselines] + [(n, [e], l) for n, e, l in windows]:
                proc, t = timed_start(session, args, {"LC_ALL": g.LOCALES[lang]}, "first-frame")
                time.sleep(0.5)
                memory.setdefault(name, []).append(peak_memory_kb(proc.pid))
                proc.kill()
                proc.wait(timeout=30)
                results.setdefault(name, []).append(t)
        keeper.kill()
    finally:
        session.close()
    bare = statistics.median(r["start"] for r in results["bare"])
    print("bare GUI process start: %.3f s (median of %d)" % (bare, rounds))
    def first_of(name):
        return statistics.median(r["first-frame"] for r in results[name])

    def memory_of(name):
        return statistics.median(m for m in memory[name] if m) / 1024

    print("bare OpenGL window: first frame %.3f s, peak memory %.1f MB" % (first_of("bare-gl"), memory_of("bare-gl")))
    for name, what in [("bare-gl draw", "with shaders"), ("bare-gl draw-fixed", "fixed-function")]:
        print("  drawing one textured quad %s: first frame %.3f s, peak memory %.1f MB, %+.1f MB against the clear" % (
            what, first_of(name), memory_of(name), memory_of(name) - memory_of("bare-gl")))
    for name, _, _ in windows:
        runs = results[name]
        stages = sorted(runs[0], key=lambda s: runs[0][s])
        print("%s window:" % name)
        for stage in stages:
            print("  %-18s %.3f s" % (stage, statistics.median(r[stage] for r in runs if stage in r)))
        first = first_of(name)
        print("  first frame %.3f s after the bare start, %+.3f s against the bare OpenGL window; "
              "peak memory %.1f MB, %+.1f MB against it, %+.1f MB against it drawing with shaders" % (
                  first - bare, first - first_of("bare-gl"), memory_of(name), memory_of(name) - memory_of("bare-gl"),
                  memory_of(name) - memory_of("bare-gl draw")))


if __name__ == "__main__":
    main()
