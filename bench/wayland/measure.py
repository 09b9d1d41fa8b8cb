"""Start to overlay and release to viewer in a Wayland session, beside a bare
Qt full-screen window, and the screen copy alone through each road the
platform knows, all in one run. Runs inside the desktop's test bed.

Usage: measure.py DESKTOP RUNS BILDFANG BARE_WINDOW COPY_TIMER [DESKTOP ARGS...]

DESKTOP names a class below that knows how to see windows appear on that
desktop and how to drag on it; another desktop needs only such a class."""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time


class Sway:
    """Window events from sway's IPC, each with the time it arrived; drags
    through the wlroots virtual pointer (DESKTOP ARGS: the pointer program)."""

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


DESKTOPS = {"sway": Sway}

desktop_name, runs, bildfang, bare, copy_timer = sys.argv[1:6]
runs = int(runs)
desktop = DESKTOPS[desktop_name](*sys.argv[6:])

home = tempfile.mkdtemp()
env = dict(os.environ, HOME=home)
env.pop("QT_QPA_PLATFORM", None)
bare_env = dict(env, QT_QPA_PLATFORM="wayland")
times = {"bare window shown": [], "overlay shown": [], "release to viewer": []}
for run in range(runs + 1):  # the first run of each only fills the page cache
    start = time.monotonic()
    p = subprocess.Popen([bare], env=bare_env, stderr=subprocess.DEVNULL)
    shown = desktop.wait_mapped(p.pid, start, 1920)
    p.terminate(); p.wait()
    if run:
        times["bare window shown"].append((shown - start) * 1000)

    start = time.monotonic()
    p = subprocess.Popen([bildfang], env=env, stderr=subprocess.DEVNULL)
    shown = desktop.wait_mapped(p.pid, start, 1920)
    desktop.wait_mapped(p.pid, start, 249, 249)  # the main window over it
    time.sleep(0.5)  # the compositor drops a press on windows it is still placing
    released = []
    desktop.drag([(300, 200), (500, 300), (700, 400)], lambda: released.append(time.monotonic()))
    viewer = desktop.wait_mapped(p.pid, released[0], 400, 1919)
    p.terminate(); p.wait()
    if run:
        times["overlay shown"].append((shown - start) * 1000)
        times["release to viewer"].append((viewer - released[0]) * 1000)

for road, name in (("screencopy", "screencopy alone"), ("portal", "portal copy alone")):
    copy = subprocess.run([copy_timer, road, str(max(runs, 5))], capture_output=True, text=True)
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
