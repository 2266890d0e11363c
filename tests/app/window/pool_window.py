"""Plays the real game window as a person would: an X server of its own
(Xvfb), the game started in it, the system's mouse and keys (xdotool), and
the screen's pixels read back from the X server's framebuffer.

The game's --probe file says what a player could see (the scene, whose turn
it is, where the buttons and the table's pieces are on the screen); it is
only read, never written to, so everything the game does comes from real
pointer and key events.
"""

import json
import os
import shutil
import signal
import struct
import subprocess
import tempfile
import time

from PIL import Image


class WindowTestError(AssertionError):
    pass


def _read_xwd(path):
    """The framebuffer of an Xvfb screen (-fbdir writes it as XWD) as an RGB picture."""
    with open(path, "rb") as f:
        data = f.read()
    header = struct.unpack(">25I", data[:100])
    header_size, width, height = header[0], header[4], header[5]
    bits_per_pixel, bytes_per_line, colours = header[11], header[12], header[19]
    if bits_per_pixel != 32:
        raise WindowTestError("the X server's framebuffer is not 32 bits a pixel")
    start = header_size + colours * 12
    pixels = data[start:start + bytes_per_line * height]
    return Image.frombuffer("RGB", (width, height), pixels, "raw", "BGRX", bytes_per_line, 1)


class Display:
    """An X server of our own, its screen readable as a file."""

    def __init__(self, width=1920, height=1080):
        self.dir = tempfile.mkdtemp(prefix="pool-window-")
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{width}x{height}x24", "-fbdir", self.dir,
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.dir, "xvfb.log"), "w"))
        os.close(write_fd)
        number = b""
        deadline = time.time() + 20
        while not number.endswith(b"\n"):
            if time.time() > deadline or self.proc.poll() is not None:
                raise WindowTestError("Xvfb did not start (see " + os.path.join(self.dir, "xvfb.log") + ")")
            chunk = os.read(read_fd, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_fd)
        self.name = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.name)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.size = (width, height)

    def xdotool(self, *args):
        out = subprocess.run(["xdotool", *map(str, args)], env=self.env, capture_output=True, text=True, timeout=30)
        if out.returncode != 0:
            raise WindowTestError("xdotool " + " ".join(map(str, args)) + " failed: " + out.stderr.strip())
        return out.stdout

    def screen(self):
        return _read_xwd(os.path.join(self.dir, "Xvfb_screen0"))

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
        shutil.rmtree(self.dir, ignore_errors=True)


class Game:
    """The game in a window on a display, with its probe file."""

    def __init__(self, display, pool, data_dir=None, extra=(), size=None):
        self.display = display
        self.own_data = data_dir is None
        self.data_dir = data_dir or tempfile.mkdtemp(prefix="pool-window-data-")
        self.probe_file = os.path.join(self.data_dir, "probe.json")
        args = [pool, "--data-dir", self.data_dir, "--probe", self.probe_file, *extra]
        # a window talks to the local server by default: these runs play offline
        # unless they name a server of their own
        if "--server" not in extra:
            args.append("--offline")
        # a window draws its own seed; these runs play the same match every time
        if "--seed" not in extra:
            args += ["--seed", "0"]
        if size:
            args += ["--size", f"{size[0]}x{size[1]}"]
        self.output = open(os.path.join(self.data_dir, "window-test.out"), "w")
        self.proc = subprocess.Popen(args, env=display.env, stdout=self.output, stderr=subprocess.STDOUT)
        self.window = None
        self.origin = (0, 0)
        deadline = time.time() + 30
        while time.time() < deadline:
            self._check_alive()
            try:
                ids = display.xdotool("search", "--onlyvisible", "--pid", self.proc.pid).split()
            except WindowTestError:
                ids = []
            if ids and os.path.exists(self.probe_file):
                self.window = ids[-1]
                break
            time.sleep(0.2)
        if not self.window:
            raise WindowTestError("the game's window did not appear")
        geometry = display.xdotool("getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
        self.origin = (int(values["X"]), int(values["Y"]))
        self.size = (int(values["WIDTH"]), int(values["HEIGHT"]))

    def _check_alive(self):
        if self.proc.poll() is not None:
            raise WindowTestError(f"the game exited with code {self.proc.returncode}; output:\n" + self.log_tail())

    def log_tail(self, lines=40):
        try:
            with open(os.path.join(self.data_dir, "window-test.out"), errors="replace") as f:
                return "".join(f.readlines()[-lines:])
        except OSError:
            return ""

    # ---- what a player sees ----

    def state(self):
        self._check_alive()
        for _ in range(20):
            try:
                with open(self.probe_file) as f:
                    return json.load(f)
            except (OSError, ValueError):
                time.sleep(0.05)
        raise WindowTestError("the probe file cannot be read")

    def wait_for(self, what, condition, timeout=30.0, poll=0.1):
        """Waits until condition(state) is true; returns that state."""
        deadline = time.time() + timeout
        last = None
        while time.time() < deadline:
            last = self.state()
            if condition(last):
                return last
            time.sleep(poll)
        raise WindowTestError(f"timed out after {timeout:.0f} s waiting for {what}; last scene "
                              f"{last and last.get('scene')}, match {last and json.dumps(last.get('match'))[:400]}")

    def screenshot(self):
        """The window's pixels as the X server shows them."""
        x, y = self.origin
        w, h = self.size
        return self.display.screen().crop((x, y, x + w, y + h))

    def button(self, state, label=None, path=None):
        for b in state["buttons"]:
            if (label is None or b["label"] == label) and (path is None or b["path"].endswith(path)):
                return b
        return None

    # ---- the system's mouse and keys ----

    def _root(self, point):
        return int(round(self.origin[0] + point[0])), int(round(self.origin[1] + point[1]))

    def move(self, point):
        x, y = self._root(point)
        self.display.xdotool("mousemove", "--sync", x, y)

    def click(self, point):
        self.move(point)
        self.display.xdotool("click", "1")

    def press_button(self, state, label=None, path=None):
        b = self.button(state, label, path)
        if not b:
            raise WindowTestError(f"no button {label or path} on the screen; buttons: "
                                  + ", ".join(f"{x['label'] or x['path']}" for x in state["buttons"]))
        left, top, w, h = b["rect"]
        self.click((left + w / 2, top + h / 2))
        return b

    def drag(self, start, end, steps=20, step_seconds=0.02):
        """Presses at start, moves to end in steps, releases there."""
        self.move(start)
        self.display.xdotool("mousedown", "1")
        try:
            for i in range(1, steps + 1):
                t = i / steps
                self.move((start[0] + (end[0] - start[0]) * t, start[1] + (end[1] - start[1]) * t))
                time.sleep(step_seconds)
            time.sleep(0.1)
        finally:
            self.display.xdotool("mouseup", "1")

    def key(self, name):
        self.display.xdotool("key", "--window", self.window, name)

    def close(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.output.close()
        if self.own_data:
            shutil.rmtree(self.data_dir, ignore_errors=True)


def centre(rect):
    left, top, w, h = rect
    return (left + w / 2, top + h / 2)


def run_tests(module_globals, server=False):
    """Reads a window test's arguments into its ARGS and runs its tests."""
    import argparse
    import sys
    import unittest
    parser = argparse.ArgumentParser()
    parser.add_argument("--pool", required=True)
    if server:
        parser.add_argument("--poolserver", required=True)
    parser.add_argument("--pictures")
    parser.add_argument("--artifacts", default=".")
    module_globals["ARGS"], rest = parser.parse_known_args()
    unittest.main(module=module_globals["__name__"], argv=[sys.argv[0], *rest])

