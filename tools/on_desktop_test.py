#!/usr/bin/env python3
"""Cases for on_desktop.sh and the window tests' platform: a desktop that cannot start fails the run
with its reason and never runs the command elsewhere; a failed command is followed by its desktop's
state and logs; a window test program runs only on Qt's X11 platform.

    on_desktop_test.py <a window test program>
"""
import os
import re
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WRAPPER = os.path.join(ROOT, "tools", "on_desktop.sh")
WINDOW_TEST = None  # set from the command line

# Far above what a loaded machine needs to start a desktop; only a hang runs into it.
PATIENCE = 300


def fake(folder, name, script):
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write("#!/bin/sh\n" + script)
    os.chmod(path, 0o755)


class Wrapper(unittest.TestCase):
    def run_wrapper(self, fakes, command):
        """Runs the wrapper with `fakes` (name: shell script) first on PATH; returns status, stderr."""
        with tempfile.TemporaryDirectory() as folder:
            for name, script in fakes.items():
                fake(folder, name, script)
            env = dict(os.environ, PATH=folder + os.pathsep + os.environ.get("PATH", ""))
            env.pop("QT_QPA_PLATFORM", None)
            marker = os.path.join(folder, "ran")
            done = subprocess.run([WRAPPER, "sh", "-c", command.format(marker=marker)], env=env,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=PATIENCE, text=True)
            return done.returncode, done.stderr, os.path.exists(marker)

    def test_a_desktop_that_cannot_start_fails_with_its_reason_and_runs_nothing(self):
        cases = [
            ("an X server that exits", {"Xvfb": "echo 'Fatal server error: no screens found' >&2\nexit 1\n"},
             "the X server (Xvfb) did not start: Fatal server error: no screens found"),
            ("a window manager that exits", {"openbox": "echo 'openbox: cannot take the screen' >&2\nexit 1\n"},
             "the window manager (openbox) did not start on :"),
        ]
        for what, fakes, reason in cases:
            with self.subTest(what):
                status, err, ran = self.run_wrapper(fakes, "touch {marker}")
                self.assertEqual(status, 3, err)
                self.assertIn("on_desktop.sh: " + reason, err)
                self.assertFalse(ran, "the command ran without its desktop")

    def test_a_failed_command_is_followed_by_its_desktops_state_and_logs(self):
        # A window manager that runs its start-up command and stays, saying something on the way.
        openbox = 'eval "$3"\necho "openbox: a word of the window manager" >&2\nexec sleep 60\n'
        cases = [
            ("an X server that exited", "echo 'Fatal server error: out of memory' >&2\nexit 7\n",
             "ended with status 7", "Fatal server error: out of memory"),
            ("an X server that was killed", "echo 'a word of the server' >&2\nkill -9 $$\n",
             "ended by signal 9 (KILL)", "a word of the server"),
        ]
        for what, server, end, said in cases:
            with self.subTest(what):
                status, err, ran = self.run_wrapper(
                    {"Xvfb": "echo 99 >&3\n" + server, "openbox": openbox}, "touch {marker}; exit 4")
                self.assertEqual(status, 4, err)
                self.assertTrue(ran)
                self.assertIn("on_desktop.sh: the command failed (status 4) on :99", err)
                self.assertRegex(err, r"the X server \(Xvfb\) \(pid \d+\): " + re.escape(end))
                self.assertIn("  | " + said, err)
                self.assertRegex(err, r"the window manager \(openbox\) \(pid \d+\): still running")
                self.assertIn("  | openbox: a word of the window manager", err)
        with self.subTest("a command that passed"):
            status, err, ran = self.run_wrapper({}, "touch {marker}")
            self.assertEqual(status, 0, err)
            self.assertNotIn("its desktop", err)

    def test_the_command_runs_on_x11_and_its_status_is_the_runs(self):
        status, err, ran = self.run_wrapper(
            {}, 'test "$QT_QPA_PLATFORM" = xcb && test -n "$DISPLAY" && touch {marker}; exit 7')
        self.assertEqual(status, 7, err)
        self.assertTrue(ran, "the command did not run on Qt's X11 platform with a display")


class WindowTestPlatform(unittest.TestCase):
    def test_a_window_test_refuses_any_platform_but_x11(self):
        cases = [
            ("no platform named", None, [], "not on no platform named"),
            ("offscreen named", "offscreen", [], 'not on "offscreen"'),
            ("a list that could fall back", "xcb;offscreen", [], 'not on "xcb;offscreen"'),
            ("offscreen on its command line", "xcb", ["-platform", "offscreen"], 'application got "offscreen"'),
        ]
        for what, platform, arguments, reason in cases:
            with self.subTest(what):
                env = dict(os.environ)
                env.pop("QT_QPA_PLATFORM", None)
                if platform is not None:
                    env["QT_QPA_PLATFORM"] = platform
                done = subprocess.run([WINDOW_TEST] + arguments, env=env, stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, timeout=PATIENCE, text=True)
                self.assertEqual(done.returncode, 2, done.stdout + done.stderr)
                self.assertIn(reason, done.stderr)
                self.assertNotIn("[ RUN      ]", done.stdout, "a test ran")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: on_desktop_test.py <a window test program>")
    WINDOW_TEST = sys.argv.pop(1)
    unittest.main()
