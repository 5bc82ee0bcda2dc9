#!/usr/bin/env python3
"""camdb serve under pressure, as a child process of the optimised build, measured
from outside: its memory with clients that pipeline requests and read nothing,
and its CPU and log with its descriptor table exhausted; and what an operator sees
of it: the addresses --listen takes and prints, --all on a taken port, the log.

usage: pressure_test.py --camdb PATH/TO/camdb [unittest options]

Loopback only; every wait is bounded.
"""
import argparse
import os
import queue
import re
import resource
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

ARGS = None
START_TIMEOUT = 20

# What RELIABILITY.md states: the bytes a connection that pipelines requests and
# takes no answers can hold in the server: the write budget and one answer beyond
# it, the read buffer, the copy being written and one read of requests not yet
# handled; its event connection holds a read buffer.
WRITE_BUDGET = 256 * 1024
READ_BUFFER = 16 * 1024
WRITE_COPY = 16 * 1024
LARGEST_ANSWER = 4 * 1024
BOUND_PER_SESSION = WRITE_BUDGET + LARGEST_ANSWER + READ_BUFFER + WRITE_COPY + READ_BUFFER + READ_BUFFER
SLACK_PER_SESSION = BOUND_PER_SESSION // 2  # each answer's own allocation, the threads' malloc arenas


def packet(kind, payload=b""):
    return struct.pack("<II", 8 + len(payload), kind) + payload


def init_command(name="pressure"):
    text = (name + "\0").encode("utf-16-le")
    return packet(1, bytes(16) + text + struct.pack("<I", 0x00010000))


def operation(code, transaction, *params):
    return packet(6, struct.pack("<IHI", 1, code, transaction) + b"".join(struct.pack("<I", p) for p in params))


def read_packet(sock):
    head = recv_exactly(sock, 8)
    length, kind = struct.unpack("<II", head)
    return kind, recv_exactly(sock, length - 8)


def recv_exactly(sock, n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            raise ConnectionError("closed")
        data += chunk
    return data


def session(port):
    """A command connection past its Ack, with its event connection and a session."""
    command = socket.create_connection(("127.0.0.1", port), timeout=5)
    command.sendall(init_command())
    kind, ack = read_packet(command)
    assert kind == 2, kind
    number = struct.unpack_from("<I", ack)[0]
    events = socket.create_connection(("127.0.0.1", port), timeout=5)
    events.sendall(packet(3, struct.pack("<I", number)))
    assert read_packet(events)[0] == 4
    command.sendall(operation(0x1002, 0, 1))
    assert read_packet(command)[0] == 7
    return command, events


class Served:
    def __init__(self, *args, limit_files=None, listen="127.0.0.1:0", printed=r"127\.0\.0\.1"):
        def lower_limit():
            if limit_files:
                resource.setrlimit(resource.RLIMIT_NOFILE, (limit_files, limit_files))
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen([ARGS.camdb, "serve", "Fennic K6", "--listen", listen, *args],
                                        stdout=subprocess.PIPE, stderr=self.log, text=True,
                                        stdin=subprocess.DEVNULL, preexec_fn=lower_limit)
        lines = queue.Queue()
        threading.Thread(target=lambda: lines.put(self.process.stdout.readline()), daemon=True).start()
        line = lines.get(timeout=START_TIMEOUT)
        m = re.match(printed + r":(\d+) ", line)
        assert m, line
        self.port = int(m.group(1))

    def rss(self):
        with open(f"/proc/{self.process.pid}/status") as f:
            return int(re.search(r"^VmRSS:\s+(\d+) kB", f.read(), re.M).group(1)) * 1024

    def cpu_seconds(self):
        with open(f"/proc/{self.process.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def log_lines(self):
        if self.log.closed:
            return self.saved_log
        self.log.seek(0)
        return self.log.read().decode("utf-8", "replace").splitlines()

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.process.stdout.close()
        if not self.log.closed:
            self.saved_log = self.log_lines()
            self.log.close()


class Pressure(unittest.TestCase):
    def test_pipelining_clients_that_read_nothing_hold_a_bounded_memory(self):
        clients = 32
        served = Served("--timeout", "30000")
        self.addCleanup(served.stop)
        # The allocator's first arenas and the threads' stacks come with the first
        # sessions; the growth is measured from there.
        warm = [session(served.port) for _ in range(2)]
        for t in range(1, 200):
            warm[0][0].sendall(operation(0x1014, t, 0xD032))
            read_packet(warm[0][0]), read_packet(warm[0][0]), read_packet(warm[0][0])
        time.sleep(0.3)
        before = served.rss()
        sessions = [session(served.port) for _ in range(clients)]
        self.addCleanup(lambda: [s.close() for pair in sessions + warm for s in pair])
        requests = b"".join(operation(0x1014, t, 0xD032) for t in range(1, 4500))  # about 80 KB
        for command, _ in sessions:
            command.setblocking(False)
            try:
                command.sendall(requests)
            except BlockingIOError:
                pass  # the kernel's buffers are full: the server reads no more
        time.sleep(1.5)
        growth = served.rss() - before
        bound = clients * (BOUND_PER_SESSION + SLACK_PER_SESSION)
        print(f"{clients} pipelining sessions: the server grew by {growth / 2**20:.1f} MiB "
              f"({growth / clients / 1024:.0f} KiB each; the bound is {bound / 2**20:.1f} MiB)", file=sys.stderr)
        self.assertLess(growth, bound)
        # Served still: a new session gets its answers.
        command, events = session(served.port)
        command.sendall(operation(0x1014, 1, 0xD00A))
        self.assertEqual([read_packet(command)[0] for _ in range(3)], [9, 12, 7])
        command.close()
        events.close()

    def test_exhausted_descriptors_pause_accepting_and_it_accepts_again_when_they_free_up(self):
        served = Served("--threads", "1", limit_files=24)
        self.addCleanup(served.stop)
        held = []
        for _ in range(40):
            held.append(socket.create_connection(("127.0.0.1", served.port), timeout=5))
        cpu_before = served.cpu_seconds()
        lines_before = len(served.log_lines())
        time.sleep(2)
        cpu = served.cpu_seconds() - cpu_before
        lines = served.log_lines()[lines_before:]
        failures = [l for l in lines if "accept failed" in l]
        print(f"descriptors exhausted for 2 s: {cpu:.2f} s of CPU, {len(lines)} log lines", file=sys.stderr)
        self.assertTrue(failures or any("accept failed" in l for l in served.log_lines()), served.log_lines()[-5:])
        self.assertLess(cpu, 0.2, "it spins")
        self.assertLess(len(lines), 30, lines[-5:])
        # The connections already accepted are still served: they must say what they
        # are, and those that do not are closed at the packet timeout.
        for s in held:
            s.close()
        time.sleep(0.3)
        deadline = time.monotonic() + 10
        while True:
            try:
                command, events = session(served.port)
                break
            except (OSError, AssertionError, ConnectionError):
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.2)
        command.sendall(operation(0x1014, 1, 0xD00A))
        self.assertEqual([read_packet(command)[0] for _ in range(3)], [9, 12, 7])
        command.close()
        events.close()
        if ARGS.gphoto2:
            home = tempfile.TemporaryDirectory(prefix="camdb-pressure-")
            self.addCleanup(home.cleanup)
            env = dict(os.environ, HOME=home.name, LANG="C", LC_ALL="C")
            r = subprocess.run(["gphoto2", "--port", f"ptpip:127.0.0.1:{served.port}:{served.port}", "--summary"],
                               capture_output=True, text=True, env=env, timeout=60, stdin=subprocess.DEVNULL)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertIn("Model: Fennic K6\n", r.stdout)


class Operable(unittest.TestCase):
    def test_listen_takes_host_names_and_bracketed_ipv6_and_prints_them_so(self):
        served = Served(listen="localhost:0", printed="localhost")
        self.addCleanup(served.stop)
        for s in session(served.port):  # localhost's IPv4 address
            s.close()
        try:
            probe = socket.socket(socket.AF_INET6)
            probe.bind(("::1", 0))
            probe.close()
        except OSError as e:
            self.skipTest(f"no IPv6 loopback on this machine ({e})")
        served6 = Served(listen="[::1]:0", printed=r"\[::1\]")
        self.addCleanup(served6.stop)
        socket.create_connection(("::1", served6.port), timeout=5).close()

    def test_all_binds_every_port_before_it_prints_and_a_taken_one_is_the_one_error(self):
        taken = socket.socket()
        taken.bind(("127.0.0.1", 0))
        taken.listen()
        self.addCleanup(taken.close)
        port = taken.getsockname()[1]
        first = port - 3  # the fourth model's port is taken
        r = subprocess.run([ARGS.camdb, "serve", "--all", "--listen", f"127.0.0.1:{first}"], capture_output=True,
                           text=True, timeout=30, stdin=subprocess.DEVNULL)
        self.assertEqual(r.returncode, 4, r.stderr)
        self.assertEqual(r.stdout, "")
        # The first port taken (another program may hold one below ours) is the one error.
        lines = r.stderr.strip().splitlines()
        self.assertEqual(len(lines), 1, lines)
        m = re.fullmatch(r"camdb: cannot listen on 127\.0\.0\.1:(\d+): Address already in use", lines[0])
        self.assertTrue(m and first <= int(m.group(1)) <= port, lines)

    def test_log_lines_escape_what_a_client_sends(self):
        served = Served("--verbose")
        sock = socket.create_connection(("127.0.0.1", served.port), timeout=5)
        sock.sendall(init_command("cam\ncamdb serve: forged"))
        read_packet(sock)
        sock.close()
        time.sleep(0.3)
        served.stop()
        lines = served.log_lines()
        self.assertFalse([l for l in lines if l.startswith("camdb serve: forged")], lines)
        self.assertTrue([l for l in lines if 'from "cam\\x0Acamdb serve: forged"' in l], lines)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--camdb", required=True)
    parser.add_argument("--gphoto2", action="store_true", help="read the camera with gphoto2 afterwards")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
