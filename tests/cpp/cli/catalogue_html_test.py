#!/usr/bin/python3
"""camdb catalogue --html, checked in headless Chromium over the DevTools protocol
(--remote-debugging-pipe: NUL-separated JSON on fds 3 and 4, stdlib only) and by tidy.

What the page shows is held against `camdb dump`, the inspector's other complete
answer, so a page that drops a model, a code or a cell, or disagrees with the
library, fails; its data block, which its script reads, is the dump itself. The
layout is measured at 1280 and 390 px (no sideways scrolling of the page, no table
past the window's edge, a matrix that keeps its labels, folded sheets, a sheet's
heading in view when an address opens it), the comparison of two models is held
against the dump cell by cell, also on a page whose columns are reordered, and
axe-core, loaded into the browser beside the page and never into it, finds no
accessibility violation with scripting on or off. Each check is named and reported
on its own (--only runs some); screenshots go into --out.
"""
import argparse
import base64
import json
import os
import re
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
# over a megabyte and a shared machine running ctest -j 8 beside other builds can be slow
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
    all at once: each run is a renderer's long work, mostly colour contrast over every
    opened sheet (the test prints how long each took), and they need not wait for
    each other."""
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


# ---------------------------------------------------------------------------------
# The checks, each named, run in order and reported on its own; a check that raises
# fails, and the next one still runs.

CHECKS = []


def named(function):
    CHECKS.append(function)
    return function


class Context:
    """What the checks share: the tools, the page, the dump and the browser."""

    def __init__(self, args, env, axe_source):
        self.args, self.env, self.axe_source = args, env, axe_source
        os.makedirs(args.out, exist_ok=True)
        self.page = os.path.abspath(os.path.join(args.out, "camdb-catalogue.html"))
        self.url = "file://" + self.page
        run([args.camdb, "catalogue", "--html", self.page], env)
        with open(self.page, encoding="utf-8") as f:
            self.html = f.read()
        self.dump = json.loads(run([args.camdb, "dump"], env))
        self.codes = json.loads(run([args.camdb, "matrix", "--json"], env))["codes"]
        self.models = self.dump["catalogue"]
        self.by_name = {m["modelName"]: m for m in self.models}
        self.names_by_id = {int(m["modelId"], 16): m["modelName"] for m in self.models}
        self.k6_id = self.by_name["Fennic K6"]["modelId"]
        self.browser = None
        self.axe_runs = []  # (address, width, dark scheme, what): run together at the end

    def shot(self, name):
        screenshot(self.browser, os.path.join(self.args.out, name))

    def width(self):
        return self.browser.js("[document.documentElement.scrollWidth, document.documentElement.clientWidth]")

    def open_sheets(self):
        return self.browser.js("""[...document.querySelectorAll('section.model details')].filter(d => d.open)
            .map(d => d.closest('section').dataset.modelId)""")

    def click(self, selector):
        box = self.browser.js(f"""(() => {{ const s = document.querySelector('{selector}'); s.scrollIntoView();
            const r = s.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; }})()""")
        for kind in ("mousePressed", "mouseReleased"):
            self.browser.send("Input.dispatchMouseEvent",
                              {"type": kind, "x": box[0], "y": box[1], "button": "left", "clickCount": 1})


def page_data(html):
    """The page's JSON block, as the script reads it."""
    start = html.index('<script type="application/json" id="catalogue-data">')
    start = html.index(">", start) + 1
    return json.loads(html[start:html.index("</script>", start)])


def without_script(html):
    """The page with its script taken out (its data block stays, inert)."""
    start = html.find("<script>")
    return html[:start] + html[html.index("</script>", start) + len("</script>"):]


def columns_reversed(html):
    """The page with the cells of every row of the sheets and the models table in
    reverse order, headers included: markup a script that read cells by position
    would misread."""
    cell = re.compile(r"<(t[hd])\b[^>]*>.*?</\1>", re.S)

    def reverse_row(row):
        cells = [c.group(0) for c in cell.finditer(row.group(2))]
        return row.group(1) + "".join(reversed(cells)) + "</tr>"

    def reverse_table(table):
        return re.sub(r"(<tr\b[^>]*>)(.*?)</tr>", reverse_row, table.group(0), flags=re.S)

    return re.sub(r'<table class="(?:props )?cards">.*?</table>', reverse_table, html, flags=re.S)


@named
def same_bytes_twice(ctx):
    again = os.path.join(ctx.args.out, "camdb-catalogue-again.html")
    run([ctx.args.camdb, "catalogue", "--html", again], ctx.env)
    with open(ctx.page, "rb") as a, open(again, "rb") as b:
        check(a.read() == b.read(), "two runs write the same bytes")
    os.remove(again)


@named
def tidy_finds_no_errors(ctx):
    lint = subprocess.run([shutil.which("tidy"), "-errors", "-q", ctx.page], stdin=subprocess.DEVNULL,
                          capture_output=True, text=True)
    check(lint.returncode in (0, 1) and lint.stderr.strip() == "" and lint.stdout.strip() == "",
          f"tidy -errors finds no errors: rc {lint.returncode} {lint.stderr.strip()[:2000]}")


@named
def the_data_block_is_the_dump(ctx):
    data = page_data(ctx.html)
    check(data["dump"] == ctx.dump, "the page's data block holds exactly camdb dump")
    check([c["code"] for c in data["codes"]] == ctx.codes, "the data block lists every code, in order")
    check(len(data["gaps"]) == ctx.html.count('<li id="gap-'), "the data block lists every gap")
    anchors = data["anchors"]
    check(anchors.get("Fennic-K6") == ctx.k6_id, f"Fennic K6 has the anchor #Fennic-K6: {anchors.get('Fennic-K6')}")
    check(sorted(anchors.values()) == sorted(m["modelId"] for m in ctx.models) and len(set(anchors)) == len(anchors),
          "every model has one anchor by name, each its own")
    check(all(f'id="{a}"' in ctx.html for a in anchors), "every anchor by name is an id on the page")


@named
def the_page_names_its_sources(ctx):
    b = ctx.browser
    load(b, ctx.url, 1280)
    check(b.js("document.getElementById('format').textContent") == ctx.dump["format"],
          "the page names the JSON contract's format")
    check(b.js("document.getElementById('libraryVersion').textContent") == ctx.dump["libraryVersion"],
          "the page names the library's version")
    check(b.js("!document.getElementById('filter-form').hidden"), "the script shows the filter box")
    check(b.js("document.getElementById('compare').checkVisibility() && "
               "document.querySelector('a[href=\"#compare\"]').checkVisibility()"),
          "the script shows the comparison and its link")


@named
def every_model_and_code(ctx):
    shown = ctx.browser.js("""(() => {
      const rows = [...document.querySelectorAll('#models tbody tr')].map(r => [r.dataset.modelId,
        r.querySelector('th').textContent, r.cells[3].classList.contains('none') ? []
          : r.cells[3].textContent.split(', ')]);
      const sections = [...document.querySelectorAll('section.model .body')].map(s => s.id);
      const heads = [...document.querySelectorAll('#coverage thead th[data-code]')].map(t => t.dataset.code);
      const described = [...new Set([...document.querySelectorAll('section.model table.props tr[data-code]')]
        .map(s => s.dataset.code))];
      return {rows, sections, heads, described};
    })()""")
    expected_rows = [[m["modelId"], m["modelName"], m["aliases"]] for m in ctx.models]
    check(shown["rows"] == expected_rows, "the overview lists every catalogue model with its ID and aliases")
    check(shown["sections"] == ["model-" + m["modelId"] for m in ctx.models], "one section per model")
    check(shown["heads"] == ctx.codes, "the matrix has a column per property code")
    check(sorted(shown["described"]) == sorted(ctx.codes), "every code is decoded in some model's section")


@named
def image_sizes_read_as_name_and_size(ctx):
    shown = ctx.browser.js("""[...document.querySelectorAll('#models tbody tr')].map(r =>
        [...r.querySelectorAll('ul.sizes li')].map(li => li.textContent))""")
    want = [[f"{s['label']} {s['width']} × {s['height']}" for s in m["imageSizes"]] for m in ctx.models]
    check(shown == want, f"each image size reads as its name and size: {shown[:2]} != {want[:2]}")


@named
def the_matrix_agrees_with_the_dump(ctx):
    b = ctx.browser
    answers = {}
    for p in ctx.dump["properties"]:
        answers[(p["key"], p["code"])] = (any(d["status"] == 0 and "size" in d for d in p["descriptions"]),
                                          p["value"]["status"] == 0 and "size" in p["value"])
    cells = b.js("""[...document.querySelectorAll('#coverage tbody tr')].map(r =>
        [r.dataset.key, [...r.querySelectorAll('td')].map(c => c.className)])""")
    keys = set(ctx.dump["rowKeys"])
    compared = 0
    for key, classes in cells:
        if key not in keys:
            # A name the dump does not ask about answers nothing at all.
            answered = subprocess.run([ctx.args.camdb, "props", key], env=ctx.env, capture_output=True, text=True)
            check(answered.returncode == 1 and set(classes) <= {"gap", "none"},
                  f"matrix row {key}: not a row key, yet {set(classes)} (props: rc {answered.returncode})")
            continue
        for code, cls in zip(ctx.codes, classes):
            d, v = answers.get((key, code), (False, False))
            want = "both" if d and v else "desc" if d else "value" if v else ("gap", "none")
            check(cls in want if isinstance(want, tuple) else cls == want, f"matrix cell {key} {code}: {cls}")
            compared += 1
    check(compared > 0, "matrix cells compared with the dump")
    broken = b.js("""[...document.querySelectorAll('#coverage td a')].filter(a =>
        !document.getElementById(a.getAttribute('href').slice(1))
        || (a.closest('td.gap') && !(a.title && document.getElementById(a.getAttribute('href').slice(1))
             .textContent.includes(a.title)))).map(a => a.getAttribute('href'))""")
    check(broken == [], f"every cell links to its answer, every gap to its reason: {broken[:5]}")
    check(b.js("document.querySelectorAll('#coverage td.gap').length") > 0, "the matrix shows gaps")


@named
def the_sheets_agree_with_the_dump(ctx):
    """Every sheet row agrees with the dump in each mode it names, and the sheets hold
    every answer the dump gives for a model's name."""
    names_by_id = ctx.names_by_id
    sheets = ctx.browser.js("""[...document.querySelectorAll('section.model')].map(s => [s.dataset.modelId,
        [...s.querySelectorAll('table.props tbody tr')].map(tr => ({code: tr.dataset.code,
          modes: JSON.parse(tr.dataset.modes), none: tr.classList.contains('none'),
          cells: [...tr.querySelectorAll('td')].map(td => td.textContent),
          allowed: [...tr.querySelectorAll('td:nth-of-type(7) li')].map(li => li.textContent),
          value: tr.cells.length > 9 ? (tr.cells[9].querySelector('.v') || {}).textContent || null : undefined,
          dataset: (tr.querySelector('td:nth-of-type(8) summary') || {}).textContent}))])""")
    by_id = {m["modelId"]: m["modelName"] for m in ctx.models}
    rows_checked = 0
    for model_id, rows in sheets:
        key = by_id[model_id]
        for row in rows:
            code = row["code"]
            entry = next((p for p in ctx.dump["properties"] if p["key"] == key and p["code"] == code), None)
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
                check(row["dataset"] == dataset_text(d), f"{key} {code} mode {mode}: {row['dataset']}")
                rows_checked += 1
            if "value" in row:  # the first row of a code holds its value call's answer
                t = next((x["description"]["dataType"] for x in entry["descriptions"] if x["status"] == 0), None)
                want = None if entry["value"]["status"] != 0 else \
                    "no description gives its data type" if t is None else \
                    shown_text(entry["value"]["value"], t, code, names_by_id)
                check(row["value"] == want, f"{key} {code}: value call {row['value']} != {want}")
        page_codes = {r["code"] for r in rows}
        for p in ctx.dump["properties"]:
            if p["key"] == key and (any(d["status"] == 0 for d in p["descriptions"]) or p["value"]["status"] == 0):
                check(p["code"] in page_codes, f"{key} {p['code']}: the dump answers, the sheet has no row")
    check(rows_checked > 500, f"sheet rows compared with the dump: {rows_checked}")


def dataset_text(answer):
    desc = answer["description"]
    if desc["trailingZeros"] == 0:
        return f"{answer['size']} bytes"
    return f"{answer['size']} bytes (dataset {desc['datasetBytes']}, then {desc['trailingZeros']} zero bytes)"


@named
def a_sheet_counts_its_properties_per_mode(ctx):
    """The count in a sheet's summary says what a mode adds: Fennic K6's 0xD040 answers
    only with mode 1 or 4; a model whose modes change nothing shows one count."""
    summaries = ctx.browser.js("""Object.fromEntries([...document.querySelectorAll('section.model')].map(s =>
        [s.dataset.modelId, s.querySelector('summary').textContent]))""")
    check(summaries[ctx.k6_id].endswith(", 20 properties with no mode, 21 with mode 1 or 4"),
          f"Fennic K6: {summaries[ctx.k6_id]}")
    k1 = ctx.by_name["Fennic K1"]
    described = sum(1 for p in ctx.dump["properties"] if p["key"] == "Fennic K1"
                    and any(d["status"] == 0 for d in p["descriptions"]))
    check(summaries[k1["modelId"]].endswith(f", {described} properties"), f"Fennic K1: {summaries[k1['modelId']]}")


def filtered_lists(ctx, text):
    """What typing `text` into the filter should leave in each list of the page."""
    q = text.lower()
    want = [m["modelId"] for m in ctx.models if any(q in s.lower() for s in [m["modelId"], m["modelName"]] + m["aliases"])]
    owners = {}
    for m in ctx.models:
        for name in [m["modelName"]] + m["aliases"]:
            owners.setdefault(name, m["modelId"])
    gap_items = ctx.browser.js("[...document.querySelectorAll('#gaps li')].map(e => [e.id, e.querySelector('b').textContent])")
    gaps = [i for i, name in gap_items if q in name.lower() or owners.get(name) in want]
    names = [n for n in ctx.dump["modelNames"] if q in n.lower() or
             next((l["modelId"] for l in ctx.dump["nameLookups"] if l["name"] == n), None) in want]
    return want, gaps, names


def check_filtered(ctx, what, text):
    want, gaps, names = filtered_lists(ctx, text)
    shown = ctx.browser.js(VISIBLE_LISTS)
    for part in ("rows", "sections", "matrix"):
        check(shown[part] == want, f"{what} leaves only the {text} {part}: {shown[part]}")
    check(shown["gaps"] == gaps, f"{what} leaves only the {text} gaps: {shown['gaps']} != {gaps}")
    check(shown["names"] == names, f"{what} leaves only the {text} names: {shown['names']} != {names}")
    picks = ctx.browser.js("""[...document.querySelectorAll('#compare-a option, #compare-b option')].map(o => o.value)""")
    check(picks == want + want, f"{what}: the comparison offers only the {text} models: {picks}")


@named
def the_keyboard_and_the_filter(ctx):
    b = ctx.browser
    reached = False
    for _ in range(20):
        b.key("Tab", code="Tab", vk=9)
        if b.js("document.activeElement && document.activeElement.id") == "filter":
            reached = True
            break
    check(reached, "Tab reaches the filter box")

    # Typing K6 leaves exactly the models whose name, alias or ID hold it.
    b.js("document.getElementById('filter').focus()")
    for c in "K6":
        b.key(c, text=c, code="Key" + c if c.isalpha() else "Digit" + c, vk=ord(c))
    want, _, names = filtered_lists(ctx, "K6")
    check(ctx.k6_id in want and len(want) < len(ctx.models), f"K6 selects some models only: {want}")
    check(len(names) < len(ctx.dump["modelNames"]), f"K6 selects some names only: {names}")
    check_filtered(ctx, "typing K6", "K6")
    ctx.shot("camdb-catalogue.png")


@named
def a_hex_block_and_a_matrix_link(ctx):
    """A folded hex block opens on a click and holds the dump's bytes; a matrix cell's
    link opens the sheet that holds it."""
    b = ctx.browser
    block = f"#model-{ctx.k6_id}-0xD049 details[data-field=bytes]"
    check(b.js(f"!document.querySelector('{block}').open && "
               f"!document.querySelector('{block} pre').checkVisibility()"), "the hex block starts folded")
    b.js(f"document.querySelector('#coverage a[href=\"#model-{ctx.k6_id}-0xD049\"]').click()")
    check(b.wait_js(f"document.querySelector('#model-{ctx.k6_id}').closest('details').open"),
          "a matrix cell's link opens the sheet of its model")
    ctx.click(f"{block} summary")
    check(b.js(f"document.querySelector('{block}').open && document.querySelector('{block} pre').checkVisibility()"),
          "a click opens the hex block")
    shown_hex = b.js(f"document.querySelector('{block} pre').textContent").replace(" ", "").replace("\n", "")
    dumped = next(p for p in ctx.dump["properties"] if p["key"] == "Fennic K6" and p["code"] == "0xD049")
    check(shown_hex == dumped["descriptions"][0]["bytes"], "the hex block shows the dataset's bytes")


@named
def no_sideways_scrolling_at_400_percent(ctx):
    b = ctx.browser
    b.send("Emulation.setDeviceMetricsOverride", {"width": 320, "height": 225, "deviceScaleFactor": 4, "mobile": False})
    b.js("document.getElementById('filter').value = ''; "
         "document.getElementById('filter').dispatchEvent(new Event('input'))")
    b.js("window.scrollTo(0, 0)")
    widths = b.js("[document.documentElement.scrollWidth, window.innerWidth]")
    check(widths[0] <= widths[1], f"no sideways scrolling at 400%: {widths}")
    ctx.shot("camdb-catalogue-400.png")


@named
def folded_the_page_is_short(ctx):
    """Folded, no sheet is open and the page is at most a tenth as tall as with every
    sheet open."""
    load(ctx.browser, ctx.url, 1280)
    height = ctx.browser.js("document.documentElement.scrollHeight")
    opened = ctx.open_sheets()
    unfolded = ctx.browser.js("""(() => { const sheets = document.querySelectorAll('section.model details');
      sheets.forEach(d => d.open = true); const h = document.documentElement.scrollHeight;
      sheets.forEach(d => d.open = false); return h; })()""")
    check(opened == [] and height * 10 <= unfolded,
          f"folded, the page is at most a tenth of its height unfolded, no sheet open: {height} of {unfolded} px, "
          f"open {opened}")
    print(f"page height at 1280 px: {height} px folded, {unfolded} px unfolded", file=sys.stderr)


# The matrix keeps its labels: scrolled fully right, the name column stays in the
# window and in its box; scrolled down, so does the header row.
STICKY_JS = """(() => {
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

# A sheet's heading: whether it lies wholly in the window and is what shows at its middle
# (no sticky part of the page above it).
HEADING_IN_VIEW = """(id => { const h = document.getElementById(id + '-h'), r = h.getBoundingClientRect();
  const at = document.elementFromPoint(r.left + Math.min(r.width, 40) / 2, r.top + r.height / 2);
  return [r.top >= 0 && r.bottom <= innerHeight && !!at && h.contains(at), Math.round(r.top)]; })"""

# Tables, the matrix apart, that run past the window's right edge or hide part of
# themselves in a box that scrolls sideways: their captions.
TABLES_PAST_THE_EDGE = """[...document.querySelectorAll('table')].filter(t => t.checkVisibility()
  && !t.classList.contains('matrix')).filter(t => { const box = t.closest('.scroll');
  return t.getBoundingClientRect().right > document.documentElement.clientWidth + 0.5
    || (box && box.scrollWidth > box.clientWidth); })
  .map(t => (t.caption || {}).textContent || t.id)"""


def opened_by_anchor(ctx, anchor, width, what):
    """Loads the page at an anchor of Fennic K6's sheet: the sheet opens alone, its
    heading in view."""
    load(ctx.browser, f"{ctx.url}#{anchor}", width)
    check(ctx.open_sheets() == [ctx.k6_id], f"{what} at {width} px #{anchor} opens its sheet only: {ctx.open_sheets()}")
    heading = ctx.browser.js(f"{HEADING_IN_VIEW}('model-{ctx.k6_id}')")
    check(heading[0], f"{what} at {width} px #{anchor} leaves the sheet's heading in view: top {heading[1]}")


@named
def the_layout_at_1280_and_390_px(ctx):
    b = ctx.browser
    for width in (1280, 390):
        load(b, ctx.url, width)
        check(ctx.width()[0] == ctx.width()[1], f"at {width} px the page does not scroll sideways: {ctx.width()}")
        ctx.shot(f"camdb-catalogue-{width}-top.png")
        sticky = b.js(STICKY_JS)
        check(sticky == [True] * 6, f"at {width} px the matrix keeps its name column and header row: {sticky}")
        ctx.shot(f"camdb-catalogue-{width}-matrix.png")

        # An address by model ID or by name opens that sheet alone; open, it widens
        # nothing and no table runs past the right edge.
        opened_by_anchor(ctx, f"model-{ctx.k6_id}", width, "with scripting")
        opened_by_anchor(ctx, "Fennic-K6", width, "with scripting")
        b.js(f"document.querySelectorAll('#model-{ctx.k6_id} details').forEach(d => d.open = true)")
        check(ctx.width()[0] == ctx.width()[1],
              f"at {width} px an open sheet does not scroll the page sideways: {ctx.width()}")
        past = b.js(TABLES_PAST_THE_EDGE)
        check(past == [], f"at {width} px no table of an open sheet runs past the right edge: {past}")
        b.js(f"document.getElementById('model-{ctx.k6_id}-h').scrollIntoView()")
        ctx.shot(f"camdb-catalogue-{width}-sheet.png")
        b.js(f"document.querySelector('#model-{ctx.k6_id} table.estimates').scrollIntoView()")
        ctx.shot(f"camdb-catalogue-{width}-estimates.png")

        # A filter in the address narrows every list on load.
        load(b, f"{ctx.url}#filter=K6", width)
        check(b.js("document.getElementById('filter').value") == "K6", "#filter=K6 fills the filter box")
        check_filtered(ctx, f"#filter=K6 at {width} px", "K6")

        ctx.axe_runs.append((ctx.url, width, False, "with scripting"))
        if width == 1280:
            ctx.axe_runs.append((ctx.url, width, True, "in the dark scheme"))


# Picks two models and returns the comparison's rows: each code with, per cell, whether
# it is marked, its answers (the modes, the fields, the allowed values as items) and the
# value call's answer.
COMPARE_JS = """((a, b) => {
  const ca = document.getElementById('compare-a'), cb = document.getElementById('compare-b');
  ca.value = a; ca.dispatchEvent(new Event('change'));
  cb.value = b; cb.dispatchEvent(new Event('change'));
  return [...document.querySelectorAll('#compare-table tbody tr')].map(tr => [tr.dataset.code,
    [...tr.querySelectorAll('td')].map(td => ({differs: td.classList.contains('differs'), empty: td.textContent === '—',
      answers: [...td.querySelectorAll('.answer')].map(x => ({modes: JSON.parse(x.dataset.modes),
        fields: x.querySelector('dl') ? Object.fromEntries([...x.querySelectorAll('dd')].map(dd =>
          [dd.dataset.field, dd.querySelector('ul') ? [...dd.querySelectorAll('li')].map(li => li.textContent)
            : dd.textContent])) : null})),
      value: td.querySelector('.value-call') ? td.querySelector('.value-call > :last-child').textContent : null}))]);
})"""

PAIRS = [("Fennic K6", "Fennic K5"), ("Fennic K1", "Fennic K1 Plus"), ("Fennic K6", "Fennic K7"),
         ("Fennic X5 ST", "Fennic H1"), ("Vela 80, RK W8, Orla 80", "Vela 90, RK W9, Orla 90"), ("Kiva73i", "Wexa55")]


def compared_cell(ctx, entry, code):
    """What a cell of the comparison holds for one model's dump entry of a code."""
    names = ctx.names_by_id
    if decoded_answers(ctx.dump, entry["key"], code) is None:
        return {"empty": True, "answers": [], "value": None}
    answers = []
    for d in entry["descriptions"]:
        fields = None
        if d["status"] == 0 and "description" in d:
            desc, t = d["description"], d["description"]["dataType"]
            fields = {"dataType": t, "access": "get/set" if desc["settable"] else "get",
                      "default": shown_text(desc["default"], t, code, names),
                      "current": shown_text(desc["current"], t, code, names),
                      "allowed": [shown_text(v, t, code, names) for v in desc["enumeration"]]
                      if desc["form"] == "enumeration" else "no form",
                      "dataset": dataset_text(d)}
        answers.append({"modes": d["modes"], "fields": fields})
    t = next((x["description"]["dataType"] for x in entry["descriptions"] if x["status"] == 0 and "description" in x),
             None)
    value = entry["value"]
    shown_value = shown_text(value["value"], t, code, names) if value["status"] == 0 and "value" in value and t \
        else "no answer" if value["status"] != 0 else value.get("error", "not decoded")
    return {"empty": False, "answers": answers, "value": shown_value}


def check_comparison(ctx, what):
    """Six pairs compared: the rows are the codes either model answers, the marked ones
    those whose decoded answers differ, and each cell holds the dump's decoded answers,
    field by field, the allowed values as items of a list."""
    entries = {(p["key"], p["code"]): p for p in ctx.dump["properties"]}
    for a, b in PAIRS:
        shown = ctx.browser.js(f"{COMPARE_JS}('{ctx.by_name[a]['modelId']}', '{ctx.by_name[b]['modelId']}')")
        listed, marked = [], []
        for code in ctx.codes:
            x, y = decoded_answers(ctx.dump, a, code), decoded_answers(ctx.dump, b, code)
            if x is None and y is None:
                continue
            listed.append(code)
            if x != y:
                marked.append(code)
        check([c for c, _ in shown] == listed, f"{what} {a} / {b}: the comparison lists {[c for c, _ in shown]}, "
                                               f"the dump answers {listed}")
        check(all(m[0]["differs"] == m[1]["differs"] for _, m in shown), f"{what} {a} / {b}: both cells marked alike")
        got = [c for c, m in shown if m[0]["differs"]]
        check(got == marked and 0 < len(marked), f"{what} {a} / {b}: marked {got}, the dump differs in {marked}")
        for code, cells in shown:
            for key, cell in zip((a, b), cells):
                entry = entries.get((key, code))
                want = compared_cell(ctx, entry, code) if entry else {"empty": True, "answers": [], "value": None}
                got_cell = {"empty": cell["empty"], "answers": cell["answers"], "value": cell["value"]}
                check(got_cell == want, f"{what} {a} / {b}: the cell of {key} {code}: {got_cell} != {want}")


@named
def the_comparison_holds_the_dumps_answers(ctx):
    load(ctx.browser, ctx.url, 1280)
    check_comparison(ctx, "the comparison")
    # The switch to differing rows only leaves exactly the marked rows.
    left = ctx.browser.js("""(() => { const only = document.getElementById('compare-only'); only.click();
      const rows = [...document.querySelectorAll('#compare-table tbody tr')];
      const out = [rows.filter(tr => tr.checkVisibility()).map(tr => tr.dataset.code),
                   rows.filter(tr => tr.querySelector('td.differs')).map(tr => tr.dataset.code)];
      only.click(); return out.concat([rows.filter(tr => tr.checkVisibility()).length, rows.length]); })()""")
    check(left[0] == left[1] and 0 < len(left[0]) < left[3] and left[2] == left[3],
          f"only the differing rows, then all again: {left}")
    ctx.browser.js("document.getElementById('compare').scrollIntoView()")
    ctx.shot("camdb-catalogue-1280-compare.png")
    ctx.browser.send("Emulation.setDeviceMetricsOverride",
                     {"width": 390, "height": 900, "deviceScaleFactor": 1, "mobile": False})
    check(ctx.width()[0] == ctx.width()[1], f"at 390 px the comparison does not scroll the page sideways: {ctx.width()}")
    past = ctx.browser.js(TABLES_PAST_THE_EDGE)
    check(past == [], f"at 390 px the comparison runs past no edge: {past}")
    ctx.browser.js("document.getElementById('compare').scrollIntoView()")
    ctx.shot("camdb-catalogue-390-compare.png")


@named
def the_comparison_does_not_read_the_markup(ctx):
    """The page with its sheets' and overview's columns in reverse order still compares
    right: the comparison reads the data block only."""
    reordered = os.path.join(ctx.args.out, "camdb-catalogue-columns-reversed.html")
    with open(reordered, "w", encoding="utf-8") as f:
        f.write(columns_reversed(ctx.html))
    load(ctx.browser, "file://" + reordered, 1280)
    first = ctx.browser.js(f"document.getElementById('model-{ctx.k6_id}-0x0001').firstElementChild.textContent")
    check(first != "0x0001", f"the reordered page has its code column last: {first}")
    check_comparison(ctx, "with the columns reversed,")


@named
def the_filter_narrows_the_comparison(ctx):
    load(ctx.browser, ctx.url + "#filter=Fennic%20K", 1280)
    check_filtered(ctx, "#filter=Fennic K", "Fennic K")
    status = ctx.browser.js("document.getElementById('compare-status').textContent")
    check(status.endswith("properties differ"), f"a filter that leaves models leaves a comparison: {status}")
    ctx.browser.js("const f = document.getElementById('filter'); f.value = 'no such model'; "
                   "f.dispatchEvent(new Event('input'))")
    empty = ctx.browser.js("""[document.querySelectorAll('#compare-a option').length,
        document.getElementById('compare-status').textContent]""")
    check(empty == [0, "no model matches the filter"], f"a filter that leaves no model leaves nothing to compare: {empty}")


@named
def printed(ctx):
    """Printed, the page drops the filter and lets wide tables run out of their boxes."""
    b = ctx.browser
    load(b, ctx.url, 1280)
    b.send("Emulation.setEmulatedMedia", {"media": "print"})
    style = b.js("""[getComputedStyle(document.getElementById('filter-form')).display,
        getComputedStyle(document.querySelector('.scroll')).overflowX]""")
    check(style == ["none", "visible"], f"the print style hides the filter, unboxes tables: {style}")
    b.send("Emulation.setEmulatedMedia", {"media": "screen"})


@named
def without_scripting(ctx):
    """Every model is there, no dead filter box; a sheet opens on a click or from the
    address by ID or by name, its heading in view; axe-core reads the page as written
    with its script taken out (it needs scripting itself)."""
    b = ctx.browser
    b.send("Emulation.setScriptExecutionDisabled", {"value": True})
    try:
        load(b, ctx.url, 390)
        plain = b.js("""[document.getElementById('filter-form').checkVisibility()
            || document.getElementById('compare').checkVisibility()
            || document.querySelector('a[href="#compare"]').checkVisibility(),
            [...document.querySelectorAll('section.model')].filter(e => e.checkVisibility()).length,
            [...document.querySelectorAll('#models tbody tr')].filter(e => e.checkVisibility()).length]""")
        check(plain == [False, len(ctx.models), len(ctx.models)],
              f"without scripting: no filter box, no comparison, every model: {plain}")
        check(ctx.html.count("<script>") == 1, "the page has one script")
        ctx.click("section.model details summary")
        check(b.js("document.querySelector('section.model details').open"), "without scripting a click opens a sheet")
        for width in (1280, 390):
            opened_by_anchor(ctx, f"model-{ctx.k6_id}", width, "without scripting")
            opened_by_anchor(ctx, "Fennic-K6", width, "without scripting")
            check(ctx.width()[0] == ctx.width()[1],
                  f"without scripting at {width} px the page does not scroll sideways: {ctx.width()}")
    finally:
        b.send("Emulation.setScriptExecutionDisabled", {"value": False})
    plain_page = os.path.join(ctx.args.out, "camdb-catalogue-no-script.html")
    with open(plain_page, "w", encoding="utf-8") as f:
        f.write(without_script(ctx.html))
    for width in (1280, 390):
        ctx.axe_runs.append(("file://" + plain_page, width, False, "without scripting"))


@named
def axe_core_finds_nothing(ctx):
    axe_all(ctx.browser, ctx.axe_source, ctx.axe_runs)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--camdb", required=True)
    parser.add_argument("--library", required=True)
    parser.add_argument("--out", required=True, help="directory for the page and the screenshots")
    parser.add_argument("--axe", required=True, help="axe.min.js of the axe-core npm package")
    parser.add_argument("--only", action="append", help="run only the named checks (and what they need)")
    args = parser.parse_args()

    chromium = os.environ.get("CAMDB_CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")
    if not chromium or not shutil.which("tidy") or not os.path.isfile(args.axe):
        print("chromium, tidy and axe-core are needed (scripts/install-deps.sh installs them)", file=sys.stderr)
        return 1
    with open(args.axe, encoding="utf-8") as f:
        axe_source = f.read()
    ctx = Context(args, dict(os.environ, LD_LIBRARY_PATH=os.path.dirname(os.path.abspath(args.library))), axe_source)
    check(len(ctx.models) > 0 and len(ctx.codes) > 0, "the dump holds models and codes")

    profile = tempfile.mkdtemp(prefix="camdb-chromium-")
    ctx.browser = Browser(chromium, profile)
    try:
        ctx.browser.attach()
        for step in CHECKS:
            if args.only and step.__name__ not in args.only:
                continue
            before = len(FAILURES)
            try:
                step(ctx)
            except Exception as e:  # a check that cannot finish fails; the others still run
                check(False, f"{step.__name__} raised {type(e).__name__}: {e}")
            print(f"{'ok  ' if len(FAILURES) == before else 'FAIL'} {step.__name__}", file=sys.stderr)
    finally:
        ctx.browser.close()
        shutil.rmtree(profile, ignore_errors=True)

    print(f"page {ctx.page}, screenshots in {args.out}")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
