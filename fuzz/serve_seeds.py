#!/usr/bin/env python3
"""Writes the serve fuzz target's seeds: real sessions on a command connection.

usage: serve_seeds.py CAMDB CAMDB_PTPIP OUT_DIR

Serves Fennic K6 (camdb serve, loopback), puts a recording relay in front of it
and runs a few sessions through the relay: gphoto2's --summary, --get-config and
--set-config (allowed and refused), and camdb-ptpip's descriptions, values and
sets. Each command connection's bytes from the initiator become one seed file.
"""
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import threading

camdb, ptpip, out_dir = sys.argv[1:4]
os.makedirs(out_dir, exist_ok=True)

server = subprocess.Popen([camdb, "serve", "Fennic K6", "--listen", "127.0.0.1:0"], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, text=True)
target = int(re.match(r"127\.0\.0\.1:(\d+)", server.stdout.readline()).group(1))

relay = socket.socket()
relay.bind(("127.0.0.1", 0))
relay.listen(16)
port = relay.getsockname()[1]
recorded = []
lock = threading.Lock()


def pump(src, dst, record):
    try:
        while True:
            chunk = src.recv(65536)
            if not chunk:
                break
            if record is not None:
                record.extend(chunk)
            dst.sendall(chunk)
    except OSError:
        pass
    finally:
        for s in (src, dst):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def serve_relay():
    while True:
        try:
            client, _ = relay.accept()
        except OSError:
            return
        upstream = socket.create_connection(("127.0.0.1", target))
        record = bytearray()
        with lock:
            recorded.append(record)
        threading.Thread(target=pump, args=(client, upstream, record), daemon=True).start()
        threading.Thread(target=pump, args=(upstream, client, None), daemon=True).start()


threading.Thread(target=serve_relay, daemon=True).start()
home = tempfile.mkdtemp(prefix="camdb-seeds-")
env = dict(os.environ, HOME=home, LANG="C")
gp = ["gphoto2", "--port", f"ptpip:127.0.0.1:{port}:{port}"]
sessions = [
    gp + ["--summary"],
    gp + ["--get-config", "/main/other/d00a", "--get-config", "/main/other/d032"],
    gp + ["--set-config-value", "/main/other/d00a=5", "--get-config", "/main/other/d00a"],
    gp + ["--set-config-value", "/main/other/d00a=3"],
    [ptpip, f"127.0.0.1:{port}", "--info", "--desc", "0xD02C", "0xD01F", "--value", "0xD032", "--set", "0xD01C=64",
     "--desc", "0xD01C", "--value", "0xD01C", "--set", "0xD049=1"],
]
for command in sessions:
    subprocess.run(command, env=env, capture_output=True, timeout=60, stdin=subprocess.DEVNULL)
relay.close()
server.send_signal(signal.SIGTERM)
server.wait(timeout=30)

n = 0
for record in recorded:
    if len(record) >= 8 and int.from_bytes(record[4:8], "little") == 1:  # an Init Command Request
        n += 1
        with open(os.path.join(out_dir, f"session-{n}"), "wb") as f:
            f.write(bytes(record))
print(f"{n} sessions written to {out_dir}")
