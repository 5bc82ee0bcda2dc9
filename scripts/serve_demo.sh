#!/usr/bin/env bash
# make demo's camdb serve part: serves Fennic K6 on a free loopback port, reads a
# property back (and sets it) with the project's own PTP/IP client, stops the server.
#   serve_demo.sh CAMDB CAMDB_PTPIP
set -euo pipefail
camdb=$1
ptpip=$2
out=$(mktemp)
trap 'rm -f "$out"' EXIT

echo "\$ camdb serve \"Fennic K6\" --listen 127.0.0.1:0 &"
"$camdb" serve "Fennic K6" --listen 127.0.0.1:0 >"$out" </dev/null &
server=$!
for _ in $(seq 100); do
    [ -s "$out" ] && break
    sleep 0.05
done
cat "$out"
port=$(sed -n -E '1s/^127\.0\.0\.1:([0-9]+) .*/\1/p' "$out")
if [ -z "$port" ]; then
    kill "$server" 2>/dev/null || true
    echo "camdb serve did not start" >&2
    exit 1
fi
echo "\$ camdb-ptpip 127.0.0.1:$port --desc 0xD00A --set 0xD00A=2 --desc 0xD00A"
status=0
"$ptpip" "127.0.0.1:$port" --desc 0xD00A --set 0xD00A=2 --desc 0xD00A </dev/null || status=$?
kill -TERM "$server"
wait "$server" || status=$?
exit $status
