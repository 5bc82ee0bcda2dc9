"""cli/camdb.1: it renders without a warning (man -l, groff -ww, mandoc -T lint),
fits 80 columns, and says what camdb says of itself: the same commands, each with
the options of its --help in its synopsis, and the project's version.

Run by ctest:  manpage_test.py --camdb PATH --page cli/camdb.1 --version X.Y.Z.W
"""

import argparse
import os
import re
import subprocess
import sys
import unittest

ARGS = None


def run(command, env=None):
    done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, env=env, timeout=120)
    return done.returncode, done.stdout.decode("utf-8"), done.stderr.decode("utf-8")


def help_section(text, section):
    """The first word of each line of a section of CLI11's --help."""
    words, inside = [], False
    for line in text.splitlines():
        if line == f"{section}:":
            inside = True
        elif inside and not line.strip():
            inside = False
        elif inside:
            words.append(line.split()[0])
    return words


def long_options(words):
    return sorted({part for word in words for part in word.split(",") if part.startswith("--")})


def roff_sections(source):
    """{command: its synopsis lines}: the lines from .SS <command> to the first .PP."""
    sections, current, in_synopsis = {}, None, False
    in_commands = False
    for line in source.splitlines():
        if line.startswith(".SH"):
            in_commands = line.strip() == ".SH COMMANDS"
            current = None
        elif in_commands and line.startswith(".SS "):
            current = line[4:].strip()
            sections[current] = []
            in_synopsis = True
        elif current and line.startswith(".PP"):
            in_synopsis = False
        elif current and in_synopsis:
            sections[current].append(line)
    return sections


class Rendering(unittest.TestCase):
    def test_man_renders_it_without_warnings_in_80_columns(self):
        env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8")
        env.pop("MANPAGER", None)
        env.pop("PAGER", None)
        code, out, err = run(["man", "--warnings", "-l", ARGS.page], env)
        self.assertEqual(code, 0, err)
        self.assertEqual(err, "")
        self.assertIn("camdb - inspect the camera-model database", out)
        for number, line in enumerate(out.splitlines(), 1):
            self.assertLessEqual(len(line), 80, f"line {number}: {line}")
        # Options as typed, never with typographic hyphens a reader cannot paste.
        self.assertNotIn("\u2010", out)
        self.assertIn("--json", out)

    def test_groff_finds_nothing_to_warn_of(self):
        code, out, err = run(["groff", "-ww", "-z", "-man", ARGS.page])
        self.assertEqual((code, out, err), (0, "", ""))

    def test_mandoc_lint_finds_nothing(self):
        code, out, err = run(["mandoc", "-T", "lint", "-W", "warning", ARGS.page])
        self.assertEqual((code, out + err), (0, ""))


class Contents(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(ARGS.page, encoding="utf-8") as f:
            cls.source = f.read()
        code, cls.top_help, err = run([ARGS.camdb, "--help"])
        assert code == 0, err
        cls.sections = roff_sections(cls.source)

    def test_the_same_commands(self):
        commands = help_section(self.top_help, "Subcommands")
        self.assertGreaterEqual(len(commands), 8)
        self.assertEqual(sorted(self.sections), sorted(commands))

    def test_each_synopsis_has_the_options_of_its_help(self):
        for command in help_section(self.top_help, "Subcommands"):
            with self.subTest(command=command):
                code, text, err = run([ARGS.camdb, command, "--help"])
                self.assertEqual(code, 0, err)
                expected = [o for o in long_options(help_section(text, "Options")) if o != "--help"]
                synopsis = "\n".join(self.sections.get(command, []))
                self.assertIn(f".B camdb {command}", synopsis)
                named = sorted(set(re.findall(r"\\-\\-([a-z]+(?:\\-[a-z]+)*)", synopsis)))
                self.assertEqual(["--" + o.replace("\\-", "-") for o in named], expected)

    def test_the_programs_own_options(self):
        for option in long_options(help_section(self.top_help, "Options")):
            with self.subTest(option=option):
                self.assertIn(".B " + option.replace("-", "\\-"), self.source)

    def test_the_projects_version(self):
        header = next(line for line in self.source.splitlines() if line.startswith(".TH "))
        self.assertIn(f'"camdb {ARGS.version}"', header)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--camdb", required=True)
    parser.add_argument("--page", required=True)
    parser.add_argument("--version", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
