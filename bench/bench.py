#!/usr/bin/env python3
"""Silent install and uninstall under Wine: the setup program against a peer
installer made with Debian's nsis from bench/peer.nsi (solid zlib and solid
lzma), both carrying the same payload and doing the same job.

    bench/bench.py [--runs 7] [--work build-bench]

The payload is a PE file of 16,060,416 bytes made from files on this
machine (Wine's own 64-bit notepad.exe and DLLs), so it compresses like real
code and gives the same bytes on every machine with the same Wine package. The setup program is built around it in <work>/build.

Every run starts from a copy of one clean Wine prefix, on a private Xvfb
screen, with the prefix's wineserver already up and Wine's own start-up
behind it: a first process starts Wine's services, a second one COM, which
starts Wine's desktop and RPC service processes (bench/warm_up.c); on
Windows these are always running, and both installers need COM. A round runs every installer once, in an order that
rotates from round to round. Measured per run: the time from starting
`wine <installer> /S` to its exit; the time from starting
`wine <folder>\\uninstall.exe /S` until the install folder is gone (both
uninstallers finish in a copy of themselves after the started process has
exited); the peak resident memory of the install process (its Linux
process, Wine included); and, as floors, the run time of a GUI program that
does nothing (bench/bare.c) and of one that also imports the system DLLs
both installers import (bench/dlls.c).

The table goes to standard output and to <work>/results.md. Absolute times
vary between machines; the ratios within one run hold.
"""

import argparse
import glob
import os
import platform
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
WINE_PROGRAMS = "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows"
PAYLOAD_SIZE = 16_060_416
MINGW_CC = "x86_64-w64-mingw32-gcc-posix"
INSTALL_DIR = ("AppData", "Local", "Programs", "Velmora DPS Meter")
LINK = "Velmora DPS Meter by Orvik.lnk"
KEY = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VelmoraDpsMeter"


def log(*args):
    print(*args, file=sys.stderr, flush=True)


def run(args, **kwargs):
    return subprocess.run(args, check=True, **kwargs)


def ensure_packages():
    """The project's packages, and nsis for the peer, installed the way
    scripts/install-deps.sh installs them."""
    run([os.path.join(ROOT, "scripts", "install-deps.sh")], stdout=subprocess.DEVNULL)
    if shutil.which("makensis"):
        return
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    run(sudo + ["apt-get", "install", "-y", "-qq", "--no-install-recommends", "nsis"], env=env,
        stdout=subprocess.DEVNULL)


def make_payload(path):
    """notepad.exe followed by the first 2 MiB (code, then data) of each of
    Wine's largest DLLs, cut at PAYLOAD_SIZE: a PE file (the head) with real
    code after it, which compresses to about a third like a shipped program.
    The smaller DLLs would not do: they are mostly padding."""
    dlls = sorted(glob.glob(os.path.join(WINE_PROGRAMS, "*.dll")), key=lambda f: (-os.path.getsize(f), f))
    parts = [(os.path.join(WINE_PROGRAMS, "notepad.exe"), None)] + [(f, 2 << 20) for f in dlls]
    left = PAYLOAD_SIZE
    with open(path + ".tmp", "wb") as out:
        for source, most in parts:
            with open(source, "rb") as f:
                chunk = f.read(left if most is None else min(left, most))
            out.write(chunk)
            left -= len(chunk)
            if left == 0:
                break
    if left:
        sys.exit("not enough files in %s for a %d-byte payload" % (WINE_PROGRAMS, PAYLOAD_SIZE))
    os.replace(path + ".tmp", path)


def build_setup(work, payload):
    build = os.path.join(work, "build")
    env = dict(os.environ, BUILD_DIR=build)
    run([os.path.join(ROOT, "scripts", "build.sh"), "-DBUILD_TESTING=OFF", "-DVELMORA_APP_EXE=" + payload], env=env,
        stdout=subprocess.DEVNULL)
    return os.path.join(build, "VelmoraDpsMeter-Setup.exe"), os.path.join(build, "payload", "payload.deflate")


def build_peer(work, compressor, payload, name):
    out = os.path.join(work, name)
    # EstimatedSize: the payload and an uninstaller of about its size.
    size_kb = 2 * os.path.getsize(payload) // 1024 if os.path.getsize(payload) else 0
    run(["makensis", "-V1", "-DCOMPRESSOR=" + compressor, "-DPAYLOAD=" + payload, "-DSIZE_KB=%d" % size_kb,
         "-DOUTFILE=" + out, os.path.join(HERE, "peer.nsi")], stdout=subprocess.DEVNULL)
    return out


def build_program(work, name, *libraries):
    out = os.path.join(work, name + ".exe")
    run([MINGW_CC, "-O2", "-municode", "-mwindows", "-s", "-o", out, os.path.join(HERE, name + ".c")] + list(libraries))
    return out


class Xvfb:
    """A private X screen: a GUI process under Wine without one costs more."""

    def __init__(self):
        read, write = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten",
                                      "tcp", "-noreset"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            self.proc.kill()
            sys.exit("Xvfb did not start")
        self.display = ":" + number

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


class Prefix:
    """A copy of the clean template prefix with its wineserver running."""

    def __init__(self, template, path, display):
        shutil.rmtree(path, ignore_errors=True)
        run(["cp", "-a", template, path])
        self.path = path
        self.env = dict(os.environ, WINEPREFIX=path, WINEDEBUG="-all", LC_ALL="C.UTF-8", DISPLAY=display,
                        WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d")
        self.env.pop("LANGUAGE", None)
        run(["wineserver", "-p"], env=self.env)
        users = [u for u in os.listdir(os.path.join(path, "drive_c", "users")) if u != "Public"]
        self.user_dir = os.path.join(path, "drive_c", "users", users[0])
        self.install_dir = os.path.join(self.user_dir, *INSTALL_DIR)

    def start(self, args):
        return subprocess.Popen(["wine"] + args, env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def timed(self, args):
        """Seconds from start to exit, exit code, peak resident KiB."""
        begin = time.perf_counter()
        proc = self.start(args)
        _, status, usage = os.wait4(proc.pid, 0)
        seconds = time.perf_counter() - begin
        proc.returncode = os.waitstatus_to_exitcode(status)
        return seconds, proc.returncode, usage.ru_maxrss

    def windows_path(self, linux_path):
        return "C:" + os.path.relpath(linux_path, os.path.join(self.path, "drive_c")).replace("/", "\\")

    def registry_value_count(self):
        out = subprocess.run(["wine", "reg", "query", KEY], env=self.env, capture_output=True, text=True).stdout
        return sum(1 for line in out.splitlines() if line.startswith("    ") and "REG_" in line)

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env, stderr=subprocess.DEVNULL)
        shutil.rmtree(self.path, ignore_errors=True)


def one_run(template, work, display, programs, installer):
    prefix = Prefix(template, os.path.join(work, "prefix"), display)
    try:
        # Wine's own start-up: services, then the desktop and the RPC service.
        for program in (programs["bare"], programs["warm_up"]):
            prefix.timed([program])
        floor, _, _ = prefix.timed([programs["bare"]])
        dll_floor, _, _ = prefix.timed([programs["dlls"]])
        install, code, peak_kib = prefix.timed([installer, "/S"])
        if code != 0:
            sys.exit("%s /S exited with %d" % (installer, code))
        made = [os.path.join(prefix.install_dir, "velmora-dps-meter.exe"), os.path.join(prefix.install_dir, "uninstall.exe"),
                os.path.join(prefix.user_dir, "Desktop", LINK),
                os.path.join(prefix.user_dir, "AppData", "Roaming", "Microsoft", "Windows", "Start Menu", "Programs", LINK)]
        missing = [p for p in made if not os.path.exists(p)]
        if missing or os.path.getsize(made[0]) != PAYLOAD_SIZE:
            sys.exit("%s /S did not install everything: missing %s" % (installer, missing))
        values = prefix.registry_value_count()
        if values != 11:
            sys.exit("%s /S wrote %d values of the uninstall key, not 11" % (installer, values))
        uninstaller = prefix.windows_path(made[1])
        begin = time.perf_counter()
        proc = prefix.start([uninstaller, "/S"])
        while os.path.exists(prefix.install_dir):
            if time.perf_counter() - begin > 60:
                sys.exit("%s /S left the install folder in place" % uninstaller)
            time.sleep(0.002)
        uninstall = time.perf_counter() - begin
        proc.wait()
        return {"floor": floor, "dll_floor": dll_floor, "install": install, "uninstall": uninstall, "peak_mib": peak_kib / 1024}
    finally:
        prefix.close()


def summary(values):
    return statistics.median(values), min(values), max(values)


def machine():
    cpu = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo") if line.startswith("model name")),
               platform.processor())
    wine = subprocess.run(["wine", "--version"], capture_output=True, text=True).stdout.strip()
    debian = open("/etc/debian_version").read().strip() if os.path.exists("/etc/debian_version") else "?"
    makensis = subprocess.run(["makensis", "-VERSION"], capture_output=True, text=True).stdout.strip()
    load = os.getloadavg()[0]
    return "%s, %d logical CPUs, Debian %s, %s, makensis %s; load average %.1f at the start" % (
        cpu, os.cpu_count(), debian, wine, makensis, load)


def table(names, results, sizes, overheads, runs):
    def cell(values, unit, digits):
        median, low, high = summary(values)
        return "%.*f %s (%.*f–%.*f)" % (digits, median, unit, digits, low, digits, high)

    rows = ["| %d runs each; median (min–max) | %s |" % (runs, " | ".join(names)),
            "|---|" + "---|" * len(names)]
    for key, what, unit, digits in [("install", "silent install", "s", 3),
                                    ("uninstall", "silent uninstall, until the folder is gone", "s", 3),
                                    ("peak_mib", "peak resident memory of the install", "MiB", 1)]:
        rows.append("| %s | %s |" % (what, " | ".join(cell([r[key] for r in results[n]], unit, digits) for n in names)))
    own = {n: [r["install"] - r["floor"] for r in results[n]] for n in names}
    rows.append("| install minus a bare GUI process start | %s |" % " | ".join(cell(own[n], "s", 3) for n in names))
    own_dlls = {n: [r["install"] - r["dll_floor"] for r in results[n]] for n in names}
    rows.append("| install minus a start with an installer's system DLLs | %s |" % " | ".join(
        cell(own_dlls[n], "s", 3) for n in names))
    rows.append("| setup file | %s |" % " | ".join("{:,} bytes".format(sizes[n]) for n in names))
    rows.append("| the file minus its compressed payload | %s |" % " | ".join(
        "{:,} bytes".format(overheads[n]) for n in names))
    floors = [r["floor"] for n in names for r in results[n]]
    rows.append("")
    rows.append("- bare GUI process start (bench/bare.c): %s" % cell(floors, "s", 3))
    rows.append("- the same with an installer's system DLLs (bench/dlls.c): %s" % cell(
        [r["dll_floor"] for n in names for r in results[n]], "s", 3))
    ours = names[0]
    for peer in names[1:]:
        ratio = {k: statistics.median([r[k] for r in results[ours]]) / statistics.median([r[k] for r in results[peer]])
                 for k in ("install", "uninstall", "peak_mib")}
        ratio["own"] = statistics.median(own[ours]) / statistics.median(own[peer])
        rows.append("- %s / %s: install %.2f, install minus process start %.2f, uninstall %.2f, memory %.2f, "
                    "file %.2f" % (ours, peer, ratio["install"], ratio["own"], ratio["uninstall"], ratio["peak_mib"],
                                    sizes[ours] / sizes[peer]))
    return "\n".join(rows)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--work", default=os.path.join(ROOT, "build-bench"))
    args = parser.parse_args()
    work = os.path.abspath(args.work)
    os.makedirs(work, exist_ok=True)

    ensure_packages()
    where = machine()
    payload = os.path.join(work, "velmora-dps-meter.exe")
    make_payload(payload)
    empty = os.path.join(work, "empty.bin")
    open(empty, "wb").close()
    log("building the setup program around a %d-byte payload" % PAYLOAD_SIZE)
    setup, packed = build_setup(work, payload)
    programs = {"bare": build_program(work, "bare"), "warm_up": build_program(work, "warm_up", "-lole32"),
                "dlls": build_program(work, "dlls", "-lgdi32", "-limm32", "-lshell32", "-lole32", "-loleaut32")}
    installers = {"this setup": setup,
                  "NSIS zlib": build_peer(work, "zlib", payload, "peer-zlib.exe"),
                  "NSIS lzma": build_peer(work, "lzma", payload, "peer-lzma.exe")}
    sizes = {n: os.path.getsize(p) for n, p in installers.items()}
    overheads = {"this setup": sizes["this setup"] - os.path.getsize(packed),
                 "NSIS zlib": os.path.getsize(build_peer(work, "zlib", empty, "peer-zlib-empty.exe")),
                 "NSIS lzma": os.path.getsize(build_peer(work, "lzma", empty, "peer-lzma-empty.exe"))}

    template = os.path.join(work, "template")
    if not os.path.isdir(template):
        log("making the template prefix")
        run([os.path.join(ROOT, "scripts", "wine-prefix.sh"), template])
    names = list(installers)
    results = {n: [] for n in names}
    xvfb = Xvfb()
    try:
        for round_ in range(args.runs):
            order = names[round_ % len(names):] + names[:round_ % len(names)]
            for name in order:
                results[name].append(one_run(template, work, xvfb.display, programs, installers[name]))
                log("round %d %s: %s" % (round_ + 1, name, {k: round(v, 3) for k, v in results[name][-1].items()}))
    finally:
        xvfb.stop()
    text = "%s\n\nMachine: %s.\n" % (table(names, results, sizes, overheads, args.runs), where)
    with open(os.path.join(work, "results.md"), "w") as f:
        f.write(text)
    print(text)


if __name__ == "__main__":
    main()
