#!/usr/bin/env python3
"""camdb serve --usb end to end: Debian's gphoto2 as the USB host, in a virtual machine.

usage: usb_vm.py --camdb PATH/TO/camdb --client PATH/TO/camdb-usb-host-client --work DIR [unittest options]

The host side of the USB cable and the device side run in one qemu-system-x86_64
guest (software emulation, never KVM: a KVM guest hangs where /dev/kvm exists
without vmx or svm), on Debian's stock kernel: `dummy_hcd` pairs a virtual device
controller with a virtual host controller. This script

- fetches the kernel package that linux-image-amd64 depends on with `apt-get
  download` into DIR (kept there: later runs reuse it) and unpacks it;
- builds the guest's initramfs: busybox-static, the modules dummy_hcd,
  libcomposite and usb_f_fs with the ones they need (from the kernel's
  modules.dep, written by busybox depmod), gphoto2 with its PTP camlib and USB
  port library (their paths asked of dpkg), camdb, the test client, and every
  shared library these load (asked of ldd);
- writes the plan, the shell steps the guest's init (guest_init.sh) runs, each
  under a timeout: every catalogue model served with --usb and read by gphoto2,
  the vendor layouts with --standard, a mode, sets with the event they raise,
  four models on four buses, and the bad-input client;
- boots the guest, takes the steps' outputs back over a serial port, and checks
  them here: gphoto2's --summary, --list-config and --get-config against camdb's
  decoder on the same bytes (camdb props --json, as tests/serve/gphoto2_test.py
  reads them over PTP/IP).

qemu's exit status says whether the guest ran its plan (isa-debug-exit); the
boot has a deadline. A missing tool or kernel fails the test with what to do.
"""
import argparse
import gzip
import importlib.util
import io
import json
import os
import re
import shlex
import shutil
import stat
import subprocess
import sys
import tarfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ARGS = None
BOOT_TIMEOUT = 600  # the whole guest run, in seconds
STEP_TIMEOUT = 60   # one gphoto2 run inside the guest
# usbmon records a gphoto2 session for the fuzz seeds (--seeds).
MODULES = ["dummy_hcd", "libcomposite", "usb_f_fs", "usbmon"]
MODULE_ARGS = {"dummy_hcd": "num=4"}
KERNEL_PACKAGE = "linux-image-amd64"

# The same checks as over PTP/IP, on the outputs recorded in the guest.
_spec = importlib.util.spec_from_file_location("gphoto2_test", os.path.join(HERE, "..", "serve", "gphoto2_test.py"))
gphoto2_test = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(gphoto2_test)


class Missing(Exception):
    pass


def run(*args, **kw):
    return subprocess.run(list(args), capture_output=True, text=True, check=True, stdin=subprocess.DEVNULL,
                          timeout=kw.pop("timeout", 300), **kw)


def check_dev_null():
    # Seen here: after apt-get ran, /dev/null was a regular file. Put it back.
    if not stat.S_ISCHR(os.stat("/dev/null").st_mode):
        print("usb_vm: /dev/null is not a device (something replaced it); making it again", file=sys.stderr)
        os.remove("/dev/null")
        os.mknod("/dev/null", 0o666 | stat.S_IFCHR, os.makedev(1, 3))
        os.chmod("/dev/null", 0o666)


def need_tool(name, package):
    path = shutil.which(name)
    if path is None:
        raise Missing(f"{name} is missing: install {package} (make deps, scripts/install-deps.sh)")
    return path


# --- the kernel ---

def kernel_tree(work):
    """The unpacked kernel package: (tree, version)."""
    def kernel_names():
        r = subprocess.run(["apt-cache", "depends", KERNEL_PACKAGE], capture_output=True, text=True,
                           stdin=subprocess.DEVNULL, timeout=120)
        return re.findall(r"Depends: (linux-image-\S+-amd64)\b", r.stdout)

    names = kernel_names()
    debs = sorted(f for f in os.listdir(work) if re.match(r"linux-image-.*-amd64_.*\.deb$", f))
    if not names and not debs and os.geteuid() == 0:
        # A machine whose package lists were never fetched (or were cleaned).
        subprocess.run(["apt-get", "update", "-q"], capture_output=True, stdin=subprocess.DEVNULL, timeout=300)
        check_dev_null()
        names = kernel_names()
    kept = sorted(f for f in os.listdir(work) if re.match(r"linux-image-.*-amd64_.*\.deb$", f))
    debs = kept
    if names:
        name = names[0]
        debs = [f for f in kept if f.startswith(name + "_")]
        if not debs:
            try:
                run("apt-get", "download", name, cwd=work)
                debs = sorted(f for f in os.listdir(work) if f.startswith(name + "_") and f.endswith(".deb"))
            except subprocess.CalledProcessError as e:
                if not kept:
                    raise Missing(f"apt-get download {name} failed (run apt-get update?): {e.stderr.strip()}")
                print(f"usb_vm: apt-get download {name} failed; using {kept[-1]}", file=sys.stderr)
                debs = kept
    if not debs:
        raise Missing(f"no {KERNEL_PACKAGE} kernel: apt-cache knows none (run apt-get update) and {work} holds none")
    deb = os.path.join(work, debs[-1])
    tree = os.path.join(work, "kernel-" + os.path.basename(deb)[:-4])
    if not os.path.isdir(tree):
        run("dpkg-deb", "-x", deb, tree + ".partial")
        os.rename(tree + ".partial", tree)
    versions = os.listdir(os.path.join(tree, "lib", "modules"))
    if len(versions) != 1:
        raise Missing(f"{deb}: expected one module tree, found {versions}")
    version = versions[0]
    if not os.path.exists(os.path.join(tree, "lib", "modules", version, "modules.dep")):
        run(need_tool("busybox", "busybox-static"), "depmod", "-b", tree, version)
    return tree, version


def module_load_order(tree, version):
    """MODULES and every module they need, each after those it needs: (path, name)."""
    base = os.path.join(tree, "lib", "modules", version)
    deps = {}
    with open(os.path.join(base, "modules.dep")) as f:
        for line in f:
            module, _, needs = line.partition(":")
            deps[module.strip()] = needs.split()
    by_name = {os.path.basename(m).split(".ko")[0].replace("-", "_"): m for m in deps}
    order = []

    def visit(module):
        if module in order:
            return
        for d in deps[module]:
            visit(d)
        order.append(module)

    for name in MODULES:
        if name not in by_name:
            raise Missing(f"the kernel {version} has no {name} module")
        visit(by_name[name])
    return [(os.path.join(base, m), os.path.basename(m).split(".ko")[0].replace("-", "_")) for m in order]


# --- the initramfs ---

def shared_libraries(paths):
    """Every shared library the files load, with the loader, by absolute path."""
    found = set()
    for p in paths:
        out = run("ldd", p).stdout
        for line in out.splitlines():
            m = re.search(r"=> (/\S+)", line) or re.match(r"\s*(/\S+)", line)
            if m:
                found.add(m.group(1))
    return sorted(found)


def package_file(package, pattern):
    arch = run("dpkg", "--print-architecture").stdout.strip()
    for p in (f"{package}:{arch}", package):
        r = subprocess.run(["dpkg", "-L", p], capture_output=True, text=True, stdin=subprocess.DEVNULL)
        if r.returncode == 0:
            files = [f for f in r.stdout.splitlines() if re.search(pattern, f)]
            if files:
                return files[0]
    raise Missing(f"no file {pattern} in {package}: install gphoto2 (make deps)")


def copy_into(root, path, target=None):
    dest = os.path.join(root, (target or path).lstrip("/"))
    os.makedirs(os.path.dirname(dest), exist_ok=True)
    shutil.copy2(os.path.realpath(path), dest)
    return dest


def build_initramfs(work, tree, version, plan):
    root = os.path.join(work, "root")
    shutil.rmtree(root, ignore_errors=True)
    for d in ("bin", "proc", "sys", "dev", "tmp", "modules", "usr/bin"):
        os.makedirs(os.path.join(root, d))
    copy_into(root, need_tool("busybox", "busybox-static"), "/bin/busybox")
    init = copy_into(root, os.path.join(HERE, "guest_init.sh"), "/init")
    os.chmod(init, 0o755)
    order = []
    for path, name in module_load_order(tree, version):
        copy_into(root, path, "/modules/" + os.path.basename(path))
        order.append(f"{os.path.basename(path)} {MODULE_ARGS.get(name, '')}".strip())
    with open(os.path.join(root, "modules", "order"), "w") as f:
        f.write("\n".join(order) + "\n")

    gphoto2 = need_tool("gphoto2", "gphoto2")
    camlib = package_file("libgphoto2-6", r"/libgphoto2/[^/]+/ptp2\.so$")
    iolib = package_file("libgphoto2-port12", r"/libgphoto2_port/[^/]+/usb1\.so$")
    programs = {gphoto2: "/usr/bin/gphoto2", ARGS.camdb: "/usr/bin/camdb", ARGS.client: "/usr/bin/camdb-usb-host-client",
                ARGS.floor: "/usr/bin/camdb-usb-floor"}
    for path, target in programs.items():
        os.chmod(copy_into(root, path, target), 0o755)
    for path in (camlib, iolib):
        copy_into(root, path)
    for lib in shared_libraries([*programs, camlib, iolib]):
        copy_into(root, lib)
    with open(os.path.join(root, "plan"), "w") as f:
        f.write(plan)

    image = os.path.join(work, "initramfs.cpio.gz")
    files = run("sh", "-c", "cd root && find . | sort", cwd=work).stdout
    cpio = subprocess.run([need_tool("busybox", "busybox-static"), "cpio", "-o", "-H", "newc"], input=files.encode(),
                          capture_output=True, cwd=root, check=True, timeout=300)
    with gzip.open(image, "wb", compresslevel=1) as f:
        f.write(cpio.stdout)
    return image


# --- the plan ---

def catalogue_names():
    return [m["modelName"] for m in json.loads(run(ARGS.camdb, "dump").stdout)["catalogue"]]


class Plan:
    """The guest's steps as shell lines, and which output answers which gphoto2 call."""

    def __init__(self):
        self.lines = []
        self.calls = {}  # (key, args) -> output name
        self.count = 0

    def name(self, what):
        self.count += 1
        return f"{self.count:03d}-{what}"

    def serve(self, key, *args, models=1):
        self.lines.append(f"SERVE_MODELS={models}")
        self.lines.append("serve " + shlex.join([key, *args, "--usb"]))

    def stop(self, key):
        self.lines.append("stop " + shlex.quote(key))

    def gphoto2(self, key, *args, port_of=None, also=(), timeout=STEP_TIMEOUT):
        """gphoto2 with ARGS; port_of=(serve output, model): on the bus that model is on;
        also: the argument lists whose output this one's holds too (gphoto2 runs its
        actions in order, in one start)."""
        out = self.name("gphoto2")
        for a in (args, *also):
            self.calls[(key, a)] = out
        port = f'--port "$(port {shlex.quote(port_of[0])} {shlex.quote(port_of[1])})" ' if port_of else ""
        self.lines.append(f"run {out} {timeout} gphoto2 {port}{shlex.join(args)}")
        return out

    def shell(self, line):
        self.lines.append(line)

    def command(self, what, *args, timeout=STEP_TIMEOUT):
        out = self.name(what)
        self.lines.append("run " + shlex.join([out, str(timeout), *args]))
        return out

    def mark(self, what):
        self.lines.append(f"echo \"$(since_boot)\" >/out/{shlex.quote(what)}.time")

    def text(self):
        return "\n".join(self.lines) + "\n"


def config_args(props):
    args = []
    for code in sorted(props):
        args += ["--get-config", f"/main/other/{code:04x}"]
    return tuple(args)


# --- the run, once for every test ---

class Guest:
    results = None  # output name -> (rc, stdout, stderr)
    plan = None
    seconds = None
    console = ""
    error = None


def module_names():
    """(file name, module name) of each module the guest loads, as build_initramfs copies them."""
    return Guest.modules


def boot():
    if Guest.results is not None or Guest.error is not None:
        return
    try:
        check_dev_null()
        qemu = need_tool("qemu-system-x86_64", "qemu-system-x86")
        os.makedirs(ARGS.work, exist_ok=True)
        tree, version = kernel_tree(ARGS.work)
        Guest.modules = [(os.path.basename(path), name) for path, name in module_load_order(tree, version)]
        plan = make_plan()
        image = build_initramfs(ARGS.work, tree, version, plan.text())
    except Missing as e:
        Guest.error = str(e)
        return
    console = os.path.join(ARGS.work, "console.log")
    out = os.path.join(ARGS.work, "out.tar.gz")
    for f in (console, out):
        if os.path.exists(f):
            os.remove(f)
    command = [qemu, "-accel", "tcg", "-cpu", "max", "-smp", "2", "-m", "1024", "-nodefaults", "-no-reboot",
               "-display", "none", "-kernel", os.path.join(tree, "boot", f"vmlinuz-{version}"), "-initrd", image,
               "-append", "console=ttyS0 panic=-1 quiet loglevel=3",
               "-serial", f"file:{console}", "-serial", f"file:{out}",
               "-device", "isa-debug-exit,iobase=0xf4,iosize=0x04"]
    start = time.monotonic()
    try:
        status = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                timeout=BOOT_TIMEOUT).returncode
    except subprocess.TimeoutExpired:
        status = None
    Guest.seconds = time.monotonic() - start
    if os.path.exists(console):
        with open(console, errors="replace") as f:
            Guest.console = f.read()
    Guest.plan = plan
    if status != 1:
        Guest.error = (f"the guest did not finish its plan (qemu exit status {status}; 1 means done) "
                       f"after {Guest.seconds:.1f} s; its console:\n{Guest.console[-4000:]}")
        return
    results = {}
    with tarfile.open(out, "r:gz") as t:
        files = {m.name.lstrip("./"): t.extractfile(m).read().decode(errors="replace") for m in t if m.isfile()}
    for name in files:
        if name.endswith(".rc"):
            base = name[:-3]
            results[base] = (int(files[name].strip() or -1), files.get(base + ".out", ""), files.get(base + ".err", ""))
    Guest.files = files
    Guest.results = results
    print(f"usb_vm: qemu ran {Guest.seconds:.1f} s (guest: modules loaded at "
          f"{files.get('modules-loaded', '?').strip()} s, every model read by "
          f"{files.get('every-model.time', '?').strip()} s)", file=sys.stderr)


FAMILY_MODELS = gphoto2_test.FAMILY_MODELS


def settable_codes(props):
    return [c for c, p in sorted(props.items()) if p["description"]["settable"]
            and len(p["description"]["enumeration"]) > 1]


def set_values(prop):
    d = prop["description"]
    return [v for v in d["enumeration"] if v != d["current"]][-1], max(d["enumeration"]) + 1


BENCH_ROUNDS = 2000


def make_plan():
    plan = Plan()
    plan.mark("start")
    names = catalogue_names()
    Guest.names = names
    Guest.props = {n: gphoto2_test.expected_properties(n) for n in names}
    for i, name in enumerate(names):
        key = f"m{i:02d}"
        plan.serve(key, name)
        plan.gphoto2(key, "--auto-detect", "--summary", "--list-config",
                     also=[("--auto-detect",), ("--summary", "--list-config")])
        plan.gphoto2(key, *config_args(Guest.props[name]))
        plan.stop(key)
    plan.mark("every-model")

    # A mode, logged request by request.
    Guest.mode_props = gphoto2_test.expected_properties("Fennic K6", 4)
    plan.serve("mode", "Fennic K6", "--mode", "4", "--verbose")
    plan.gphoto2("mode", "--summary", "--list-config")
    plan.gphoto2("mode", *config_args(Guest.mode_props))
    plan.stop("mode")

    # The vendor layouts, re-encoded.
    for i, model in enumerate(FAMILY_MODELS):
        plan.serve(f"std{i}", model, "--standard")
        plan.gphoto2(f"std{i}", "--summary", "--list-config")
        plan.gphoto2(f"std{i}", *config_args(Guest.props[model]))
        plan.stop(f"std{i}")

    # Sets: an allowed value reads back and raises its event, a disallowed one is refused.
    for i, model in enumerate(FAMILY_MODELS[1:]):
        key = f"set{i}"
        props = Guest.props[model]
        plan.serve(key, model)
        for code in settable_codes(props):
            allowed, refused = set_values(props[code])
            path = f"/main/other/{code:04x}"
            plan.gphoto2(key, "--set-config-value", f"{path}={allowed}", "--get-config", path)
            plan.gphoto2(key, "--set-config-value", f"{path}={refused}", "--get-config", path)
        code = settable_codes(props)[0]
        plan.gphoto2(key, "--set-config-value", f"/main/other/{code:04x}={set_values(props[code])[0]}", "--wait-event=2s")
        plan.gphoto2(key, "--set-config-value", "/main/other/d049=1")
        plan.stop(key)

    # Four models on four buses at once.
    plan.serve("four", *FAMILY_MODELS, models=4)
    plan.gphoto2("four", "--auto-detect")
    for model in FAMILY_MODELS:
        plan.gphoto2(("four", model), "--summary", "--list-config", port_of=("four", model))
        plan.gphoto2(("four", model), *config_args(Guest.props[model]), port_of=("four", model))
    plan.stop("four")

    # Bad input from the host, then gphoto2 reads the camera all the same.
    plan.serve("bad", "Fennic K6")
    Guest.bad_client = plan.command("bad-client", "camdb-usb-host-client")
    plan.gphoto2("bad", "--summary", "--list-config")
    plan.gphoto2("bad", *config_args(Guest.props["Fennic K6"]))
    plan.stop("bad")

    # A gphoto2 session recorded with usbmon (the fuzz target's seeds).
    k6 = Guest.props["Fennic K6"]
    code = settable_codes(k6)[0]
    allowed, refused = set_values(k6[code])
    plan.serve("rec", "Fennic K6")
    plan.shell("record rec")
    plan.gphoto2("rec", "--summary")
    plan.gphoto2("rec", *config_args(k6))
    plan.gphoto2("rec", "--set-config-value", f"/main/other/{code:04x}={allowed}", "--get-config", f"/main/other/{code:04x}")
    plan.gphoto2("rec", "--set-config-value", f"/main/other/{code:04x}={refused}")
    plan.shell("unrecord")
    plan.stop("rec")

    # --usb-ffs on a gadget made by hand, then the floor on the same gadget: the
    # GetDevicePropDesc round trip of each.
    plan.shell("handmade || finish 'no handmade gadget'")
    plan.shell("camdb serve 'Fennic K6' --usb-ffs /tmp/ffs >/out/ffs.out 2>/out/ffs.err & FFS=$!")
    plan.shell("started ffs $FFS && bind || echo 'no --usb-ffs camera' >>/out/ffs.err")
    Guest.bench_camdb = plan.command("bench-camdb", "camdb-usb-host-client", "--bench", str(BENCH_ROUNDS))
    plan.gphoto2("ffs", "--summary")
    plan.shell("unbind; kill -TERM $FFS; wait $FFS; echo $? >/out/ffs.rc")
    plan.shell("camdb-usb-floor /tmp/ffs >/out/floor.out 2>/out/floor.err & FLOOR=$!")
    plan.shell("started floor $FLOOR && bind || echo 'no floor' >>/out/floor.err")
    Guest.bench_floor = plan.command("bench-floor", "camdb-usb-host-client", "--bench", str(BENCH_ROUNDS))
    plan.shell("unbind; kill $FLOOR")

    # Full speed: 64-byte bulk packets, so more containers end in a zero-length packet.
    dummy = [m for m in module_names() if m[1] == "dummy_hcd"][0][0]
    plan.shell(f"rmmod dummy_hcd && insmod /modules/{shlex.quote(dummy)} num=1 is_high_speed=0 "
               "|| echo 'no full-speed dummy_hcd' >/out/full-speed.err")
    plan.serve("fs", "Fennic K6", "--verbose")
    plan.gphoto2("fs", "--auto-detect", "--summary", "--list-config", also=[("--summary", "--list-config")])
    plan.gphoto2("fs", *config_args(Guest.props["Fennic K6"]))
    plan.stop("fs")
    return plan


class Recorded(gphoto2_test.Gphoto2Case):
    """gphoto2's outputs as the guest recorded them, read by the PTP/IP test's checks."""

    def setUp(self):
        boot()
        if Guest.error:
            self.fail(Guest.error)

    def gphoto2(self, key, *args):
        name = Guest.plan.calls[(key, args)]

        class Result:
            pass

        r = Result()
        r.returncode, r.stdout, r.stderr = Guest.results[name]
        # gphoto2 prints a progress line even when its output is no terminal.
        r.stdout = re.sub(r"^Loading camera drivers from [^\n]*\n", "", r.stdout, flags=re.M)
        return r


class EveryModel(Recorded):
    def test_every_catalogue_model_over_usb_as_gphoto2_reads_it(self):
        self.assertGreater(len(Guest.names), 0)
        for i, name in enumerate(Guest.names):
            with self.subTest(model=name, what="--auto-detect"):
                r = self.gphoto2(f"m{i:02d}", "--auto-detect")
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(len(re.findall(r"(?m)^USB PTP Class Camera\s+usb:\d{3},\d{3}\s*$", r.stdout)), 1,
                                 r.stdout)
            self.check_model(f"m{i:02d}", name, Guest.props[name], d032_current=self.misread_d032)

    def test_each_serve_printed_its_bus_and_stopped_on_sigterm(self):
        for name in sorted(f[:-len(".serve.rc")] for f in Guest.files if f.endswith(".serve.rc")):
            with self.subTest(serve=name):
                self.assertEqual(Guest.files[name + ".serve.rc"].strip(), "0", Guest.files.get(name + ".serve.err"))
                self.assertIn("camdb serve: stopped on SIGTERM", Guest.files[name + ".serve.err"])
                self.assertNotIn("the device stayed after the unbind", Guest.files[name + ".serve.err"])
                self.assertRegex(Guest.files[name + ".serve.out"],
                                 r'^dummy_udc\.\d \(bus \d+\)  0x[0-9A-F]{8}  ".*"  \d+ properties(, standard layout)?\n')
        self.assertEqual(len([f for f in Guest.files if f.endswith(".serve.rc")]), len(Guest.names) + 12)


class Families(Recorded):
    def test_a_mode_is_passed_on_and_verbose_logs_each_request_and_response(self):
        props = Guest.mode_props
        self.assertIn(0xD040, props)
        self.check_model("mode", "Fennic K6", props, d032_current=self.misread_d032)
        err = Guest.files["mode.serve.err"]
        size = props[0xD040]["size"]
        self.assertRegex(err, r"(?m)^camdb serve: Fennic K6: > GetDevicePropDesc 0x1014 \(transaction \d+\) 0xD040$")
        self.assertRegex(err, rf"(?m)^camdb serve: Fennic K6: < OK 0x2001, {size} data bytes$")
        self.assertRegex(err, r"(?m)^camdb serve: Fennic K6: < OperationNotSupported 0x2005$")  # GetObjectHandles
        self.assertRegex(err, r"(?m)^camdb serve: Fennic K6: enabled: bulk IN 0x00[89A-F][0-9A-F] \(512-byte packets\)")

    def test_standard_layout_reads_right(self):
        for i, model in enumerate(FAMILY_MODELS):
            self.check_model(f"std{i}", model, Guest.props[model], standard=True)

    def test_set_config_allowed_reads_back_with_its_event_and_disallowed_is_refused(self):
        for i, model in enumerate(FAMILY_MODELS[1:]):
            key = f"set{i}"
            props = Guest.props[model]
            self.assertTrue(settable_codes(props), model)
            for code in settable_codes(props):
                allowed, refused = set_values(props[code])
                path = f"/main/other/{code:04x}"
                with self.subTest(model=model, code=f"0x{code:04X}"):
                    r = self.gphoto2(key, "--set-config-value", f"{path}={allowed}", "--get-config", path)
                    self.assertEqual(r.returncode, 0, r.stderr)
                    self.assertEqual(self.config_blocks(r.stdout)[0][1], str(allowed))
                    r = self.gphoto2(key, "--set-config-value", f"{path}={refused}", "--get-config", path)
                    self.assertIn("0x201c: PTP Invalid Device Prop Value", r.stderr)
                    self.assertEqual(self.config_blocks(r.stdout)[0][1], str(props[code]["description"]["current"]))
            code = settable_codes(props)[0]
            r = self.gphoto2(key, "--set-config-value", f"/main/other/{code:04x}={set_values(props[code])[0]}",
                             "--wait-event=2s")
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertRegex(r.stdout, rf"PTP Property {code:04x} changed")
            r = self.gphoto2(key, "--set-config-value", "/main/other/d049=1")
            self.assertNotEqual(r.returncode, 0)
            self.assertRegex(r.stderr, "read.only")

    def test_four_models_on_four_buses_at_once(self):
        out = Guest.files["four.serve.out"]
        buses = re.findall(r"^dummy_udc\.(\d) \(bus (\d+)\)  0x[0-9A-F]{8}  \"(.*)\"", out, re.M)
        self.assertEqual([m for _, _, m in buses], FAMILY_MODELS)
        self.assertEqual(len({b for _, b, _ in buses}), 4, out)
        r = self.gphoto2("four", "--auto-detect")
        self.assertEqual(len(re.findall(r"(?m)^USB PTP Class Camera\s+usb:\d{3},\d{3}\s*$", r.stdout)), 4, r.stdout)
        for model in FAMILY_MODELS:
            self.check_model(("four", model), model, Guest.props[model], d032_current=self.misread_d032)


class FullSpeed(Recorded):
    def test_at_full_speed_the_packets_are_64_bytes_and_gphoto2_reads_the_camera(self):
        self.assertNotIn("full-speed.err", Guest.files)
        self.assertRegex(Guest.files["fs.serve.err"],
                         r"(?m)^camdb serve: Fennic K6: enabled: bulk IN 0x00[89A-F][0-9A-F] \(64-byte packets\)")
        self.check_model("fs", "Fennic K6", Guest.props["Fennic K6"], d032_current=self.misread_d032)


class BadInput(Recorded):
    CASES = ["truncated-container", "length-below-header", "over-long-command", "transfer-longer-than-its-container",
             "wrongly-typed", "data-without-command", "open-session", "command-within-data-phase",
             "data-for-another-transaction", "data-shorter-than-announced", "set-raises-event",
             "cancel-within-data-phase", "unknown-class-request", "device-reset"]

    def test_bad_input_is_answered_as_the_class_says_and_gphoto2_reads_the_camera_after(self):
        rc, out, err = Guest.results[Guest.bad_client]
        self.assertEqual(out.splitlines(), [f"ok {c}" for c in self.CASES], err)
        self.assertEqual(rc, 0)
        log = Guest.files["bad.serve.err"]
        self.assertRegex(log, r"(?m)^camdb serve: Fennic K6: refused: a transfer of 8 bytes, shorter than a container "
                              r"header: bulk IN and OUT halted$")
        self.assertRegex(log, r"(?m)^camdb serve: Fennic K6: transaction \d+ cancelled by the host$")
        self.assertRegex(log, r"(?m)^camdb serve: Fennic K6: Device Reset by the host: session 1 closed$")
        self.check_model("bad", "Fennic K6", Guest.props["Fennic K6"], d032_current=self.misread_d032)


class FunctionFsDirectory(Recorded):
    def test_usb_ffs_serves_on_a_gadget_made_by_hand_and_its_round_trip_is_timed_against_the_floor(self):
        self.assertRegex(Guest.files["ffs.out"], r'^/tmp/ffs  0x7033304B  "Fennic K6"  \d+ properties\n')
        r = self.gphoto2("ffs", "--summary")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("Model: Fennic K6\n", r.stdout)
        self.assertEqual(Guest.files["ffs.rc"].strip(), "0", Guest.files["ffs.err"])
        figures = {}
        for what, name in (("camdb serve --usb-ffs", Guest.bench_camdb), ("minimal FunctionFS responder", Guest.bench_floor)):
            rc, out, err = Guest.results[name]
            m = re.match(r"round trips (\d+) p50 ([\d.]+) us p99 ([\d.]+) us", out)
            self.assertTrue(m and rc == 0, out + err)
            figures[what] = (float(m.group(2)), float(m.group(3)))
        (camdb, floor) = figures.values()
        print(f"usb_vm: GetDevicePropDesc round trip over dummy_hcd, {BENCH_ROUNDS} rounds: camdb serve p50 "
              f"{camdb[0]:.0f} us p99 {camdb[1]:.0f} us; floor p50 {floor[0]:.0f} us p99 {floor[1]:.0f} us; "
              f"p50 ratio {camdb[0] / floor[0]:.2f}", file=sys.stderr)


class Seeds(Recorded):
    def test_the_recorded_session_holds_gphoto2s_containers(self):
        seeds = usbmon_seeds(Guest.files["rec.usbmon"])
        self.assertGreaterEqual(len(seeds), 4, "one per gphoto2 session")
        for seed in seeds:
            self.assertEqual(seed[:3], bytes([0, 16, 0]), "each opens with OpenSession's 16-byte command")
            self.assertEqual(seed[3 + 6:3 + 8], b"\x02\x10")
        if ARGS.seeds:
            os.makedirs(ARGS.seeds, exist_ok=True)
            for i, seed in enumerate(seeds, 1):
                with open(os.path.join(ARGS.seeds, f"gphoto2-session-{i}"), "wb") as f:
                    f.write(seed)


def usbmon_seeds(text):
    """The host's bulk OUT transfers and class requests in usbmon's text log, as the
    fuzz target's records, one seed per session (each starts at an OpenSession)."""
    seeds = []
    for line in text.splitlines():
        f = line.split()
        if len(f) < 6 or f[2] != "S":
            continue
        kind = f[3].split(":")[0]
        if kind == "Bo":
            length = int(f[5])
            data = bytes.fromhex("".join(f[7:])) if length and len(f) > 7 and f[6] == "=" else b""
            if len(data) != length:
                continue  # usbmon shows 32 bytes at most: gphoto2's commands and sets are shorter
            if length >= 8 and data[4:8] == b"\x01\x00\x02\x10":
                seeds.append(bytearray())
            if seeds:
                seeds[-1] += bytes([0]) + length.to_bytes(2, "little") + data
        elif kind in ("Co", "Ci") and f[5] in ("21", "a1") and seeds:
            setup = bytes([int(f[5], 16), int(f[6], 16)]) + b"".join(int(v, 16).to_bytes(2, "little") for v in f[7:10])
            data = bytes.fromhex("".join(f[12:])) if kind == "Co" and len(f) > 12 and f[11] == "=" else b""
            seeds[-1] += bytes([2]) + setup + data
    return [bytes(s) for s in seeds]


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--camdb", required=True)
    parser.add_argument("--client", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--seeds", help="write the fuzz target's seeds from the recorded session here")
    ARGS, rest = parser.parse_known_args()
    ARGS.camdb = os.path.abspath(ARGS.camdb)
    ARGS.client = os.path.abspath(ARGS.client)
    ARGS.work = os.path.abspath(ARGS.work)
    ARGS.floor = os.path.abspath(ARGS.floor)
    gphoto2_test.ARGS = ARGS
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
