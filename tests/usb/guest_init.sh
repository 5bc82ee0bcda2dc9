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
mount -t debugfs none /sys/kernel/debug || finish "no debugfs"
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
    # Each printed bus's device, configured by the host and listed by libusb.
    for bus in $(sed -n 's/.*(bus \([0-9]*\)).*/\1/p' "/out/$name.serve.out"); do
        configured "$bus" || { echo "bus $bus: no configured device" >>"/out/$name.serve.err"; return 1; }
    done
    camdb-usb-host-client --wait-cameras "$count" 2>>"/out/$name.serve.err"
}
# configured BUS: waits until the host has configured the device on port 1 of BUS.
configured() {
    tries=0
    until [ -n "$(cat /sys/bus/usb/devices/$1-1/bConfigurationValue 2>/dev/null)" ] &&
          [ -e "/sys/bus/usb/devices/$1-1/$1-1:1.0" ]; do
        tries=$((tries + 1))
        [ $tries -gt 300 ] && return 1
        sleep 0.05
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
    # The host drops each device after the unbind, in its own time: the next
    # gadget on the bus must not be taken for the old one.
    for bus in $(sed -n 's/.*(bus \([0-9]*\)).*/\1/p' "/out/$1.serve.out"); do
        gone "$bus" || echo "bus $bus: the device stayed after the unbind" >>"/out/$1.serve.err"
    done
}
# gone BUS: waits until the host has dropped the device on port 1 of BUS.
gone() {
    tries=0
    while [ -e "/sys/bus/usb/devices/$1-1" ]; do
        tries=$((tries + 1))
        [ $tries -gt 300 ] && return 1
        sleep 0.05
    done
}
# port OUTPUT MODEL: gphoto2's port (usb:BUS,DEVICE) of the model that `serve OUTPUT` put on a bus.
port() {
    bus=$(grep -F "\"$2\"" "/out/$1.serve.out" | sed -n 's/.*(bus \([0-9]*\)).*/\1/p')
    printf 'usb:%03d,%03d' "$bus" "$(cat /sys/bus/usb/devices/$bus-1/devnum 2>/dev/null)"
}
# record NAME: usbmon's text log of every bus into /out/NAME.usbmon until `unrecord`.
RECORD_PID=
record() {
    cat /sys/kernel/debug/usb/usbmon/0u >"/out/$1.usbmon" &
    RECORD_PID=$!
}
unrecord() {
    sleep 0.2
    kill $RECORD_PID
    wait $RECORD_PID
    RECORD_PID=
}
# A gadget made by hand, as a board's own tools make one: FunctionFS on /tmp/ffs,
# bound to the first device controller only when `bind` is called.
G=/sys/kernel/config/usb_gadget/board
handmade() {
    mkdir $G && echo 0x1209 >$G/idVendor && echo 0x0001 >$G/idProduct &&
        mkdir $G/strings/0x409 && echo board >$G/strings/0x409/manufacturer &&
        mkdir $G/configs/c.1 $G/functions/ffs.board && ln -s $G/functions/ffs.board $G/configs/c.1/ &&
        mkdir -p /tmp/ffs && mount -t functionfs board /tmp/ffs
}
bind() {
    echo dummy_udc.0 >$G/UDC || return 1
    bus=$(ls -d /sys/devices/platform/dummy_hcd.0/usb[0-9]* | sed 's/.*usb//')
    configured "$bus" && camdb-usb-host-client --wait-cameras 1
}
unbind() {
    echo "" >$G/UDC
    gone "$bus"
}
# started NAME PID: waits for NAME's first line on stdout.
started() {
    tries=0
    until [ -s "/out/$1.out" ]; do
        tries=$((tries + 1))
        if [ $tries -gt 300 ] || ! kill -0 "$2" 2>/dev/null; then return 1; fi
        sleep 0.05
    done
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
