"""Driving the real installer window under Wine on an X display of its own.

Every case gets a fresh Wine prefix, copied from the test run's template, and
its own Xvfb screen (1920 x 1080, so the window opens at 530,280), so cases
run in parallel and never see each other's windows, pointer or keyboard
focus. The
window is driven with xdotool (XTEST: real pointer and key events, as a
person makes them) and looked at through screenshots of the X screen.

Coordinates given to Window methods are window-relative logical points. The
window runs at DPI scale 1 unless a case sets Session.scale (and Wine's DPI
to match), so they are pixels of the screenshot too.

Environment (set by tests/gui/CMakeLists.txt):
  VELMORA_WINE_ROOT    the test run's Wine root (template/ is the prefix to copy)
  VELMORA_SETUP_EXE    the setup executable (a Linux path)
  VELMORA_APP_EXE      the application it carries (a Linux path)
  VELMORA_HOLD_FILE    the hold_file helper (a Linux path)
  VELMORA_FOREGROUND   the foreground helper (a Linux path)
  VELMORA_HOLD_MUTEX   the hold_mutex helper (a Linux path)
  VELMORA_FAKE_APP     the misbehaving stand-in application (a Linux path)
  VELMORA_BANNER       the banner picture the window shows
  VELMORA_GUI_SHOTS    folder for the screenshots the cases save
"""

import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

TITLE_PREFIX = "Velmora DPS Meter by Orvik \u2014 "
TRANSACTION_MUTEX = "Local\\VelmoraDpsMeterByOrvik.Setup.Transaction"


def app_window():
    """The title of the stand-in application's window: the name and the build's version."""
    return "Velmora DPS Meter " + os.environ["VELMORA_VERSION"]


# Colours of the window (RGB).
WINDOW_BG = (18, 20, 26)
DEEP_BG = (11, 12, 16)
TEXT_COLOR = (236, 238, 242)
MUTED_TEXT = (160, 166, 176)
ACCENT = (232, 190, 92)
WARNING = (240, 170, 80)
ON_ACCENT = (26, 20, 5)

WINE_OVERRIDES = "mscoree=;mshtml=;winemenubuilder.exe=d"

# Wine takes the Windows UI language from LC_ALL, and the code page of Linux
# file names too: with a locale this machine has not generated, names
# outside ASCII do not map. Helpers run with C.UTF-8 (English, UTF-8 names).
UNICODE_LOCALE = "C.UTF-8"
# LC_ALL for each of the window's languages.
LOCALES = {
    "ru": "ru_RU.UTF-8", "en": "en_US.UTF-8", "de": "de_DE.UTF-8", "fr": "fr_FR.UTF-8",
    "es": "es_ES.UTF-8", "pl": "pl_PL.UTF-8", "it": "it_IT.UTF-8", "pt": "pt_BR.UTF-8",
    "uk": "uk_UA.UTF-8", "zh-hans": "zh_CN.UTF-8", "zh-hant": "zh_TW.UTF-8",
    "ko": "ko_KR.UTF-8", "ja": "ja_JP.UTF-8",
}


class CaseFailed(Exception):
    pass


def error_output(proc):
    """What a spawned program wrote on its error output, less Wine's usual line."""
    proc.error_log.seek(0)
    lines = proc.error_log.read().decode(errors="replace").splitlines()
    return " | ".join(line for line in lines if "it looks like wine32 is missing" not in line)[-2000:] or "nothing"


def blend(fg, bg, alpha):
    """fg drawn with opacity alpha (0..1) over bg."""
    return tuple(round(f * alpha + b * (1 - alpha)) for f, b in zip(fg, bg))


def close_to(a, b, tolerance=3):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def text_pixels(pixels, colour, bg):
    """How many of the pixels are colour drawn over bg with at least half
    coverage: the body of antialiased text in that colour. Small text seldom
    reaches its full colour, and which glyphs do depends on the text."""
    shades = [blend(colour, bg, a / 20) for a in range(10, 21)]
    return sum(any(close_to(p, shade, 6) for shade in shades) for p in pixels)


def white_over(bg, alpha8):
    return blend((255, 255, 255), bg, alpha8 / 255)


class Image:
    """An RGB screenshot of the window."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    @staticmethod
    def from_ppm(ppm):
        # P6 header: magic, width, height, maximum value, then the pixels.
        fields, pos = [], 0
        while len(fields) < 4:
            while ppm[pos:pos + 1].isspace():
                pos += 1
            if ppm[pos:pos + 1] == b"#":
                pos = ppm.index(b"\n", pos) + 1
                continue
            end = pos
            while not ppm[end:end + 1].isspace():
                end += 1
            fields.append(ppm[pos:end])
            pos = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise ValueError("not an 8-bit binary PPM")
        width, height = int(fields[1]), int(fields[2])
        return Image(width, height, ppm[pos + 1:pos + 1 + width * height * 3])

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def pixels(self, x0, y0, x1, y1):
        """The pixels of the rectangle [x0, x1) x [y0, y1), row by row."""
        return [self.pixel(x, y) for y in range(y0, y1) for x in range(x0, x1)]

    def crop(self, x0, y0, x1, y1):
        rows = [self.data[(y * self.width + x0) * 3:(y * self.width + x1) * 3] for y in range(y0, y1)]
        return Image(x1 - x0, y1 - y0, b"".join(rows))

    def save(self, path):
        header = b"P6\n%d %d\n255\n" % (self.width, self.height)
        subprocess.run(["convert", "ppm:-", path], input=header + self.data, check=True)


def banner_difference(img):
    """Mean difference per channel between the banner and the picture scaled
    to cover it (400 x 749 to 298 x 558, anchored at the top), over the part
    that neither the right-edge fade nor the bottom shade covers."""
    ref = Image.from_ppm(subprocess.run(
        ["convert", os.environ["VELMORA_BANNER"], "-filter", "Box", "-resize", "298x558!", "-depth", "8", "ppm:-"],
        capture_output=True, check=True).stdout)
    total = count = 0
    for y in range(10, 370, 2):
        for x in range(10, 220, 2):
            total += sum(abs(a - b) for a, b in zip(img.pixel(1 + x, 1 + y), ref.pixel(x, y)))
            count += 3
    return total / count


def copy_prefix(source, target):
    """A Wine prefix of its own for one case. Wine's system32 (nine tenths of
    a prefix, and never written by a case) is hard-linked, the rest copied:
    a full copy per case made the disk the bottleneck of a parallel run."""
    def copy(src, dst):
        try:
            shutil.copy2(src, dst)
        except FileNotFoundError:
            pass  # a temporary file of a wineserver saving the registry

    system32 = os.path.join("drive_c", "windows", "system32")
    shutil.copytree(source, target, symlinks=True, copy_function=copy,
                    ignore=lambda folder, names: ["system32"] if os.path.relpath(folder, source) == os.path.dirname(
                        system32) else [])
    subprocess.run(["cp", "-al", os.path.join(source, system32), os.path.join(target, system32)], check=True)
    for name in ("system.reg", "user.reg", "drive_c"):
        if not os.path.exists(os.path.join(target, name)):
            raise CaseFailed("the copy of the run's prefix lacks " + name)


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, **kwargs)


class Session:
    """One case's Wine prefix and X display."""

    def __init__(self, name, screen="1920x1080"):
        self.name = name
        self.root = os.environ["VELMORA_WINE_ROOT"]
        self.setup_exe = os.environ["VELMORA_SETUP_EXE"]
        self.shots = os.environ.get("VELMORA_GUI_SHOTS") or os.path.join(tempfile.gettempdir(), "velmora-gui-shots")
        os.makedirs(self.shots, exist_ok=True)
        self.prefix = os.path.join(self.root, "own", "gui-" + name)
        self.processes = []
        self.xvfb = None
        self.other_volumes = []
        self.scale = 1.0  # the window's DPI scale
        shutil.rmtree(self.prefix, ignore_errors=True)
        os.makedirs(os.path.dirname(self.prefix), exist_ok=True)
        copy_prefix(os.path.join(self.root, "template"), self.prefix)
        self.display = self._start_xvfb(screen)
        self.env = dict(os.environ, WINEPREFIX=self.prefix, DISPLAY=self.display, WINEDEBUG="err+all,fixme-all",
                        WINEDLLOVERRIDES=WINE_OVERRIDES, LC_ALL=UNICODE_LOCALE)
        self.env.pop("LANGUAGE", None)
        self.user = self._user_name()

    def _start_xvfb(self, screen):
        # -noreset: an X server resets when its last client leaves, and one
        # that connects meanwhile is turned away. Before Wine's desktop
        # process holds its connection, xdotool's short visits would be the
        # last client over and over, and Wine would find no display.
        # Display numbers are drawn at random from a range of their own, not
        # the lowest free one that a case which has just ended gives up.
        for number in random.sample(range(200, 1000), 40):
            read_end, write_end = os.pipe()
            self.xvfb = subprocess.Popen(
                ["Xvfb", ":%d" % number, "-displayfd", str(write_end), "-screen", "0", screen + "x24",
                 "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,), stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
            os.close(write_end)
            # Xvfb writes the number once it accepts connections, and exits
            # when the number is taken.
            with os.fdopen(read_end, "rb") as pipe:
                ready = pipe.readline().strip() == str(number).encode()
            if ready:
                return ":%d" % number
            self.xvfb.wait()
        self.xvfb = None
        raise CaseFailed("no Xvfb display could be started")

    def _user_name(self):
        users = os.path.join(self.prefix, "drive_c", "users")
        return next(u for u in sorted(os.listdir(users)) if u != "Public")

    # Paths of the prefix, Linux side and Windows side.
    def linux_path(self, windows_path):
        assert windows_path[1:3] == ":\\"
        drive = windows_path[0].lower()
        base = os.path.join(self.prefix, "drive_c") if drive == "c" else os.path.realpath(
            os.path.join(self.prefix, "dosdevices", drive + ":"))
        return os.path.join(base, *windows_path[3:].split("\\"))

    @property
    def install_dir(self):
        return "C:\\users\\%s\\AppData\\Local\\Programs\\Velmora DPS Meter" % self.user

    @property
    def start_menu_link(self):
        return ("C:\\users\\%s\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\"
                "Velmora DPS Meter by Orvik.lnk" % self.user)

    @property
    def desktop_link(self):
        return "C:\\users\\%s\\Desktop\\Velmora DPS Meter by Orvik.lnk" % self.user

    def wine(self, args, env=None, timeout=120, cwd=None):
        """Runs a Windows program to its end; returns the CompletedProcess."""
        return subprocess.run(["wine"] + list(args), env=dict(self.env, **(env or {})), cwd=cwd,
                              capture_output=True, text=True, timeout=timeout)

    def spawn(self, args, env=None, cwd=None, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL):
        """Starts a Windows program; its error output goes to a file of its own."""
        log = tempfile.TemporaryFile()
        proc = subprocess.Popen(["wine"] + list(args), env=dict(self.env, **(env or {})), cwd=cwd, stdin=stdin,
                                stdout=stdout, stderr=log)
        proc.error_log = log
        self.processes.append(proc)
        return proc

    def hold(self, path, exclusive=False):
        """Another process holds the file open (hold_file) until released."""
        return Holder(self, path, exclusive)

    def hold_lock(self):
        """Another setup's transaction: hold_mutex owns the program's
        transaction lock until released, so a job of the window waits with its
        progress screen up (for up to a minute)."""
        return LockHolder(self)

    def registry_values(self):
        """The product's uninstall key as {name: data}, empty when it is absent."""
        result = self.wine(["reg", "query", "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
                            "VelmoraDpsMeter"])
        if result.returncode != 0:
            if "Unable to find" in result.stdout + result.stderr:
                return {}
            raise CaseFailed("reg query failed (%d): %s %s" % (result.returncode, result.stdout, result.stderr[-500:]))
        values = {}
        for line in result.stdout.splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) >= 2 and parts[1].startswith("REG_"):
                values[parts[0]] = parts[2] if len(parts) == 3 else ""
        return values

    def silent_install(self):
        result = self.wine([self.setup_exe, "/S"])
        if result.returncode != 0:
            raise CaseFailed("the silent install exited with %d" % result.returncode)

    def open(self, args=(), lang="en", cwd=None, exe=None, env=None):
        """Starts the setup program in window mode and waits for its first
        frame. lang None: English with UTF-8 file names (C.UTF-8)."""
        extra = dict(env or {}, LC_ALL=LOCALES[lang] if lang else UNICODE_LOCALE)
        proc = self.spawn([exe or self.setup_exe] + list(args), env=extra, cwd=cwd)
        window = Window(self, proc)
        window.find()
        return window

    def x(self, *args):
        return run(["xdotool"] + list(args), env=self.env)

    def keys_for(self, text):
        """Gives every character of the text that the X keyboard map lacks a
        key of its own, for the rest of the session. xdotool would lend one
        spare key to each such character in turn and take it back after the
        press; Wine reads what a key stands for only when the window
        translates the key's message, which on a busy machine comes after the
        key stands for the next character or for nothing, and the letter is
        then typed wrong or not at all."""
        wanted = sorted({c for c in text if not " " <= c <= "~"})
        if not wanted:
            return
        out = run(["xmodmap", "-pke"], env=self.env).stdout
        bound = {line.split("=")[1].split()[0] for line in out.splitlines() if line.split("=")[1].split()}
        new = [c for c in wanted if "U%04X" % ord(c) not in bound]
        free = [line.split()[1] for line in out.splitlines() if not line.split("=")[1].split()]
        if len(free) < len(new):
            raise CaseFailed("the X keyboard map has no free key for %d more characters" % len(new))
        # The lowest free keys: Wine gives the keys it does not know virtual
        # key codes from a short list, in the order of their X key codes,
        # and a key left without one types nothing.
        expressions = ["keycode %s = U%04X" % (code, ord(c)) for code, c in zip(free, new)]
        result = run(["xmodmap"] + [arg for e in expressions for arg in ("-e", e)], env=self.env)
        if result.returncode != 0:
            raise CaseFailed("xmodmap refused %s: %s" % (expressions, result.stderr.strip()))

    def other_volume(self, letter):
        """A drive letter leading to a folder on another Linux file system
        (/dev/shm): to Windows programs another volume, across which a file
        cannot be renamed. Returns its root, "T:\\" for "t"."""
        folder = tempfile.mkdtemp(prefix="velmora-gui-", dir="/dev/shm")
        self.other_volumes.append(folder)
        os.symlink(folder, os.path.join(self.prefix, "dosdevices", letter.lower() + ":"))
        return letter.upper() + ":\\"

    def foreground_helper(self, args, what, timeout=15):
        """Runs the foreground helper (it waits for a window) with these arguments."""
        result = self.wine([os.environ["VELMORA_FOREGROUND"]] + args + [str(timeout)], timeout=timeout + 30)
        if result.returncode != 0:
            raise CaseFailed("waited %d s for %s; the foreground window is %r" % (timeout, what, result.stdout.strip()))

    def app_window_shown(self):
        """Whether the installed (stand-in) application shows its window."""
        return bool(self.x("search", "--onlyvisible", "--name", app_window()).stdout.split())

    def close(self):
        for proc in self.processes:
            if proc.poll() is None:
                proc.kill()
        subprocess.run(["wineserver", "-k"], env=self.env, stderr=subprocess.DEVNULL)
        for proc in self.processes:
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                pass
        if self.xvfb:
            os.killpg(self.xvfb.pid, signal.SIGTERM)
            self.xvfb.wait()
        shutil.rmtree(self.prefix, ignore_errors=True)
        for folder in self.other_volumes:
            shutil.rmtree(folder, ignore_errors=True)


class Holder:
    """A hold_file process keeping one file open."""

    def __init__(self, session, path, exclusive):
        args = [os.environ["VELMORA_HOLD_FILE"]] + (["--exclusive"] if exclusive else []) + [path]
        self.proc = session.spawn(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        if self.proc.stdout.readline().strip() != b"held":
            raise CaseFailed("hold_file could not open " + path)

    def release(self):
        self.proc.stdin.close()
        self.proc.wait(timeout=20)


class LockHolder:
    """A hold_mutex process owning the transaction lock."""

    def __init__(self, session):
        self.proc = session.spawn([os.environ["VELMORA_HOLD_MUTEX"], TRANSACTION_MUTEX], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE)
        if self.proc.stdout.readline().strip() != b"held":
            raise CaseFailed("hold_mutex could not own the lock: " + error_output(self.proc))

    def release(self):
        self.proc.stdin.close()
        self.proc.wait(timeout=20)


class Window:
    """The installer window of one started setup process."""

    def __init__(self, session, proc):
        self.session, self.proc = session, proc
        self.xid = None
        self.name = ""

    def find(self, timeout=40):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise CaseFailed("the setup program exited with %d before its window opened; it said: %s" % (
                    self.proc.returncode, error_output(self.proc)))
            for xid in self.session.x("search", "--onlyvisible", "--pid", str(self.proc.pid)).stdout.split():
                name = self.session.x("getwindowname", xid).stdout.rstrip("\n")
                if name.startswith("Velmora DPS Meter by Orvik"):
                    self.xid, self.name = xid, name
                    # The first frame is drawn: the gap between banner and
                    # column shows the panel colour.
                    gap = self.pixel_of(*PANEL_GAP)
                    self.wait_until(lambda img: img.pixel(*gap) == WINDOW_BG, "the first frame", timeout=20)
                    return
            time.sleep(0.05)
        raise CaseFailed("no installer window appeared within %d s" % timeout)

    # What the X server knows.
    def position(self):
        out = self.session.x("getwindowgeometry", self.xid).stdout
        for line in out.splitlines():
            line = line.strip()
            if line.startswith("Position:"):
                x, y = line.split()[1].split(",")
                return int(x), int(y)
        raise CaseFailed("the window has no geometry: " + out)

    def mapped(self):
        out = run(["xwininfo", "-id", self.xid], env=self.session.env).stdout
        return "IsViewable" in out

    def alive(self):
        return self.proc.poll() is None

    def shot(self):
        # import waits for a click to choose a window when it cannot read
        # this one (it is going away): give up after a while.
        try:
            out = subprocess.run(["import", "-window", self.xid, "-depth", "8", "ppm:-"], env=self.session.env,
                                 capture_output=True, timeout=10)
        except subprocess.TimeoutExpired:
            raise CaseFailed("no screenshot of the window within 10 s")
        if out.returncode != 0 or not out.stdout:
            raise CaseFailed("no screenshot of the window: " + out.stderr.decode(errors="replace"))
        return Image.from_ppm(out.stdout)

    def save(self, name, image=None):
        path = os.path.join(self.session.shots, name + ".png")
        (image or self.shot()).save(path)
        return path

    def save_at_rest(self, name):
        """Saves a screenshot with the pointer on the bare panel and no button
        drawn hovered; returns it."""
        self.move(*PANEL_GAP)
        image = self.wait_until(at_rest, "the buttons to show no hover")
        self.save(name, image)
        return image

    def wait_until(self, predicate, what, timeout=15):
        """Polls screenshots until predicate(image) holds; returns that image."""
        deadline = time.monotonic() + timeout
        image = None
        while True:
            try:
                image = self.shot()
                if predicate(image):
                    return image
            except CaseFailed:
                if not self.alive():
                    raise CaseFailed("the window went away while waiting for %s" % what)
            if time.monotonic() > deadline:
                break
            time.sleep(0.05)
        path = self.save("%s-timeout" % self.session.name, image) if image else "(no screenshot)"
        raise CaseFailed("waited %d s for %s; last screenshot: %s" % (timeout, what, path))

    def pixel_of(self, x, y):
        """The screenshot pixel of a point."""
        return round(x * self.session.scale), round(y * self.session.scale)

    # Input, in window-relative points.
    def absolute(self, x, y):
        ox, oy = self.position()
        px, py = self.pixel_of(x, y)
        return ox + px, oy + py

    def move(self, x, y):
        self.session.x("mousemove", *map(str, self.absolute(x, y)))

    def click(self, x, y):
        ax, ay = self.absolute(x, y)
        self.session.x("mousemove", str(ax), str(ay))
        time.sleep(0.05)
        self.session.x("click", "1")

    def key(self, name):
        self.session.x("key", name)

    def focus(self, after_launch=False):
        """Gives the window the keyboard focus the way a person does: a click
        on the bare panel between the banner and the content column; returns
        once the window has the foreground, which gets the keys (whatever X
        window the pointer is over).

        after_launch: this window has just started the application, whose
        window takes the foreground when it first shows, maybe only after the
        click; so that comes first."""
        if after_launch:
            self.session.foreground_helper(["--shown", app_window()], "the launched application's window to show")
        self.click(*PANEL_GAP)
        self.session.foreground_helper([self.name], "the installer window to take the foreground after a click")

    def drag(self, x, y, dx, dy, steps=10):
        """Presses the primary button at (x, y), moves the pointer by (dx, dy)
        in steps and releases it there."""
        ax, ay = self.absolute(x, y)
        dx, dy = self.pixel_of(dx, dy)
        self.session.x("mousemove", str(ax), str(ay))
        time.sleep(0.05)
        self.session.x("mousedown", "1")
        time.sleep(0.05)
        for i in range(1, steps + 1):
            self.session.x("mousemove", str(ax + dx * i // steps), str(ay + dy * i // steps))
            time.sleep(0.03)
        self.session.x("mouseup", "1")

    def settle(self):
        """Returns once the window has handled all input sent so far: input is
        handled in order, so when the close button shows its hover colour,
        everything before the pointer's move onto it has had its frame. The
        pointer then goes back to the bare panel. Fails when the window goes
        away instead (a key before closed it)."""
        self.move(*CLOSE_CENTRE)
        self.wait_until(lambda img: close_cross_colour(img) == TEXT_COLOR, "the close button's hover colour")
        self.move(*PANEL_GAP)
        self.wait_until(lambda img: close_cross_colour(img) == MUTED_TEXT, "the close button's normal colour")
        expect(self.alive() and self.mapped(), "the window closed")

    def type(self, text):
        self.session.keys_for(text)
        self.session.x("type", "--delay", "15", text)

    def wait_exit(self, timeout=20):
        """The exit code of the setup process, or a failure when it keeps running."""
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise CaseFailed("the setup program is still running %d s later" % timeout)


# Recognising the screens. The positions follow the window's layout: the
# content column starts at x 323, its body at y 85; the button row is the
# bottom 34 points of the column (y 466 to 500), the primary button at its
# right end (x up to 838).
PANEL_GAP = (310, 300)        # bare panel between the banner and the content column
STATUS_ICON = (346, 93)       # in the Finished / Failure icon's disc (centre 346,108), clear of its mark
PRIMARY_PROBE = (832, 483)    # inside the primary button, clear of its label
SECONDARY_PROBE = (695, 483)  # inside an English secondary button (right of its label)
CLOSE_BUTTON = (816, 15, 838, 37)
CLOSE_CENTRE = (827, 26)
# The two checkboxes of the install form (their boxes, 18 points square).
DESKTOP_BOX = (331, 270)
LAUNCH_BOX = (331, 304)
RUNNING_BOX = (328, 385)      # inside the update form's running-application box, clear of its text
RUNNING_BOX_FILL = blend(WARNING, WINDOW_BG, 22 / 255)
FIELD_PROBE = (700, 218)        # inside the install form's folder field, right of its text
FIELD_TEXT = (332, 206, 700, 230)  # inside the folder field, where its text runs


def is_finished(img):
    return close_to(img.pixel(*STATUS_ICON), ACCENT, 2) and close_to(img.pixel(*PRIMARY_PROBE), ACCENT, 2)


def is_failure(img):
    return close_to(img.pixel(*STATUS_ICON), WARNING, 2)


def is_install_form(img):
    # The folder field's dark fill.
    return img.pixel(*FIELD_PROBE) == DEEP_BG


def progress_bar_row(img):
    """The y of the progress bar's track (DeepBg at the right end of the column), or None."""
    for y in range(120, 260):
        if img.pixel(836, y) == DEEP_BG and img.pixel(600, y) == DEEP_BG:
            return y
    return None


def is_running(img):
    return progress_bar_row(img) is not None


def has_secondary_button(img):
    # The quiet fill (white at alpha 14) over the panel.
    return close_to(img.pixel(*SECONDARY_PROBE), white_over(WINDOW_BG, 14), 3)


def close_cross_colour(img):
    """The brightest pixel of the close button's cross, or None when no cross is drawn."""
    x0, y0, x1, y1 = CLOSE_BUTTON
    brightest = max(img.pixels(x0 + 5, y0 + 5, x1 - 5, y1 - 5), key=sum)
    return brightest if sum(brightest) > sum(WINDOW_BG) + 90 else None


def at_rest(img):
    # A hovered button grows by one point: the pixel right of the primary
    # button is then its outline.
    return img.pixel(838, 483) == WINDOW_BG and close_cross_colour(img) in (MUTED_TEXT, None)


def main(cases, screens=None):
    """Runs the case named on the command line (each case is one ctest test);
    --list prints the names of the cases. screens: the X screen size of cases
    that need another than 1920 x 1080."""
    if sys.argv[1:] == ["--list"]:
        print("\n".join(cases))
        return
    if len(sys.argv) != 2 or sys.argv[1] not in cases:
        print("usage: %s <case>; cases: %s" % (sys.argv[0], ", ".join(cases)), file=sys.stderr)
        sys.exit(2)
    name = sys.argv[1]
    script = os.path.basename(sys.argv[0]).replace("_test.py", "")
    session = Session(script + "." + name, **({"screen": screens[name]} if screens and name in screens else {}))
    try:
        cases[name](session)
    except CaseFailed as failure:
        print("FAIL: %s: %s" % (session.name, failure))
        sys.exit(1)
    except Exception:
        traceback.print_exc()
        sys.exit(1)
    finally:
        session.close()
    print("%s: passed" % name)


def wait_for(condition, what, timeout=15):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise CaseFailed("waited %d s for %s" % (timeout, what))
        time.sleep(0.1)


def expect(condition, message):
    if not condition:
        raise CaseFailed(message)
