#!/usr/bin/python3
"""camdb catalogue --html, checked in headless Chromium over the DevTools protocol
(--remote-debugging-pipe: NUL-separated JSON on fds 3 and 4, stdlib only) and by tidy.

What the page shows is held against `camdb dump`, the inspector's other complete
answer, so a page that drops a model, a code or a cell, or disagrees with the
library, fails. The layout is measured at 1280 and 390 px (no sideways scrolling of
the page, a matrix that keeps its labels, folded sheets), the comparison of two models
is held against the dump, and axe-core, loaded into the browser beside the page and
never into it, finds no accessibility violation with scripting on or off. Screenshots
go into --out.
"""
import argparse
import base64
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

FAILURES = []


def check(ok, what):
    if not ok:
        FAILURES.append(what)
        print("FAIL:", what, file=sys.stderr)
    return ok


# How long one DevTools command, a page load or a condition may take. The page is
# about 800 KB and a shared machine running ctest -j 8 beside other builds can be slow
# to lay it out: these bounds only catch a browser that is stuck, never pace the test.
COMMAND_TIMEOUT = 120
LOAD_TIMEOUT = 180
AXE_TIMEOUT = 600  # for each axe-core run's answer, the runs going on side by side


class Browser:
    def __init__(self, chromium, profile):
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()

        def fds():
            # The pipes may already sit on 3 or 4, where dup2 would keep close-on-exec.
            read_end, write_end = os.dup(to_browser_r), os.dup(from_browser_w)
            os.dup2(read_end, 3)
            os.dup2(write_end, 4)

        # It starts on about:blank; every page is then loaded by load(), which waits for
        # that document's own load event.
        args = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                # Containers give /dev/shm little room; a crashed renderer would fail the test for nothing.
                "--disable-dev-shm-usage", "--remote-debugging-pipe", f"--user-data-dir={profile}",
                "--window-size=1280,900", "about:blank",
                # axe-core runs in several pages at once (axe_all); none may be slowed as a background tab.
                "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                "--disable-backgrounding-occluded-windows"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, preexec_fn=fds, close_fds=False)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.buffer = b""
        self.next_id = 0
        self.session = None
        self.events = []  # the pages' lifecycle events, in the order they came
        self.replies = {}  # answers by command number
        self.frame = None

    def receive(self, deadline, what):
        """Reads the next message from the browser: an answer for reply(), a lifecycle
        event for wait_event()."""
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.from_browser], [], [], left)[0]:
                raise TimeoutError(what)
            chunk = os.read(self.from_browser, 1 << 20)
            if not chunk:
                raise RuntimeError("the browser closed its pipe")
            self.buffer += chunk
        raw, self.buffer = self.buffer.split(b"\0", 1)
        message = json.loads(raw)
        if message.get("method") == "Page.lifecycleEvent":
            self.events.append(message["params"])
        elif "id" in message:
            self.replies[message["id"]] = message

    def post(self, method, params=None, browser_level=False):
        """Sends a command (to the current page, or to the browser itself) without
        waiting; reply() collects its answer."""
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if self.session and not browser_level:
            message["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        return self.next_id

    def reply(self, command, what, timeout=COMMAND_TIMEOUT):
        deadline = time.monotonic() + timeout
        while command not in self.replies:
            self.receive(deadline, what)
        reply = self.replies.pop(command)
        if "error" in reply:
            raise RuntimeError(f"{what}: {reply['error']}")
        return reply["result"]

    def send(self, method, params=None, timeout=COMMAND_TIMEOUT, browser_level=False):
        return self.reply(self.post(method, params, browser_level), method, timeout)

    def wait_event(self, name, loader, timeout=LOAD_TIMEOUT):
        """Waits for the main frame's lifecycle event name of the document loader made."""
        deadline = time.monotonic() + timeout
        while True:
            for e in self.events:
                if e["name"] == name and e["loaderId"] == loader and e["frameId"] == self.frame:
                    return
            self.receive(deadline, f"{name} of loader {loader}")

    def attach(self, target=None):
        """Makes a page the one commands go to: target, or the browser's first page."""
        deadline = time.monotonic() + LOAD_TIMEOUT
        while target is None:
            pages = [t for t in self.send("Target.getTargets", browser_level=True)["targetInfos"]
                     if t["type"] == "page"]
            if pages:
                target = pages[0]["targetId"]
            elif time.monotonic() > deadline:
                raise RuntimeError("no page target")
            else:
                time.sleep(0.1)
        self.session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True},
                                 browser_level=True)["sessionId"]
        self.send("Page.enable")
        self.send("Page.setLifecycleEventsEnabled", {"enabled": True})
        self.send("Runtime.enable")
        self.frame = self.send("Page.getFrameTree")["frameTree"]["frame"]["id"]

    def new_page(self):
        """A further page (its own renderer, its own emulation), made current."""
        target = self.send("Target.createTarget", {"url": "about:blank"}, browser_level=True)["targetId"]
        self.attach(target)
        return target

    def navigate(self, url):
        """Loads url as a new document and returns once its load event has fired (its
        script has run, fragment included); a document not loaded in time fails the test."""
        self.events.clear()
        result = self.send("Page.navigate", {"url": url})
        if "errorText" in result or "loaderId" not in result:
            raise RuntimeError(f"navigate {url}: {result}")
        self.wait_event("load", result["loaderId"])
        self.events.clear()
        state = self.js("[location.href, document.readyState]")
        if state != [url, "complete"]:
            raise RuntimeError(f"navigate {url}: loaded {state}")

    def wait_js(self, expression, timeout=LOAD_TIMEOUT):
        """Polls expression until it is truthy, for what the page does after an event
        (a hashchange); returns its last value, which the caller checks."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.js(expression)
            if value or time.monotonic() > deadline:
                return value
            time.sleep(0.05)

    def js(self, expression):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def key(self, key, text=None, code=None, vk=0):
        params = {"key": key, "code": code or key, "windowsVirtualKeyCode": vk}
        self.send("Input.dispatchKeyEvent", dict(params, type="keyDown", **({"text": text} if text else {})))
        self.send("Input.dispatchKeyEvent", dict(params, type="keyUp"))

    def close(self):
        try:
            self.send("Browser.close", timeout=5, browser_level=True)
        except Exception:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


# The page's height at 1280 px before its sheets were folded (then a column of small
# tables per property); folded, the page stays within a tenth of it.
UNFOLDED_HEIGHT_BEFORE = 280222


# What the filter leaves visible in each list of the page: the models table, the
# sections and the matrix by model ID, the intended gaps by id, the name list by name.
VISIBLE_LISTS = """(() => {
  const shown = sel => [...document.querySelectorAll(sel)].filter(e => e.checkVisibility());
  const ids = sel => shown(sel).map(e => e.dataset.modelId);
  return {rows: ids('#models tbody tr'), sections: ids('section.model'),
          matrix: [...new Set(ids('#coverage tbody tr'))],
          gaps: shown('#gaps li').map(e => e.id),
          names: shown('#names tbody tr').map(e => e.dataset.name)};
})()"""


def load(browser, url, width, height=900):
    """A fresh load of url (not a fragment move within the same document) at width."""
    browser.navigate("about:blank")
    browser.send("Emulation.setDeviceMetricsOverride",
                 {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
    browser.navigate(url)


def screenshot(browser, path):
    shot = browser.send("Page.captureScreenshot", {"format": "png"})
    with open(path, "wb") as f:
        f.write(base64.b64decode(shot["data"]))


def shown_text(value, data_type, code, names):
    """How the page writes a decoded value: scalars in hex and decimal, arrays by their
    elements, strings as they are; a model ID of the catalogue names its model."""
    if data_type == "STR":
        return value
    if data_type == "AUINT32":
        return f"{len(value)} element{'' if len(value) == 1 else 's'}: " + ", ".join(map(str, value))
    digits = {"UINT8": 2, "UINT16": 4, "UINT32": 8}[data_type]
    text = f"0x{value:0{digits}X} ({value})"
    if code == "0xD049" and value in names:
        text += f" — {names[value]}"
    return text


def decoded_answers(dump, key, code):
    """A name's decoded answers for a code, per mode, and its value call's: what the
    comparison of two models holds side by side. No answer at all is None."""
    entry = next((p for p in dump["properties"] if p["key"] == key and p["code"] == code), None)
    if entry is None:
        return None
    modes = {}
    for d in entry["descriptions"]:
        for m in d["modes"]:
            modes[json.dumps(m)] = d["description"] if d["status"] == 0 and "description" in d else None
    value = entry["value"].get("value") if entry["value"]["status"] == 0 else None
    if value is None and all(v is None for v in modes.values()):
        return None
    return {"modes": modes, "value": value}


# Every sheet and hex block opened first: axe-core skips what is folded away.
AXE_RUN = """(async () => {
  document.querySelectorAll('details').forEach(d => d.open = true);
  const r = await axe.run(document, {resultTypes: ['violations']});
  return r.violations.map(v => [v.id, v.impact, v.nodes.length, v.nodes.slice(0, 3).map(n => n.target.join(' '))]);
})()"""


def axe_all(browser, axe_source, runs):
    """Runs axe-core over each (address, width, dark scheme, what) in a page of its own,
    all at once: each run is a renderer's work of 20 s or so, mostly colour contrast
    over every opened sheet, and they need not wait for each other."""
    started, pending, main = time.monotonic(), [], (browser.session, browser.frame)
    for address, width, dark, what in runs:
        target = browser.new_page()
        if dark:
            browser.send("Emulation.setEmulatedMedia",
                         {"features": [{"name": "prefers-color-scheme", "value": "dark"}]})
        load(browser, address, width)
        browser.js(axe_source)
        pending.append((target, width, what, browser.post("Runtime.evaluate", {
            "expression": AXE_RUN, "returnByValue": True, "awaitPromise": True})))
    for target, width, what, command in pending:
        result = browser.reply(command, f"axe-core at {width} px {what}", timeout=AXE_TIMEOUT)
        if "exceptionDetails" in result:
            raise RuntimeError(f"axe-core at {width} px {what}: {result['exceptionDetails']}")
        violations = result["result"].get("value")
        check(violations == [], f"axe-core at {width} px {what}: {violations}")
        print(f"axe-core at {width} px {what}: done after {time.monotonic() - started:.1f} s", file=sys.stderr)
        browser.send("Target.closeTarget", {"targetId": target}, browser_level=True)
    browser.session, browser.frame = main


def run(cmd, env):
    return subprocess.run(cmd, env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True, check=True).stdout


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--camdb", required=True)
    parser.add_argument("--library", required=True)
    parser.add_argument("--out", required=True, help="directory for the page and the screenshots")
    parser.add_argument("--axe", required=True, help="axe.min.js of the axe-core npm package")
    args = parser.parse_args()

    chromium = os.environ.get("CAMDB_CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")
    tidy = shutil.which("tidy")
    if not chromium or not tidy or not os.path.isfile(args.axe):
        print("chromium, tidy and axe-core are needed (scripts/install-deps.sh installs them)", file=sys.stderr)
        return 1
    with open(args.axe, encoding="utf-8") as f:
        axe_source = f.read()
    env = dict(os.environ, LD_LIBRARY_PATH=os.path.dirname(os.path.abspath(args.library)))
    os.makedirs(args.out, exist_ok=True)
    page = os.path.abspath(os.path.join(args.out, "camdb-catalogue.html"))
    again = os.path.join(args.out, "camdb-catalogue-again.html")

    # The same library writes the same bytes.
    run([args.camdb, "catalogue", "--html", page], env)
    run([args.camdb, "catalogue", "--html", again], env)
    with open(page, "rb") as a, open(again, "rb") as b:
        check(a.read() == b.read(), "two runs write the same bytes")
    os.remove(again)

    lint = subprocess.run([tidy, "-errors", "-q", page], stdin=subprocess.DEVNULL, capture_output=True, text=True)
    check(lint.returncode in (0, 1) and lint.stderr.strip() == "" and lint.stdout.strip() == "",
          f"tidy -errors finds no errors: rc {lint.returncode} {lint.stderr.strip()[:2000]}")

    dump = json.loads(run([args.camdb, "dump"], env))
    codes = json.loads(run([args.camdb, "matrix", "--json"], env))["codes"]
    models = dump["catalogue"]
    check(len(models) > 0 and len(codes) > 0, "the dump holds models and codes")

    profile = tempfile.mkdtemp(prefix="camdb-chromium-")
    browser = Browser(chromium, profile)
    try:
        browser.attach()
        load(browser, "file://" + page, 1280)

        # The versions the page names are the library's and the dump's.
        check(browser.js("document.getElementById('format').textContent") == dump["format"],
              "the page names the JSON contract's format")
        check(browser.js("document.getElementById('libraryVersion').textContent") == dump["libraryVersion"],
              "the page names the library's version")
        check(browser.js("!document.getElementById('filter-form').hidden"), "the script shows the filter box")
        check(browser.js("document.getElementById('compare').checkVisibility() && "
                         "document.querySelector('a[href=\"#compare\"]').checkVisibility()"),
              "the script shows the comparison and its link")

        # Every model and every code is there.
        shown = browser.js("""(() => {
          const rows = [...document.querySelectorAll('#models tbody tr')].map(r => [r.dataset.modelId,
            r.dataset.modelName, JSON.parse(r.dataset.aliases)]);
          const sections = [...document.querySelectorAll('section.model .body')].map(s => s.id);
          const heads = [...document.querySelectorAll('#coverage thead th[data-code]')].map(t => t.dataset.code);
          const described = [...new Set([...document.querySelectorAll('section.model table.props tr[data-code]')]
            .map(s => s.dataset.code))];
          return {rows, sections, heads, described};
        })()""")
        expected_rows = [[m["modelId"], m["modelName"], m["aliases"]] for m in models]
        check(shown["rows"] == expected_rows, "the overview lists every catalogue model with its ID and aliases")
        check(shown["sections"] == ["model-" + m["modelId"] for m in models], "one section per model")
        check(shown["heads"] == codes, "the matrix has a column per property code")
        check(sorted(shown["described"]) == sorted(codes), "every code is decoded in some model's section")

        # Every cell of a name the dump answers for agrees with the dump.
        answers = {}
        for p in dump["properties"]:
            answers[(p["key"], p["code"])] = (any(d["status"] == 0 and "size" in d for d in p["descriptions"]),
                                              p["value"]["status"] == 0 and "size" in p["value"])
        cells = browser.js("""[...document.querySelectorAll('#coverage tbody tr')].map(r =>
            [r.dataset.key, [...r.querySelectorAll('td')].map(c => c.className)])""")
        keys = set(dump["rowKeys"])
        compared = 0
        for key, classes in cells:
            if key not in keys:
                continue
            for code, cls in zip(codes, classes):
                d, v = answers.get((key, code), (False, False))
                want = "both" if d and v else "desc" if d else "value" if v else ("gap", "none")
                check(cls in want if isinstance(want, tuple) else cls == want, f"matrix cell {key} {code}: {cls}")
                compared += 1
        check(compared > 0, "matrix cells compared with the dump")
        broken = browser.js("""[...document.querySelectorAll('#coverage td a')].filter(a =>
            !document.getElementById(a.getAttribute('href').slice(1))
            || (a.closest('td.gap') && !(a.title && document.getElementById(a.getAttribute('href').slice(1))
                 .textContent.includes(a.title)))).map(a => a.getAttribute('href'))""")
        check(broken == [], f"every cell links to its answer, every gap to its reason: {broken[:5]}")
        check(browser.js("document.querySelectorAll('#coverage td.gap').length") > 0, "the matrix shows gaps")

        # Every sheet row agrees with the dump in each mode it names, and the sheets hold
        # every answer the dump gives for a model's name.
        names_by_id = {int(m["modelId"], 16): m["modelName"] for m in models}
        sheets = browser.js("""[...document.querySelectorAll('section.model')].map(s => [s.dataset.modelName,
            [...s.querySelectorAll('table.props tbody tr')].map(tr => ({code: tr.dataset.code,
              modes: JSON.parse(tr.dataset.modes), none: tr.classList.contains('none'),
              cells: [...tr.querySelectorAll('td')].map(td => td.textContent),
              allowed: [...tr.querySelectorAll('td:nth-of-type(7) li')].map(li => li.textContent),
              value: tr.cells.length > 9 ? (tr.cells[9].querySelector('.v') || {}).textContent || null : undefined,
              dataset: (tr.querySelector('td:nth-of-type(8) summary') || {}).textContent}))])""")
        rows_checked = 0
        for key, rows in sheets:
            for row in rows:
                code = row["code"]
                entry = next((p for p in dump["properties"] if p["key"] == key and p["code"] == code), None)
                if entry is None:  # an intended gap: the dump has nothing for it
                    check(row["none"] and len(rows) > 0, f"{key} {code}: the sheet has a row the dump has not")
                    continue
                by_mode = {json.dumps(m): d for d in entry["descriptions"] for m in d["modes"]}
                for mode in row["modes"]:
                    d = by_mode.get(json.dumps(mode))
                    if row["none"]:
                        check(d is None or d["status"] != 0, f"{key} {code} mode {mode}: the dump has a description")
                        continue
                    if not check(d is not None and d["status"] == 0, f"{key} {code} mode {mode}: no description"):
                        continue
                    desc, cells, t = d["description"], row["cells"], d["description"]["dataType"]
                    want_cells = [t, "get/set" if desc["settable"] else "get",
                                  shown_text(desc["default"], t, code, names_by_id),
                                  shown_text(desc["current"], t, code, names_by_id)]
                    check(cells[2:6] == want_cells, f"{key} {code} mode {mode}: {cells[2:6]} != {want_cells}")
                    if desc["form"] == "enumeration":
                        want = [shown_text(v, t, code, names_by_id) for v in desc["enumeration"]]
                        check(row["allowed"] == want, f"{key} {code} mode {mode}: allowed {row['allowed']} != {want}")
                    else:
                        check(cells[6] == "no form", f"{key} {code} mode {mode}: {cells[6]} for no form")
                    size = f"{d['size']} bytes" if desc["trailingZeros"] == 0 else \
                        f"{d['size']} bytes (dataset {desc['datasetBytes']}, then {desc['trailingZeros']} zero bytes)"
                    check(row["dataset"] == size, f"{key} {code} mode {mode}: {row['dataset']} != {size}")
                    rows_checked += 1
                if "value" in row:  # the first row of a code holds its value call's answer
                    t = next((x["description"]["dataType"] for x in entry["descriptions"] if x["status"] == 0), None)
                    want = None if entry["value"]["status"] != 0 else \
                        "no description gives its data type" if t is None else \
                        shown_text(entry["value"]["value"], t, code, names_by_id)
                    check(row["value"] == want, f"{key} {code}: value call {row['value']} != {want}")
            page_codes = {r["code"] for r in rows}
            for p in dump["properties"]:
                if p["key"] == key and (any(d["status"] == 0 for d in p["descriptions"]) or p["value"]["status"] == 0):
                    check(p["code"] in page_codes, f"{key} {p['code']}: the dump answers, the sheet has no row")
        check(rows_checked > 500, f"sheet rows compared with the dump: {rows_checked}")

        # Keyboard: Tab reaches the filter box.
        reached = False
        for _ in range(20):
            browser.key("Tab", code="Tab", vk=9)
            if browser.js("document.activeElement && document.activeElement.id") == "filter":
                reached = True
                break
        check(reached, "Tab reaches the filter box")

        # Typing K6 leaves exactly the models whose name, alias or ID hold it.
        browser.js("document.getElementById('filter').focus()")
        for c in "K6":
            browser.key(c, text=c, code="Key" + c if c.isalpha() else "Digit" + c, vk=ord(c))
        visible = browser.js(VISIBLE_LISTS)
        want = [m["modelId"] for m in models
                if any("k6" in s.lower() for s in [m["modelId"], m["modelName"]] + m["aliases"])]
        k6 = [m["modelId"] for m in models if m["modelName"] == "Fennic K6"]
        check(k6 and set(k6) <= set(want) and len(want) < len(models), f"K6 selects some models only: {want}")
        gap_items = browser.js("[...document.querySelectorAll('#gaps li')].map(e => [e.id, e.dataset.name, "
                               "e.dataset.modelId || null])")
        want_gaps = [i for i, name, owner in gap_items if "k6" in name.lower() or owner in want]
        want_names = [n["name"] for n in dump["nameLookups"] if "k6" in n["name"].lower() or n.get("modelId") in want]
        check(len(want_names) < len(dump["nameLookups"]), f"K6 selects some names only: {want_names}")

        def filtered(what, shown):
            for part in ("rows", "sections", "matrix"):
                check(shown[part] == want, f"{what} leaves only the K6 {part}: {shown[part]}")
            check(shown["gaps"] == want_gaps, f"{what} leaves only the K6 gaps: {shown['gaps']} != {want_gaps}")
            check(shown["names"] == want_names, f"{what} leaves only the K6 names: {shown['names']} != {want_names}")
        filtered("typing K6", visible)

        shot = browser.send("Page.captureScreenshot", {"format": "png"})
        with open(os.path.join(args.out, "camdb-catalogue.png"), "wb") as f:
            f.write(base64.b64decode(shot["data"]))

        # A folded hex block opens on a click, and holds the dump's bytes; a matrix cell's
        # link opens the sheet that holds it.
        model = next(m for m in models if m["modelName"] == "Fennic K6")
        block = f"#model-{model['modelId']}-0xD049 details[data-field=bytes]"
        check(browser.js(f"!document.querySelector('{block}').open && "
                         f"!document.querySelector('{block} pre').checkVisibility()"), "the hex block starts folded")
        browser.js(f"document.querySelector('#coverage a[href=\"#model-{model['modelId']}-0xD049\"]').click()")
        # The sheet opens on the hashchange that follows.
        check(browser.wait_js(f"document.querySelector('#model-{model['modelId']}').closest('details').open"),
              "a matrix cell's link opens the sheet of its model")
        box = browser.js(f"""(() => {{ const s = document.querySelector('{block} summary'); s.scrollIntoView();
            const r = s.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; }})()""")
        for kind in ("mousePressed", "mouseReleased"):
            browser.send("Input.dispatchMouseEvent",
                         {"type": kind, "x": box[0], "y": box[1], "button": "left", "clickCount": 1})
        check(browser.js(f"document.querySelector('{block}').open && "
                         f"document.querySelector('{block} pre').checkVisibility()"), "a click opens the hex block")
        shown_hex = browser.js(f"document.querySelector('{block} pre').textContent").replace(" ", "").replace("\n", "")
        dumped = next(p for p in dump["properties"] if p["key"] == "Fennic K6" and p["code"] == "0xD049")
        check(shown_hex == dumped["descriptions"][0]["bytes"], "the hex block shows the dataset's bytes")

        # 400% zoom of a 1280-pixel window: the body does not scroll sideways.
        browser.send("Emulation.setDeviceMetricsOverride",
                     {"width": 320, "height": 225, "deviceScaleFactor": 4, "mobile": False})
        browser.js("document.getElementById('filter').value = ''; "
                   "document.getElementById('filter').dispatchEvent(new Event('input'))")
        browser.js("window.scrollTo(0, 0)")
        widths = browser.js("[document.documentElement.scrollWidth, window.innerWidth]")
        check(widths[0] <= widths[1], f"no sideways scrolling at 400%: {widths}")
        shot = browser.send("Page.captureScreenshot", {"format": "png"})
        with open(os.path.join(args.out, "camdb-catalogue-400.png"), "wb") as f:
            f.write(base64.b64decode(shot["data"]))

        url = "file://" + page
        k6_id = model["modelId"]
        width_js = "[document.documentElement.scrollWidth, document.documentElement.clientWidth]"

        # Folded, the page is short; no sheet is open, and nothing scrolls the page sideways.
        load(browser, url, 1280)
        folded = browser.js("""[document.documentElement.scrollHeight,
            [...document.querySelectorAll('section.model details')].filter(d => d.open).length]""")
        check(folded[0] <= UNFOLDED_HEIGHT_BEFORE // 10 and folded[1] == 0,
              f"folded, the page is at most {UNFOLDED_HEIGHT_BEFORE // 10} px tall, no sheet open: {folded}")
        print(f"folded page height at 1280 px: {folded[0]} px", file=sys.stderr)

        # The matrix keeps its labels: scrolled fully right, the name column stays in the
        # window and in its box; scrolled down, so does the header row.
        sticky_js = """(() => {
          const box = document.querySelector('.matrix-box'), vw = document.documentElement.clientWidth;
          box.scrollIntoView(); box.scrollLeft = box.scrollWidth; box.scrollTop = 0;
          const inside = (r, b) => r.left >= Math.max(0, b.left) - 1 && r.right <= Math.min(vw, b.right) + 1
            && r.top >= Math.max(0, b.top) - 1 && r.bottom <= Math.min(innerHeight, b.bottom) + 1;
          const visibleRows = () => [...box.querySelectorAll('tbody tr')].filter(tr => {
            const r = tr.getBoundingClientRect(), b = box.getBoundingClientRect();
            return r.top >= b.top && r.bottom <= b.bottom; });
          let b = box.getBoundingClientRect();
          const right = [box.scrollLeft > 0, box.scrollWidth > box.clientWidth,
            visibleRows().length > 3 && visibleRows().every(tr => inside(tr.cells[0].getBoundingClientRect(), b))];
          box.scrollTop = box.scrollHeight; b = box.getBoundingClientRect();
          const heads = [...box.querySelectorAll('thead th')].filter(th => {
            const r = th.getBoundingClientRect(); return r.left >= b.left && r.right <= b.left + box.clientWidth; });
          const down = [box.scrollTop > 0, heads.length > 3 && heads.every(th => inside(th.getBoundingClientRect(), b)),
            visibleRows().length > 3 && visibleRows().every(tr => inside(tr.cells[0].getBoundingClientRect(), b))];
          return right.concat(down);
        })()"""

        axe_runs = []  # (address, width, dark scheme, what): run together at the end

        for width in (1280, 390):
            load(browser, url, width)
            check(browser.js(width_js)[0] == browser.js(width_js)[1],
                  f"at {width} px the page does not scroll sideways: {browser.js(width_js)}")
            screenshot(browser, os.path.join(args.out, f"camdb-catalogue-{width}-top.png"))
            sticky = browser.js(sticky_js)
            check(sticky == [True] * 6, f"at {width} px the matrix keeps its name column and header row: {sticky}")
            screenshot(browser, os.path.join(args.out, f"camdb-catalogue-{width}-matrix.png"))

            # The address names a model: its sheet opens, the others stay folded; open, it
            # does not widen the page either.
            load(browser, f"{url}#model-{k6_id}", width)
            opened = browser.js("""[...document.querySelectorAll('section.model details')].filter(d => d.open)
                .map(d => d.closest('section').dataset.modelId)""")
            check(opened == [k6_id], f"at {width} px #model-{k6_id} opens its sheet only: {opened}")
            top = browser.js(f"document.getElementById('model-{k6_id}').getBoundingClientRect().top")
            check(0 <= top < 900, f"the named sheet is in the window: {top}")
            browser.js(f"document.querySelectorAll('#model-{k6_id} details').forEach(d => d.open = true)")
            check(browser.js(width_js)[0] == browser.js(width_js)[1],
                  f"at {width} px an open sheet does not scroll the page sideways: {browser.js(width_js)}")
            browser.js(f"document.getElementById('model-{k6_id}-h').scrollIntoView()")
            screenshot(browser, os.path.join(args.out, f"camdb-catalogue-{width}-sheet.png"))

            # A filter in the address narrows every list on load.
            load(browser, f"{url}#filter=K6", width)
            check(browser.js("document.getElementById('filter').value") == "K6", "#filter=K6 fills the filter box")
            filtered(f"#filter=K6 at {width} px", browser.js(VISIBLE_LISTS))

            # axe-core, brought in for the test only, finds nothing.
            axe_runs.append((url, width, False, "with scripting"))
            if width == 1280:
                axe_runs.append((url, width, True, "in the dark scheme"))

        # Comparing two models marks exactly the codes whose decoded answers differ.
        load(browser, url, 1280)
        by_name = {m["modelName"]: m for m in models}
        pairs = [("Fennic K6", "Fennic K5"), ("Fennic K1", "Fennic K1 Plus"), ("Fennic K6", "Fennic K7"),
                 ("Fennic X5 ST", "Fennic H1"), ("Vela 80, RK W8, Orla 80", "Vela 90, RK W9, Orla 90"),
                 ("Kiva73i", "Wexa55")]
        for a, b in pairs:
            shown = browser.js(f"""(() => {{
              const ca = document.getElementById('compare-a'), cb = document.getElementById('compare-b');
              ca.value = '{by_name[a]["modelId"]}'; ca.dispatchEvent(new Event('change'));
              cb.value = '{by_name[b]["modelId"]}'; cb.dispatchEvent(new Event('change'));
              return [...document.querySelectorAll('#compare-table tbody tr')].map(tr => [tr.dataset.code,
                [...tr.querySelectorAll('td')].map(td => td.classList.contains('differs'))]);
            }})()""")
            listed, marked = [], []
            for code in codes:
                x, y = decoded_answers(dump, a, code), decoded_answers(dump, b, code)
                if x is None and y is None:
                    continue
                listed.append(code)
                if x != y:
                    marked.append(code)
            check([c for c, _ in shown] == listed, f"{a} / {b}: the comparison lists {[c for c, _ in shown]}, "
                                                   f"the dump answers {listed}")
            check(all(m[0] == m[1] for _, m in shown), f"{a} / {b}: both cells of a row are marked alike")
            got = [c for c, m in shown if m[0]]
            check(got == marked and 0 < len(marked), f"{a} / {b}: marked {got}, the dump differs in {marked}")
        # The switch to differing rows only leaves exactly the marked rows.
        left = browser.js("""(() => { const only = document.getElementById('compare-only'); only.click();
          const rows = [...document.querySelectorAll('#compare-table tbody tr')];
          const out = [rows.filter(tr => tr.checkVisibility()).map(tr => tr.dataset.code),
                       rows.filter(tr => tr.querySelector('td.differs')).map(tr => tr.dataset.code)];
          only.click(); return out.concat([rows.filter(tr => tr.checkVisibility()).length, rows.length]); })()""")
        check(left[0] == left[1] and 0 < len(left[0]) < left[3] and left[2] == left[3],
              f"only the differing rows, then all again: {left}")
        browser.js("document.getElementById('compare').scrollIntoView()")
        screenshot(browser, os.path.join(args.out, "camdb-catalogue-1280-compare.png"))
        browser.send("Emulation.setDeviceMetricsOverride",
                     {"width": 390, "height": 900, "deviceScaleFactor": 1, "mobile": False})
        check(browser.js(width_js)[0] == browser.js(width_js)[1],
              f"at 390 px the comparison does not scroll the page sideways: {browser.js(width_js)}")
        browser.js("document.getElementById('compare').scrollIntoView()")
        screenshot(browser, os.path.join(args.out, "camdb-catalogue-390-compare.png"))

        # Printed, the page drops the filter and lets wide tables run out of their boxes.
        browser.send("Emulation.setEmulatedMedia", {"media": "print"})
        printed = browser.js("""[getComputedStyle(document.getElementById('filter-form')).display,
            getComputedStyle(document.querySelector('.scroll')).overflowX]""")
        check(printed == ["none", "visible"], f"the print style hides the filter, unboxes tables: {printed}")

        # Without scripting every model is there, and no dead filter box.
        browser.send("Emulation.setEmulatedMedia", {"media": "screen"})
        browser.send("Emulation.setScriptExecutionDisabled", {"value": True})
        load(browser, url, 390)
        plain = browser.js("""[document.getElementById('filter-form').checkVisibility()
            || document.getElementById('compare').checkVisibility()
            || document.querySelector('a[href="#compare"]').checkVisibility(),
            [...document.querySelectorAll('section.model')].filter(e => e.checkVisibility()).length,
            [...document.querySelectorAll('#models tbody tr')].filter(e => e.checkVisibility()).length]""")
        check(plain == [False, len(models), len(models)],
              f"without scripting: no filter box, no comparison, every model: {plain}")

        # Without scripting too, a sheet opens on a click or from the address, and
        # axe-core finds nothing at either width.
        with open(page, encoding="utf-8") as f:
            written = f.read()
        plain_page = os.path.join(args.out, "camdb-catalogue-no-script.html")
        script_at, script_end = written.find("<script>"), written.find("</script>")
        check(script_at > 0 and written.count("<script>") == 1, "the page has one script")
        with open(plain_page, "w", encoding="utf-8") as f:
            f.write(written[:script_at] + written[script_end + len("</script>"):])
        summary = "section.model details summary"
        box = browser.js(f"""(() => {{ const s = document.querySelector('{summary}'); s.scrollIntoView();
            const r = s.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; }})()""")
        for kind in ("mousePressed", "mouseReleased"):
            browser.send("Input.dispatchMouseEvent",
                         {"type": kind, "x": box[0], "y": box[1], "button": "left", "clickCount": 1})
        check(browser.js("document.querySelector('section.model details').open"),
              "without scripting a click opens a sheet")
        for width in (1280, 390):
            load(browser, f"{url}#model-{k6_id}", width)
            opened = browser.js("""[...document.querySelectorAll('section.model details')].filter(d => d.open)
                .map(d => d.closest('section').dataset.modelId)""")
            check(opened == [k6_id], f"without scripting #model-{k6_id} opens its sheet at {width} px: {opened}")
            check(browser.js(width_js)[0] == browser.js(width_js)[1],
                  f"without scripting at {width} px the page does not scroll sideways: {browser.js(width_js)}")
        # axe-core needs scripting itself, so it reads the page as written with its script
        # taken out: what a reader without scripting gets.
        browser.send("Emulation.setScriptExecutionDisabled", {"value": False})
        for width in (1280, 390):
            axe_runs.append(("file://" + plain_page, width, False, "without scripting"))
        axe_all(browser, axe_source, axe_runs)
    finally:
        browser.close()
        shutil.rmtree(profile, ignore_errors=True)

    print(f"page {page}, screenshots in {args.out}")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
