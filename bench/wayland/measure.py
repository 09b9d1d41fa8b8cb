"""Start to overlay (and, where the desktop lets us drag, release to viewer)
in a Wayland session, beside a bare Qt full-screen window, and the screen
copy alone through each road the desktop offers, all in one run. Runs inside
the desktop's test bed.

Usage: measure.py DESKTOP RUNS BILDFANG BARE_WINDOW COPY_TIMER [DESKTOP ARGS...]

DESKTOP names a class below that knows how to see a program's full-screen
window appear on that desktop (the same way for the bare window and for
Bildfang) and which copy roads it has; another desktop needs only such a
class."""
import collections
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import threading
import time


class Sway:
    """Window events from sway's IPC, each with the time it arrived; drags
    through the wlroots virtual pointer (DESKTOP ARGS: the pointer program)."""
    roads = ("screencopy", "portal")
    drags = True

    def launch(self, argv, env):
        """Starts a program; returns it and a function that waits for its
        full-screen window and answers when it was shown."""
        start = time.monotonic()
        p = subprocess.Popen(argv, env=env, stderr=subprocess.DEVNULL)
        return p, lambda: self.wait_mapped(p.pid, start, 1920)

    def __init__(self, pointer_program):
        self.events = []
        self.lock = threading.Condition()
        # Line by line: swaymsg's output into a pipe is otherwise held back.
        self.proc = subprocess.Popen(["stdbuf", "-oL", "swaymsg", "-r", "-m", "-t", "subscribe",
                                      '["window", "tick"]'], stdout=subprocess.PIPE, text=True)
        threading.Thread(target=self.read, daemon=True).start()
        # Sway answers a tick subscription with a first tick: listening from here on.
        self.wait(lambda e: e.get("first") is True, 0)
        self.pointer = subprocess.Popen([pointer_program], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True, bufsize=1)
        self.pointer.stdout.readline()

    def read(self):
        decoder, buffer = json.JSONDecoder(), ""
        for line in self.proc.stdout:
            buffer += line
            while buffer.strip():
                try:
                    event, end = decoder.raw_decode(buffer.lstrip())
                except ValueError:
                    break
                buffer = buffer.lstrip()[end:]
                with self.lock:
                    self.events.append((time.monotonic(), event))
                    self.lock.notify_all()

    def wait(self, match, since, timeout=20):
        deadline = time.monotonic() + timeout
        with self.lock:
            while True:
                for at, event in self.events:
                    if at >= since and match(event):
                        return at
                left = deadline - time.monotonic()
                if left <= 0:
                    raise RuntimeError("no such window event")
                self.lock.wait(left)

    def wait_mapped(self, pid, since, min_width, max_width=1 << 30):
        """When a window of process `pid` was mapped with a width within the
        bounds (its title is not known yet when the compositor tells)."""
        def match(event):
            c = event.get("container") or {}
            width = (c.get("geometry") or {}).get("width", 0)
            return (event.get("change") == "new" and c.get("pid") == pid
                    and min_width <= width <= max_width)
        return self.wait(match, since)

    def command(self, line):
        self.pointer.stdin.write(line + "\n")
        self.pointer.stdin.flush()
        assert self.pointer.stdout.readline().startswith("ok")

    def drag(self, points, released):
        """Presses at the first point, moves through the others and releases;
        `released()` is called just before the release."""
        (x, y), rest = points[0], points[1:]
        self.command("move %d %d 1920 1080" % (x, y))
        self.command("down")
        for x, y in rest:
            self.command("move %d %d 1920 1080" % (x, y))
        released()
        self.command("up")

    def close(self):
        self.proc.terminate()
        self.pointer.stdin.close()


class ClientTrace:
    """For desktops that tell no client of other programs' windows (KWin and
    GNOME Shell offer nothing like sway's IPC to a program they do not know):
    the program's own Wayland trace (WAYLAND_DEBUG=client, on stderr, one
    line a message, written as it is sent) says when it committed its first
    full-screen picture, which the compositor shows at its next frame. The
    trace costs the bare window and Bildfang alike a line per message."""
    drags = False

    BUFFER = re.compile(r"create_buffer\(new id wl_buffer@(\d+), -?\d+, (\d+), (\d+),")
    DMABUF = re.compile(r"create_immed\(new id wl_buffer@(\d+), (\d+), (\d+),")
    ATTACH = re.compile(r"-> wl_surface@(\d+)\.attach\(wl_buffer@(\d+),")
    COMMIT = re.compile(r"-> wl_surface@(\d+)\.commit\(\)")

    def launch(self, argv, env):
        p = subprocess.Popen(argv, env=dict(env, WAYLAND_DEBUG="client"), stderr=subprocess.PIPE,
                             text=True, errors="replace")
        shown = threading.Event()
        at = []
        said = collections.deque(maxlen=5)  # the program's own last words, for a failure

        def read():
            widths, pending = {}, {}
            for line in p.stderr:  # read to the end, or the program blocks on a full pipe
                if shown.is_set():
                    continue
                now = time.monotonic()
                if not line.startswith("["):
                    said.append(line.rstrip())
                m = self.BUFFER.search(line) or self.DMABUF.search(line)
                if m:
                    widths[m.group(1)] = int(m.group(2))
                    continue
                m = self.ATTACH.search(line)
                if m:
                    pending[m.group(1)] = widths.get(m.group(2), 0)
                    continue
                m = self.COMMIT.search(line)
                if m and pending.pop(m.group(1), 0) >= 1920:
                    at.append(now)
                    shown.set()
            shown.set()  # ended without: no use waiting longer

        threading.Thread(target=read, daemon=True).start()

        def wait():
            if not shown.wait(30) or not at:
                raise RuntimeError("%s showed no full-screen picture:\n%s"
                                   % (os.path.basename(argv[0]), "\n".join(said)))
            return at[0]
        return p, wait

    def close(self):
        pass


class Kde(ClientTrace):
    """KDE Plasma's KWin: its own screenshot interface (what Bildfang takes
    there, without the pointer) and the portal."""
    roads = ("kwin", "portal")


class Gnome(ClientTrace):
    """GNOME Shell: the portal only, once the screenshot question is stored
    as answered "allow", as GNOME's dialog stores it."""
    roads = ("portal",)

    def __init__(self):
        subprocess.run(["gdbus", "call", "--session", "--dest",
                        "org.freedesktop.impl.portal.PermissionStore", "--object-path",
                        "/org/freedesktop/impl/portal/PermissionStore", "--method",
                        "org.freedesktop.impl.portal.PermissionStore.SetPermission",
                        "screenshot", "true", "screenshot", "", "['yes']"],
                       check=True, stdout=subprocess.DEVNULL, timeout=30)


DESKTOPS = {"sway": Sway, "kde": Kde, "gnome": Gnome}

desktop_name, runs, bildfang, bare, copy_timer = sys.argv[1:6]
runs = int(runs)
desktop = DESKTOPS[desktop_name](*sys.argv[6:])

home = tempfile.mkdtemp()
env = dict(os.environ, HOME=home)
env.pop("QT_QPA_PLATFORM", None)
bare_env = dict(env, QT_QPA_PLATFORM="wayland")
times = {"bare window shown": [], "overlay shown": []}
if desktop.drags:
    times["release to viewer"] = []
for run in range(runs + 1):  # the first run of each only fills the page cache
    start = time.monotonic()
    p, wait_shown = desktop.launch([bare], bare_env)
    shown = wait_shown()
    p.terminate(); p.wait()
    if run:
        times["bare window shown"].append((shown - start) * 1000)

    start = time.monotonic()
    p, wait_shown = desktop.launch([bildfang], env)
    shown = wait_shown()
    if run:
        times["overlay shown"].append((shown - start) * 1000)
    if desktop.drags:
        desktop.wait_mapped(p.pid, start, 249, 249)  # the main window over it
        time.sleep(0.5)  # the compositor drops a press on windows it is still placing
        released = []
        desktop.drag([(300, 200), (500, 300), (700, 400)],
                     lambda: released.append(time.monotonic()))
        viewer = desktop.wait_mapped(p.pid, released[0], 400, 1919)
        if run:
            times["release to viewer"].append((viewer - released[0]) * 1000)
    p.terminate(); p.wait()

for road in desktop.roads:
    name = "%s alone" % ("portal copy" if road == "portal" else road)
    copy = subprocess.run([copy_timer, road, str(max(runs, 5))], capture_output=True, text=True,
                          env=bare_env)
    if copy.returncode == 0:
        times[name] = [float(line.split()[0]) for line in copy.stdout.split("\n") if line.strip()]
    else:  # this desktop offers no such road
        print("%s: %s" % (name, copy.stderr.strip() or "failed"), file=sys.stderr)

print("%-20s %5s %9s %9s" % (desktop_name, "runs", "median", "fastest"))
for name, t in times.items():
    print("%-20s %5d %7.0fms %7.0fms" % (name, len(t), statistics.median(t), min(t)))
print("%-20s %5s %8.2fx" % ("overlay / bare", "", statistics.median(times["overlay shown"]) /
                            statistics.median(times["bare window shown"])))
desktop.close()
