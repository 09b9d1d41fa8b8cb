"""Start to overlay and release to viewer in a Wayland session, timed by the
compositor's window events (sway's IPC). Runs inside tests/wayland/bed.
Usage: measure.py RUNS BILDFANG BARE_WINDOW POINTER PORTAL_TIMER"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

runs, bildfang, bare, pointer_program, portal_timer = sys.argv[1:6]
runs = int(runs)


class Windows:
    """Sway's window events as they come, each with the time it arrived."""

    def __init__(self):
        self.events = []
        self.lock = threading.Condition()
        # Line by line: swaymsg's output into a pipe is otherwise held back.
        self.proc = subprocess.Popen(["stdbuf", "-oL", "swaymsg", "-r", "-m", "-t", "subscribe",
                                      '["window", "tick"]'], stdout=subprocess.PIPE, text=True)
        threading.Thread(target=self.read, daemon=True).start()
        # Sway answers a tick subscription with a first tick: listening from here on.
        self.wait(lambda e: e.get("first") is True, 0)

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


def mapped(pid, min_width, max_width=1 << 30):
    """A window of process `pid` mapped with a width within the bounds (its
    title is not known yet when the compositor tells)."""
    def match(event):
        c = event.get("container") or {}
        width = (c.get("geometry") or {}).get("width", 0)
        return (event.get("change") == "new" and c.get("pid") == pid
                and min_width <= width <= max_width)
    return match


windows = Windows()
pointer = subprocess.Popen([pointer_program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                           text=True, bufsize=1)
pointer.stdout.readline()


def command(line):
    pointer.stdin.write(line + "\n")
    pointer.stdin.flush()
    assert pointer.stdout.readline().startswith("ok")


home = tempfile.mkdtemp()
env = dict(os.environ, HOME=home)
env.pop("QT_QPA_PLATFORM", None)
bare_env = dict(env, QT_QPA_PLATFORM="wayland")
times = {"bare window shown": [], "overlay shown": [], "release to viewer": []}
for run in range(runs + 1):  # the first run of each only fills the page cache
    start = time.monotonic()
    p = subprocess.Popen([bare], env=bare_env, stderr=subprocess.DEVNULL)
    shown = windows.wait(mapped(p.pid, 1920), start)
    p.terminate(); p.wait()
    if run:
        times["bare window shown"].append((shown - start) * 1000)

    start = time.monotonic()
    p = subprocess.Popen([bildfang], env=env, stderr=subprocess.DEVNULL)
    shown = windows.wait(mapped(p.pid, 1920), start)
    windows.wait(mapped(p.pid, 249, 249), start)  # the main window over it
    time.sleep(0.5)  # the compositor drops a press on windows it is still placing
    command("move 300 200 1920 1080"); command("down")
    command("move 500 300 1920 1080"); command("move 700 400 1920 1080")
    released = time.monotonic()
    command("up")
    viewer = windows.wait(mapped(p.pid, 400, 1919), released)
    p.terminate(); p.wait()
    if run:
        times["overlay shown"].append((shown - start) * 1000)
        times["release to viewer"].append((viewer - released) * 1000)

portal = subprocess.run([portal_timer, str(max(runs, 5))], capture_output=True, text=True,
                        check=True).stdout.split("\n")
portal_ms = [float(line.split()[0]) for line in portal if line.strip()]
print("%-20s %5s %9s %9s" % ("", "runs", "median", "fastest"))
for name, t in list(times.items()) + [("portal copy alone", portal_ms)]:
    print("%-20s %5d %7.0fms %7.0fms" % (name, len(t), statistics.median(t), min(t)))
windows.proc.terminate()
pointer.stdin.close()
