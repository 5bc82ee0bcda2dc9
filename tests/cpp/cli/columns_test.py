"""camdb's text fits the terminal it writes to: run under a pseudo-terminal of a
given width, `camdb models` keeps a model a line when that fits and stacks its
aliases and image sizes otherwise, and --help is wrapped to the width. (Output that
is no terminal gets 100 columns: InspectorOutput.HelpAndListingsFit100Columns.)

Run by ctest:  columns_test.py --camdb PATH
"""

import argparse
import fcntl
import os
import pty
import struct
import subprocess
import sys
import termios
import unittest

ARGS = None


def on_terminal(columns, *args):
    """What camdb prints with a terminal of `columns` as its standard output."""
    main, child = pty.openpty()
    fcntl.ioctl(child, termios.TIOCSWINSZ, struct.pack("HHHH", 50, columns, 0, 0))
    process = subprocess.Popen([ARGS.camdb, *args], stdin=subprocess.DEVNULL, stdout=child,
                               stderr=subprocess.PIPE)
    os.close(child)
    out = b""
    while True:
        try:
            chunk = os.read(main, 65536)
        except OSError:  # the child's end is closed
            break
        if not chunk:
            break
        out += chunk
    os.close(main)
    err = process.communicate(timeout=60)[1]
    return process.returncode, out.decode("utf-8").replace("\r\n", "\n"), err.decode("utf-8")


def lines(text):
    return text.rstrip("\n").split("\n")


def model_lines(text):
    """The listing's data lines, and how many of them begin a model (a position first)."""
    data = lines(text)[1:]
    return data, sum(1 for line in data if line[:3].strip().isdigit())


class TerminalWidth(unittest.TestCase):
    def test_a_wide_terminal_gets_a_model_a_line(self):
        code, out, err = on_terminal(200, "models")
        self.assertEqual((code, err), (0, ""))
        data, models = model_lines(out)
        self.assertEqual(len(data), models)
        widest = max(len(line) for line in lines(out))
        self.assertGreater(widest, 100)
        self.assertLessEqual(widest, 200)

    def test_a_narrow_terminal_gets_the_models_stacked(self):
        code, out, err = on_terminal(80, "models")
        self.assertEqual((code, err), (0, ""))
        data, models = model_lines(out)
        self.assertGreater(len(data), models)
        self.assertEqual(models, model_lines(on_terminal(200, "models")[1])[1])
        self.assertLessEqual(max(len(line) for line in lines(out)), 80)

    def test_help_is_wrapped_to_the_terminal(self):
        for columns in (60, 100, 200):
            for args in (["--help"], ["props", "--help"], ["serve", "--help"]):
                with self.subTest(columns=columns, args=args):
                    code, out, err = on_terminal(columns, *args)
                    self.assertEqual((code, err), (0, ""))
                    self.assertLessEqual(max(len(line) for line in lines(out)), columns)
                    # Nothing lost: the same words as at any other width.
                    self.assertEqual(out.split(), on_terminal(400, *args)[1].split())
        widest = max(len(line) for line in lines(on_terminal(400, "props", "--help")[1]))
        self.assertGreater(widest, 100)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--camdb", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
