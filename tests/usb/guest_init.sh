#!/bin/busybox sh
# The guest's /init: loads the USB modules, then runs the plan that usb_vm.py
# wrote (/plan), each step under a timeout, with every output in /out. It sends
# /out to the host over the second serial port and ends qemu through its
# isa-debug-exit port: 0 when every step ran, 1 when the guest could not.
/bin/busybox --install -s /bin
export PATH=/bin:/usr/bin HOME=/tmp/home LANG=C LC_ALL=C

mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
mount -t tmpfs tmp /tmp
mkdir -p /tmp/home /out

log() { echo "guest: $*"; }
since_boot() { cut -d' ' -f1 /proc/uptime; }
finish() {
    log "$1 at ${2:-$(since_boot)} s"
    dmesg >/out/dmesg
    echo "$1" >/out/verdict
    stty -F /dev/ttyS1 raw -echo 2>/dev/null
    (cd /out && tar cf - . | gzip -1) >/dev/ttyS1
    sync
    # isa-debug-exit: qemu exits with (value << 1) | 1.
    if [ "$1" = done ]; then printf '\000'; else printf '\001'; fi | dd of=/dev/port bs=1 seek=244 count=1 2>/dev/null
    poweroff -f
}

log "init at $(since_boot) s"
while read -r module args; do
    insmod "/modules/$module" $args || finish "insmod $module failed"
done </modules/order
mount -t configfs none /sys/kernel/config || finish "no configfs"
[ -d /sys/kernel/config/usb_gadget ] || finish "no usb_gadget in configfs"
echo "$(since_boot)" >/out/modules-loaded
log "modules loaded at $(since_boot) s; device controllers: $(ls /sys/class/udc | tr '\n' ' ')"

# serve NAME_OF_OUTPUT ARGS...: camdb serve in the background until stop; waits
# for its lines on stdout (one per model) and for the host side to configure each
# device. Its stdout and stderr are /out/NAME.serve.out and .err.
SERVE_PID=
serve() {
    name=$1
    shift
    count=$SERVE_MODELS
    camdb serve "$@" >"/out/$name.serve.out" 2>"/out/$name.serve.err" &
    SERVE_PID=$!
    tries=0
    while [ "$(grep -c ' properties' "/out/$name.serve.out")" -lt "$count" ]; do
        tries=$((tries + 1))
        if [ $tries -gt 300 ] || ! kill -0 $SERVE_PID 2>/dev/null; then
            echo "camdb serve did not start" >>"/out/$name.serve.err"
            return 1
        fi
        sleep 0.05
    done
    # Each printed bus's device, configured by the host (port 1 of its root hub).
    for bus in $(sed -n 's/.*(bus \([0-9]*\)).*/\1/p' "/out/$name.serve.out"); do
        tries=0
        until [ -n "$(cat /sys/bus/usb/devices/$bus-1/bConfigurationValue 2>/dev/null)" ] &&
              [ -e "/sys/bus/usb/devices/$bus-1/$bus-1:1.0" ]; do
            tries=$((tries + 1))
            if [ $tries -gt 300 ]; then
                echo "bus $bus: no configured device" >>"/out/$name.serve.err"
                return 1
            fi
            sleep 0.05
        done
    done
}
stop() {
    [ -n "$SERVE_PID" ] || return 0
    kill -TERM $SERVE_PID 2>/dev/null
    tries=0
    while kill -0 $SERVE_PID 2>/dev/null; do
        tries=$((tries + 1))
        if [ $tries -gt 100 ]; then kill -KILL $SERVE_PID; echo "killed: no exit on SIGTERM" >>/out/stop.err; fi
        sleep 0.05
    done
    wait $SERVE_PID
    echo $? >"/out/$1.serve.rc"
    SERVE_PID=
}
# run NAME SECONDS COMMAND...: the command's stdout, stderr and exit status in /out/NAME.*
run() {
    name=$1
    seconds=$2
    shift 2
    timeout "$seconds" "$@" >"/out/$name.out" 2>"/out/$name.err" </dev/null
    echo $? >"/out/$name.rc"
}

SERVE_MODELS=1
. /plan
finish done
