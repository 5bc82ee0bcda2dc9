#!/usr/bin/env python3
"""camdb serve end to end with a PTP/IP client no one here wrote: Debian's gphoto2.

usage: gphoto2_test.py --camdb PATH/TO/camdb [unittest options]

Every catalogue model is served at once (`camdb serve --all`, ephemeral ports), and
gphoto2 reads each one: --summary names the manufacturer and model and decodes
every property; --list-config lists exactly the codes the library answers for the
model; --get-config shows, per code, the current value and the choices that camdb's
decoder reads from the library's bytes (camdb props --json). A set covering every
table family runs again with --mode, with --standard, and with --set-config (an
allowed value reads back; a disallowed one is refused by the camera); with
--keep-values a value set in one gphoto2 run is read by the next.

Each test has its own HOME, where gphoto2 keeps its settings. Loopback only.
"""
import argparse
import json
import os
import re
import queue
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

ARGS = None
START_TIMEOUT = 20
RUN_TIMEOUT = 60

# One model of each table family (camdb/property_tables.hpp): every model only,
# the later still models, the K5 to K8 line, and W8 and W9.
FAMILY_MODELS = ["Fennic K1", "Fennic H1", "Fennic K6", "Vela 80, RK W8, Orla 80"]


def camdb_json(*args):
    out = subprocess.run([ARGS.camdb, *args, "--json"], capture_output=True, text=True, check=True,
                         timeout=RUN_TIMEOUT, stdin=subprocess.DEVNULL).stdout
    return json.loads(out)


def expected_properties(model, mode=None):
    """The properties camdb's decoder reads for the model, by code (as int)."""
    args = ["props", model] + (["--mode", str(mode)] if mode is not None else [])
    return {int(p["code"], 16): p for p in camdb_json(*args)["properties"]}


def standard_current_text(hex_bytes):
    """CurrentValue of a STR dataset read as ISO 15740 lays it out (a PTP string is a
    count of UCS-2 characters, the null included): what a standard client like
    gphoto2 reads from the library's bytes."""
    data = bytes.fromhex(hex_bytes)
    at = 5 + 1 + 2 * data[5]  # past the head and FactoryDefaultValue
    count = data[at]
    chars = [int.from_bytes(data[at + 1 + 2 * i:at + 3 + 2 * i], "little") for i in range(count)]
    return "".join(chr(c) for c in chars).split("\0")[0]


class Served:
    """camdb serve as a child process, its port map read from its first lines."""

    def __init__(self, *args, models=1):
        self.process = subprocess.Popen([ARGS.camdb, "serve", *args, "--listen", "127.0.0.1:0"],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                        stdin=subprocess.DEVNULL)
        self.ports = {}
        self.counts = {}  # what the port map says of each model's properties
        lines = queue.Queue()
        # A thread reads the port map, so that the wait for it is bounded.
        threading.Thread(target=lambda: [lines.put(l) for l in iter(self.process.stdout.readline, "")],
                         daemon=True).start()
        deadline = time.monotonic() + START_TIMEOUT
        while len(self.ports) < models:
            try:
                line = lines.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                self.stop()
                raise AssertionError("camdb serve printed no port map")
            m = re.match(r'^127\.0\.0\.1:(\d+)  0x[0-9A-F]{8}  "(.*)"  (\d+ properties.*)$', line)
            assert m, line
            self.ports[m.group(2)] = int(m.group(1))
            self.counts[m.group(2)] = m.group(3)
            self.values_kept = line.rstrip("\n").endswith(", values kept")

    def stop(self, sig=signal.SIGTERM):
        """The signal; the exit status and the log."""
        if self.process.poll() is None:
            self.process.send_signal(sig)
        try:
            _, err = self.process.communicate(timeout=RUN_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            _, err = self.process.communicate()
        return self.process.returncode, err


class Gphoto2Case(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.TemporaryDirectory(prefix="camdb-gphoto2-")
        self.addCleanup(self.home.cleanup)

    def gphoto2(self, port, *args):
        env = dict(os.environ, HOME=self.home.name, LANG="C", LC_ALL="C")
        result = subprocess.run(["gphoto2", "--port", f"ptpip:127.0.0.1:{port}:{port}", *args],
                                capture_output=True, text=True, env=env, timeout=RUN_TIMEOUT,
                                stdin=subprocess.DEVNULL)
        return result

    # --- what gphoto2 prints, as camdb's decoding says it must read ---

    @staticmethod
    def summary_text(value, data_type):
        if data_type == "AUINT32":
            return f"a[{len(value)}] " + ",".join(str(v) for v in value)
        if data_type == "STR":
            return f"'{value}'"
        return str(value)

    def expected_summary_line(self, code, prop, current=None):
        d = prop["description"]
        access = "readwrite" if d["settable"] else "read only"
        type_code = {"UINT8": 0x2, "UINT16": 0x4, "UINT32": 0x6, "AUINT32": 0x4006, "STR": 0xFFFF}[d["dataType"]]
        cur = d["current"] if current is None else current
        text = f"Property 0x{code:04x}:({access}) (type=0x{type_code:x}) "
        if d["form"] == "enumeration":
            text += ("Enumeration [" + ",".join(self.summary_text(v, d["dataType"]) for v in d["enumeration"]) +
                     "] value: " + self.summary_text(cur, d["dataType"]))
        else:
            text += self.summary_text(cur, d["dataType"])
        return re.sub(r"\s+", "", text)

    @staticmethod
    def summary_properties(out):
        """Each property's block of --summary, whitespace removed, by code."""
        section = out.split("Device Property Summary:", 1)[1].split("\n/main/", 1)[0]
        blocks = re.split(r"\n(?=Property 0x)", section.strip())
        found = {}
        for block in blocks:
            m = re.match(r"Property 0x([0-9a-f]{4}):", block)
            if m:
                found[int(m.group(1), 16)] = re.sub(r"\s+", "", block)
        return found

    @staticmethod
    def config_blocks(out):
        """--get-config's blocks in order: (readonly, current, choices)."""
        blocks = []
        for block in out.split("END\n"):
            if "Label:" not in block:
                continue
            readonly = re.search(r"^Readonly: (\d)$", block, re.M).group(1) == "1"
            current = re.search(r"^Current: ?(.*)$", block, re.M).group(1)
            choices = re.findall(r"^Choice: \d+ (.*)$", block, re.M)
            blocks.append((readonly, current, choices))
        return blocks

    def check_model(self, port, model, props, standard=False, d032_current=None):
        """--summary, --list-config and --get-config of every code against `props`."""
        with self.subTest(model=model, what="--summary --list-config"):
            r = self.gphoto2(port, "--summary", "--list-config")
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertIn("Manufacturer: camdb\n", r.stdout)
            self.assertIn(f"Model: {model}\n", r.stdout)
            listed = [int(c, 16) for c in re.findall(r"^/main/other/([0-9a-f]{4})$", r.stdout, re.M)]
            self.assertEqual(listed, sorted(props), "the properties gphoto2 lists")
            summary = self.summary_properties(r.stdout)
            self.assertEqual(sorted(summary), sorted(props))
            for code, prop in props.items():
                current = None
                if prop["description"]["dataType"] == "STR" and not standard:
                    current = d032_current(prop)
                self.assertEqual(summary[code], self.expected_summary_line(code, prop, current), f"0x{code:04X}")
        with self.subTest(model=model, what="--get-config"):
            codes = sorted(props)
            args = []
            for code in codes:
                args += ["--get-config", f"/main/other/{code:04x}"]
            r = self.gphoto2(port, *args)
            self.assertEqual(r.returncode, 0, r.stderr)
            blocks = self.config_blocks(r.stdout)
            self.assertEqual(len(blocks), len(codes))
            for code, (readonly, current, choices) in zip(codes, blocks):
                d = props[code]["description"]
                self.assertEqual(readonly, not d["settable"], f"0x{code:04X}")
                if d["dataType"] == "AUINT32":
                    self.assertEqual(current, "(null)", f"0x{code:04X}")  # gphoto2 shows no arrays here
                elif d["dataType"] == "STR":
                    want = d["current"] if standard else d032_current(props[code])
                    self.assertEqual(current, want, f"0x{code:04X}")
                elif d["dataType"] == "UINT32":
                    # gphoto2's text widget prints a UINT32 as a signed 32-bit number.
                    signed = d["current"] - (1 << 32) if d["current"] >= 1 << 31 else d["current"]
                    self.assertEqual(current, str(signed), f"0x{code:04X}")
                else:
                    self.assertEqual(current, str(d["current"]), f"0x{code:04X}")
                if d["form"] == "enumeration" and d["dataType"] != "AUINT32":
                    self.assertEqual(choices, [str(v) for v in d["enumeration"]], f"0x{code:04X}")

    @staticmethod
    def misread_d032(prop):
        # camdb.h: a standard parser reads the counted name fields' zero padding as
        # an empty CurrentValue. Read here from the bytes, and held to that statement.
        text = standard_current_text(prop["bytes"])
        assert text == "", text
        return text


class EveryModel(Gphoto2Case):
    def test_every_catalogue_model_as_gphoto2_reads_it(self):
        catalogue = json.loads(subprocess.run([ARGS.camdb, "dump"], capture_output=True, text=True, check=True,
                                              timeout=RUN_TIMEOUT).stdout)["catalogue"]
        names = [m["modelName"] for m in catalogue]
        served = Served("--all", models=len(names))
        try:
            self.assertEqual(sorted(served.ports), sorted(names))
            for name in names:
                self.check_model(served.ports[name], name, expected_properties(name), d032_current=self.misread_d032)
        finally:
            code, err = served.stop()
        self.assertEqual(code, 0, err)
        self.assertIn("stopped on SIGTERM", err)


class Families(Gphoto2Case):
    def test_a_mode_is_passed_on_and_verbose_logs_each_request_and_response(self):
        # Fennic K6's 0xD040 answers only in modes 1 and 4, 0xD00A's lists differ in mode 4.
        served = Served("Fennic K6", "--mode", "4", "--verbose")
        try:
            props = expected_properties("Fennic K6", 4)
            self.assertIn(0xD040, props)
            # The count is of the mode served, and says what no mode gives.
            self.assertEqual(served.counts["Fennic K6"], f"{len(props)} properties with mode 4, 20 with no mode")
            self.check_model(served.ports["Fennic K6"], "Fennic K6", props, d032_current=self.misread_d032)
        finally:
            code, err = served.stop(signal.SIGINT)
        self.assertEqual(code, 0, err)
        self.assertIn("stopped on SIGINT", err)
        size = props[0xD040]["size"]
        self.assertRegex(err, r"(?m)^camdb serve: 127\.0\.0\.1:\d+ #\d+: > GetDevicePropDesc 0x1014 \(transaction \d+\) 0xD040$")
        self.assertRegex(err, rf"(?m)^camdb serve: 127\.0\.0\.1:\d+ #\d+: < OK 0x2001, {size} data bytes$")
        self.assertRegex(err, r"(?m)#\d+: < OperationNotSupported 0x2005$")  # GetObjectHandles, which gphoto2 sends

    def test_standard_layout_reads_right(self):
        for model in FAMILY_MODELS:
            served = Served(model, "--standard")
            try:
                self.check_model(served.ports[model], model, expected_properties(model), standard=True)
            finally:
                served.stop()

    def test_set_config_allowed_reads_back_and_disallowed_is_refused(self):
        for model in FAMILY_MODELS[1:]:  # the first family has no get/set property
            props = expected_properties(model)
            settable = [c for c, p in sorted(props.items()) if p["description"]["settable"]
                        and len(p["description"]["enumeration"]) > 1]
            self.assertTrue(settable, model)
            served = Served(model)
            try:
                port = served.ports[model]
                for code in settable:
                    d = props[code]["description"]
                    path = f"/main/other/{code:04x}"
                    allowed = [v for v in d["enumeration"] if v != d["current"]][-1]
                    refused = max(d["enumeration"]) + 1
                    with self.subTest(model=model, code=f"0x{code:04X}"):
                        r = self.gphoto2(port, "--set-config-value", f"{path}={allowed}", "--get-config", path)
                        self.assertEqual(r.returncode, 0, r.stderr)
                        self.assertEqual(self.config_blocks(r.stdout)[0][1], str(allowed))
                        r = self.gphoto2(port, "--set-config-value", f"{path}={refused}", "--get-config", path)
                        self.assertIn("0x201c: PTP Invalid Device Prop Value", r.stderr)
                        self.assertEqual(self.config_blocks(r.stdout)[0][1], str(d["current"]))
                # A get-only property: gphoto2 refuses it itself, from the description.
                r = self.gphoto2(port, "--set-config-value", "/main/other/d049=1")
                self.assertNotEqual(r.returncode, 0)
                self.assertRegex(r.stderr, "read.only")
            finally:
                code, err = served.stop()
            self.assertEqual(code, 0, err)


class KeepValues(Gphoto2Case):
    def test_a_value_set_in_one_run_is_read_by_the_next_only_with_keep_values(self):
        # Two gphoto2 runs, as the README shows them: each run is a session of its own.
        path = "/main/other/d00a"
        library = expected_properties("Fennic K6")[0xD00A]["description"]
        self.assertNotEqual(library["current"], 2)
        self.assertIn(2, library["enumeration"])
        for args, second_run_reads in ((["--keep-values"], "2"), ([], str(library["current"]))):
            with self.subTest(args=args):
                served = Served("Fennic K6", *args)
                try:
                    port = served.ports["Fennic K6"]
                    r = self.gphoto2(port, "--set-config-value", f"{path}=2")
                    self.assertEqual(r.returncode, 0, r.stderr)
                    r = self.gphoto2(port, "--get-config", path)
                    self.assertEqual(r.returncode, 0, r.stderr)
                    self.assertEqual(self.config_blocks(r.stdout)[0][1], second_run_reads)
                    # A refused value in a later run changes nothing.
                    r = self.gphoto2(port, "--set-config-value", f"{path}=3", "--get-config", path)
                    self.assertIn("0x201c: PTP Invalid Device Prop Value", r.stderr)
                    self.assertEqual(self.config_blocks(r.stdout)[0][1], second_run_reads)
                finally:
                    code, err = served.stop()
                self.assertEqual(code, 0, err)
                self.assertEqual(served.values_kept, bool(args))


class CommandLine(unittest.TestCase):
    def test_what_it_cannot_serve_is_refused_before_it_listens(self):
        cases = [
            (["No Such Camera"], 1, 'unknown model "No Such Camera"'),
            (["--all", "Fennic K6"], 2, "--all serves every model: name none"),
            ([], 2, "name a model to serve, or give --all"),
            (["Fennic K6", "--listen", "127.0.0.1"], 2, "--listen takes ADDRESS:PORT"),
            (["Fennic K6", "--listen", "127.0.0.1:70000"], 2, "is no port"),
            (["Fennic K6", "--mode", "x"], 2, "malformed number \"x\""),
            # Over USB, before a gadget is touched:
            (["Fennic K6", "Fennic K1"], 2, "several models are served over USB (--usb)"),
            (["Fennic K6", "Fennic K1", "--usb-ffs", "/tmp"], 2, "--usb-ffs serves one model on the directory given"),
            (["Fennic K6", "--usb-ffs", "/nonexistent"], 4, "cannot serve on /nonexistent: /nonexistent/ep0"),
            (["Fennic K6", "Fennic K1", "--usb", "--udc", "x"], 4,
             "2 model(s) need as many USB device controllers; --udc names: x"),
            (["No Such Camera", "--usb"], 1, 'unknown model "No Such Camera"'),
        ]
        for args, code, message in cases:
            with self.subTest(args=args):
                r = subprocess.run([ARGS.camdb, "serve", *args], capture_output=True, text=True,
                                   timeout=RUN_TIMEOUT, stdin=subprocess.DEVNULL)
                self.assertEqual(r.returncode, code, r.stderr)
                self.assertIn(message, r.stderr)
                self.assertEqual(r.stdout, "")

    def test_a_port_in_use_is_an_error(self):
        import socket
        with socket.socket() as taken:
            taken.bind(("127.0.0.1", 0))
            taken.listen(1)
            port = taken.getsockname()[1]
            r = subprocess.run([ARGS.camdb, "serve", "Fennic K6", "--listen", f"127.0.0.1:{port}"],
                               capture_output=True, text=True, timeout=RUN_TIMEOUT, stdin=subprocess.DEVNULL)
        self.assertEqual(r.returncode, 4, r.stderr)
        self.assertIn(f"cannot listen on 127.0.0.1:{port}", r.stderr)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--camdb", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
