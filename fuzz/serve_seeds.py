#!/usr/bin/env python3
"""Writes the serve fuzz target's seeds: real sessions on a command connection.

usage: serve_seeds.py CAMDB CAMDB_PTPIP OUT_DIR

Serves Fennic K6 (camdb serve, loopback), puts a recording relay in front of it
and runs a few sessions through the relay: gphoto2's --summary, --get-config and
--set-config (allowed and refused), and camdb-ptpip's descriptions, values and
sets. Each command connection's bytes from the initiator become two seed files:
the bytes alone, for the transactions (a first byte 0), and a script that sends
them on connection 0 with the event connection's Init on connection 1 (a first
byte 1), for the connection protocol (fuzz_serve.cpp says how either is read).
A few written here add what no client sent: a Cancel within a data phase.
"""
import struct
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

def packet(kind, payload=b""):
    return struct.pack("<II", 8 + len(payload), kind) + payload


def records(connection, data):
    """The script records that send `data` on a connection (0 or 1)."""
    out = bytearray()
    for at in range(0, len(data), 125):
        chunk = data[at:at + 125]
        out += bytes([((len(chunk) - 1) << 1) | connection]) + chunk
    return bytes(out)


def pair_script(session):
    """The session's first packet (its Init) on connection 0, then the event
    connection's Init for the first connection number the fuzz target gives, then
    the rest; the clock moves on at the end, so that the idle timeout fires."""
    first = int.from_bytes(session[0:4], "little")
    init_event = packet(3, struct.pack("<I", 1))
    return (b"\x01" + records(0, session[:first]) + records(1, init_event) + records(0, session[first:]) +
            b"\xff\xff\xff\xff")


def write(name, session):
    with open(os.path.join(out_dir, name), "wb") as f:
        f.write(b"\x00" + session)
    with open(os.path.join(out_dir, name + "-pair"), "wb") as f:
        f.write(pair_script(session))


init = packet(1, bytes(16) + "seed\0".encode("utf-16-le") + struct.pack("<I", 0x00010000))
open_session = packet(6, struct.pack("<IHII", 1, 0x1002, 0, 1))
set_with_data = packet(6, struct.pack("<IHII", 2, 0x1016, 1, 0xD00A))
start_data = packet(9, struct.pack("<IQ", 1, 1))
cancel = packet(11, struct.pack("<I", 1))
describe = packet(6, struct.pack("<IHII", 1, 0x1014, 2, 0xD00A))

n = 0
for record in recorded:
    if len(record) >= 8 and int.from_bytes(record[4:8], "little") == 1:  # an Init Command Request
        n += 1
        write(f"session-{n}", bytes(record))
write("cancel-within-data-phase", init + open_session + set_with_data + start_data + cancel + describe)
print(f"{n} sessions and 1 written to {out_dir}")
