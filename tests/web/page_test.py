#!/usr/bin/env python3
"""The page in a real browser: Chromium's headless shell, driven through the DevTools protocol.
One scenario a run, the page over HTTP from 127.0.0.1 or from a file:// URL.

    page_test.py PAGE TAVIK_HEADLESS SCENARIO [http|file]

show: the intro's red bars and text in the canvas, a typed line and Enter, the cycle's colours, a
key, the farewell's lines in #text-screen as the native runner has them, "The show ended." in #status,
the name blinking with no callback of the page's script after the end, no request but the page's
own file, no console output; then run again from the status.
escape-comma: Esc and a comma in the line, Esc ends the cycle, a reload runs it afresh.
resize: the picture stays 4:3 as the viewport changes, its canvas the mode's own size whatever the
viewport and the device's pixels. saver: ?saver draws the cycle and keys do not end it.
shared-links: others' parameters left alone, the page's read in any case, a bad value named in
the page's words with the show run as without it, ?help.
no-webassembly: a clear message, and nothing on the console. break: Ctrl+C in the line gives
*Break* on the screen and in the output, waits for a key, and ends with exit code 0.
back: to another page of the server and back: afresh, or where it was if the browser's cache kept
it, and never kept out of the cache by the page itself; no console output. local-time: the seed is the local time of day: a fixed instant seen from two zones gives each the
native runner's palette for its local time.
phone: touch only in a phone's metrics: a tap focuses an element that takes text, its text and
Enter end the intro, a tap ends the cycle. intro-length: the intro's real time, throttled 4x, six
loads and one throttled mid-intro. strict-policy: the header script/web prints, and default-src
'self'. browsers-keys: the browser's keys not prevented, a plain key, a Cyrillic letter and a dead
key each ending the cycle. reduced-motion: ?speed=16 at speed 1 and saying why, or saying that it
flashes. accessibility: the intro's lines and the farewell in the accessibility tree.
"""
import datetime
import os
import subprocess
import sys
import time
import zoneinfo

from browser import Server, TestFailure, check, main_of, wait_until

# The picture's pixel under the centre of screen pixel (x, y) of a width x height mode; the canvas
# holds the mode's own pixels, which the page scales. [r, g, b].
PIXEL = """(function (x, y, width, height) {
  var c = document.getElementById("picture");
  var px = Math.floor((x + 0.5) * c.width / width), py = Math.floor((y + 0.5) * c.height / height);
  var d = c.getContext("2d").getImageData(px, py, 1, 1).data;
  return [d[0], d[1], d[2]];
})"""

# The distinct colours other than black on a grid over the canvas, as "r,g,b" texts.
COLOURS = """(function (step) {
  var c = document.getElementById("picture"), d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
  var seen = {};
  for (var y = 0; y < c.height; y += step)
    for (var x = 0; x < c.width; x += step) {
      var i = (y * c.width + x) * 4;
      if (d[i] || d[i + 1] || d[i + 2]) seen[d[i] + "," + d[i + 1] + "," + d[i + 2]] = 1;
    }
  return Object.keys(seen);
})"""


# Counts the page's timer, animation-frame and message-port callbacks as they run.
CALLBACKS = """(function () {
  window.tavikCallbacks = 0;
  function counted(f) {
    return typeof f === "function" ? function () { window.tavikCallbacks++; return f.apply(this, arguments); } : f;
  }
  ["setTimeout", "setInterval", "requestAnimationFrame", "requestIdleCallback", "queueMicrotask"].forEach(function (name) {
    var original = window[name];
    if (original) window[name] = function (f) {
      var rest = Array.prototype.slice.call(arguments, 1);
      return original.apply(window, [counted(f)].concat(rest));
    };
  });
  var port = Object.getOwnPropertyDescriptor(MessagePort.prototype, "onmessage");
  Object.defineProperty(MessagePort.prototype, "onmessage", {
    get: port.get, set: function (f) { port.set.call(this, counted(f)); }, configurable: true
  });
})();"""


def check_still_after_end(browser):
    """Nothing of the page's script runs once the program ended, while the name still blinks."""
    before = browser.evaluate("tavikCallbacks")
    check(before > 0, "the page's callbacks were not counted")
    shown = set()
    at = time.monotonic()
    while time.monotonic() - at < 2:
        shown.add(browser.evaluate("(function (s) { return s.opacity !== '0' && s.visibility !== 'hidden'; })"
                                   "(getComputedStyle(document.getElementById('blink')))"))
        time.sleep(0.05)
    check(shown == {True, False}, f"the name's layer does not blink after the end: only shown={shown}")
    after = browser.evaluate("tavikCallbacks")
    check(after == before, f"{after - before} callbacks of the page ran in the 2 s after the end")


def evaluate_while_loading(browser, expression):
    try:
        return browser.evaluate(expression)
    except TestFailure:  # the page's context is not there yet
        return False


def pixel(browser, x, y, width=320, height=200):
    return browser.evaluate(f"{PIXEL}({x}, {y}, {width}, {height})")


def colours(browser, step=4):
    return set(browser.evaluate(f"{COLOURS}({step})"))


def element(browser, name):
    return browser.evaluate(f"document.getElementById({name!r}).textContent")


def red(rgb):
    return rgb[0] > 100 and rgb[1] < 60 and rgb[2] < 60


def intro_bars(browser):
    """The two red bars at the screen's left and right edges."""
    return red(pixel(browser, 0, 100)) and red(pixel(browser, 319, 100))


def intro_text(browser):
    """The welcome text faded in: light grey on black in the middle of the 320x200 picture."""
    grey = 0
    for y in range(80, 120, 2):
        grey += sum(p[0] == p[1] == p[2] and p[0] > 150 for p in (pixel(browser, x, y) for x in range(40, 280, 4)))
    return intro_bars(browser) and grey > 20


def in_cycle(browser):
    """The 640x480 picture in many colours: the bars gone, the cycle's items drawn."""
    return not red(pixel(browser, 0, 100)) and len(colours(browser)) >= 5


def ended(browser, code):
    said = element(browser, "status")
    return "The show ended." in said if code == 0 else f"exit code {code}." in said


def native_text_screen(headless, keys):
    """The native runner's text screen after the same keys: its 25 lines, blanks at the ends cut."""
    dump = subprocess.run([headless, "show", "--keys", keys, "--key-at-poll", "1", "--text-out", "/dev/stdout"],
                          capture_output=True, text=True, timeout=60).stdout
    return [line.rstrip() for line in dump.splitlines()[:25]]


def page_url(page, via, server, query=""):
    if via == "file":
        return "file://" + os.path.abspath(page) + query
    return server.url(os.path.basename(page)) + query


def requests(browser):
    return [e["params"]["request"]["url"] for e in browser.drain() if e["method"] == "Network.requestWillBeSent"]


def check_only_its_own_file(browser, url):
    # The WebAssembly is decoded from a data: URL inside the page: no request leaves it.
    others = [u for u in requests(browser) if u.split("?")[0] != url.split("?")[0] and not u.startswith("data:")]
    check(not others, f"the page asked for more than its own file: {others}")


def check_quiet(browser):
    noise = [e for e in browser.drain() if e["method"] in ("Runtime.consoleAPICalled", "Runtime.exceptionThrown")]
    check(not noise, f"the page wrote to the console: {noise[:3]}")


def show(page, headless, via):
    def body(work, browser):
        server = Server(os.path.dirname(os.path.abspath(page))) if via == "http" else None
        try:
            url = page_url(page, via, server)
            browser.call("Page.addScriptToEvaluateOnNewDocument", source=CALLBACKS)
            browser.open(url)
            wait_until("the intro's red bars", lambda: intro_bars(browser), 60)
            wait_until("the intro's text", lambda: intro_text(browser), 60)
            browser.type("hello")
            browser.enter()
            wait_until("the pattern cycle", lambda: in_cycle(browser), 60)
            check(not element(browser, "status"), "the page says the program ended while it runs")
            browser.type("x")
            wait_until("the end", lambda: ended(browser, 0), 60)
            lines = element(browser, "text-screen").split("\n")[:25]
            expected = native_text_screen(headless, r"hello\rx")
            check(lines == expected, f"the text screen is not the native one:\n{lines}\nnot\n{expected}")
            check(browser.evaluate("!document.getElementById('blink').hidden"), "the name's blink layer is hidden")
            check_still_after_end(browser)
            check(not element(browser, "output"), f"output on the page: {element(browser, 'output')!r}")
            check_only_its_own_file(browser, url)
            check_quiet(browser)
            # Run again: the status gone, the intro from its start, the typed-ahead line taken.
            browser.evaluate("document.querySelector('#status button').click()")
            wait_until("the intro again", lambda: not element(browser, "status") and intro_bars(browser), 60)
            browser.type("again")
            browser.enter()
            wait_until("the pattern cycle again", lambda: in_cycle(browser), 60)
            browser.escape()
            wait_until("the end again", lambda: ended(browser, 0), 60)
            check_quiet(browser)
        finally:
            if server:
                server.stop()
    main_of(body)


def escape_comma(page, headless):
    def body(work, browser):
        browser.open(page_url(page, "file", None))
        wait_until("the intro's text", lambda: intro_text(browser), 60)
        # Esc empties the line; the comma's line is asked again ("Redo from start", drawn
        # invisibly), so the intro stays; the next line ends it.
        browser.type("ab")
        browser.escape()
        browser.type("x,y")
        browser.enter()
        time.sleep(1.5)
        check(intro_bars(browser) and not in_cycle(browser), "a line with a comma ended the intro")
        browser.type("z")
        browser.enter()
        wait_until("the pattern cycle", lambda: in_cycle(browser), 60)
        browser.escape()
        wait_until("the end", lambda: ended(browser, 0), 60)
        expected = native_text_screen(headless, r"ab\x1bx,y\rz\r\x1b")
        check(element(browser, "text-screen").split("\n")[:25] == expected, "the farewell is not the native one")
        # The browser's reload runs the program afresh.
        browser.call("Page.reload")
        wait_until("the intro after a reload", lambda: evaluate_while_loading(browser, "document.readyState") ==
                   "complete" and not element(browser, "status") and intro_bars(browser), 60)
    main_of(body)


def back_and_forth(page):
    def body(work, browser):
        # The page and another page of the same server.
        os.symlink(os.path.abspath(page), os.path.join(work, "tavik.html"))
        with open(os.path.join(work, "other.html"), "w") as f:
            f.write("<!doctype html><title>other</title><p>Another page.")
        server = Server(work)
        try:
            browser.open(server.url("tavik.html"))
            wait_until("the intro's text", lambda: intro_text(browser), 60)
            browser.type("ab")
            browser.evaluate("window.tavikLeft = true")
            browser.open(server.url("other.html"))
            check(browser.evaluate("document.title") == "other", "the other page did not open")
            # After the answer: a navigation begun within the call can take the answer with it.
            browser.evaluate("setTimeout(function () { history.back(); }, 0)")
            wait_until("the page again", lambda: evaluate_while_loading(
                browser, "document.readyState == 'complete' && document.title == 'tavik'"), 60)
            events = browser.drain()
            kept = browser.evaluate("window.tavikLeft === true")
            not_cached = [e["params"] for e in events if e["method"] == "Page.backForwardCacheNotUsed"]
            if kept:
                # Out of the back-forward cache: the program goes on where it was.
                check(not not_cached, "a page from the cache, and a report that it was not cached")
            else:
                # Loaded afresh: and only for the browser's reasons, none of the page's.
                check(not_cached, "a page neither cached nor said not to be")
                reasons = [r for e in not_cached for r in e["notRestoredExplanations"]]
                check(all(r["type"] == "Circumstantial" for r in reasons),
                      f"the page itself kept it out of the back-forward cache: {reasons}")
            print("back: " + ("out of the back-forward cache" if kept else "loaded afresh, the browser's reasons: " +
                              ", ".join(r["reason"] for e in not_cached for r in e["notRestoredExplanations"])))
            wait_until("the intro", lambda: not element(browser, "status") and intro_text(browser), 60)
            browser.type("q")
            browser.enter()
            wait_until("the pattern cycle", lambda: in_cycle(browser), 60)
            check_quiet(browser)
        finally:
            server.stop()
    main_of(body)


def break_in_line(page):
    def body(work, browser):
        browser.open(page_url(page, "file", None))
        wait_until("the intro's text", lambda: intro_text(browser), 60)
        browser.type("ab")
        browser.key("c", "KeyC", virtual=ord("C"), modifiers=2)  # Ctrl+C
        # As on a console: the report on the screen and the output, then a key is waited for.
        wait_until("the report", lambda: "*Break*" in element(browser, "output") and
                   "Hit any key to return to system" in element(browser, "output"), 60)
        time.sleep(0.5)
        check(not element(browser, "status"), "the program ended before the key")
        browser.type("k")
        wait_until("the end", lambda: ended(browser, 0), 60)
        check("*Break*" in element(browser, "text-screen"), "the end's text screen has no report")
        check_quiet(browser)
    main_of(body)


# The picture's box on the page, [x, y, width, height] in CSS pixels.
BOX = "(function (r) { return [r.x, r.y, r.width, r.height]; })(picture.getBoundingClientRect())"


def resize(page):
    def body(work, browser):
        browser.open(page_url(page, "file", None))
        wait_until("the intro's red bars", lambda: intro_bars(browser), 60)
        check(browser.evaluate("getComputedStyle(picture).imageRendering") == "pixelated",
              "the picture is not scaled crisp")
        for width, height, ratio in [(1200, 600, 1), (600, 900, 1), (1024, 768, 2), (1920, 1080, 3)]:
            browser.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=ratio,
                         mobile=False)
            # The 4:3 area, as large as fits, centred; the canvas keeps the mode's own pixels
            # whatever the window's size and the device's pixels.
            area_w, area_h = min(width, height * 4 / 3), min(height, width * 3 / 4)
            expected = [(width - area_w) / 2, (height - area_h) / 2, area_w, area_h]
            wait_until(f"the 4:3 area at {width}x{height}", lambda: all(
                abs(a - b) < 1 for a, b in zip(browser.evaluate(BOX), expected)), 60)
            check(browser.evaluate("[picture.width, picture.height]") == [320, 200],
                  f"the canvas is not the intro's 320x200 at {width}x{height}, ratio {ratio}")
            check(intro_bars(browser), f"no bars at {width}x{height}")
        browser.type("q")
        browser.enter()
        wait_until("the pattern cycle", lambda: in_cycle(browser), 60)
        check(browser.evaluate("[picture.width, picture.height]") == [640, 480], "the cycle's canvas is not 640x480")
    main_of(body)


def saver(page):
    def body(work, browser):
        browser.open(page_url(page, "file", None, "?saver"))
        wait_until("the pattern cycle", lambda: in_cycle(browser), 60)
        browser.type("x")
        browser.enter()
        browser.escape()
        time.sleep(2)
        check(not element(browser, "status"), f"keys ended the screen saver: {element(browser, 'status')!r}")
        check(in_cycle(browser), "the cycle is gone after keys")
        check(not element(browser, "text-screen").strip(), "the screen saver showed a text screen")
    main_of(body)


def notes(browser):
    return browser.evaluate("Array.from(document.querySelectorAll('#notes li')).map(function (l) { return l.textContent; })")


def shared_links(page):
    """Parameters of others' are left alone, the page's are read in any case, a bad value is named
    in the page's words and the show runs as without it, ?help tells the page's parameters."""
    def body(work, browser):
        long_value = "x" * 300
        for query, note in [("?fbclid=IwAR0abc", None), ("?utm_source=news&SPEED=2", None), ("?speed=+2", None),
                            ("?speed=fast", "?speed='fast' is not a speed the page knows"),
                            (f"?Speed={long_value}", "xxxxxxxxxx'... is not")]:
            browser.open(page_url(page, "file", None, query))
            wait_until(f"the intro's red bars with {query[:30]}", lambda: intro_bars(browser), 60)
            check(not element(browser, "status"), f"{query[:30]}: the page ended: {element(browser, 'status')!r}")
            said = notes(browser)
            if note is None:
                check(not said, f"{query}: a note {said}")
            else:
                check(len(said) == 1 and note in said[0], f"{query[:30]}: not the note {note!r}: {said}")
                check("--" not in said[0] and "tavik" not in said[0], f"the command line's words: {said[0]!r}")
                check(browser.evaluate("document.getElementById('notes').scrollWidth <= innerWidth"),
                      f"{query[:30]}: the note runs off the screen")
        browser.open(page_url(page, "file", None, "?help"))
        wait_until("the parameters", lambda: "speed=F" in element(browser, "output"), 60)
        check("--speed" not in element(browser, "output"), "?help tells the command line's options")
        wait_until("the end", lambda: "parameters" in element(browser, "status"), 60)
        check_quiet(browser)
    main_of(body)


def no_webassembly(page):
    def body(work, browser):
        browser.call("Page.addScriptToEvaluateOnNewDocument", source="delete window.WebAssembly;")
        browser.open(page_url(page, "file", None))
        check("WebAssembly, which this browser does not offer" in element(browser, "status"),
              f"no clear message without WebAssembly: {element(browser, 'status')!r}")
        check_quiet(browser)
    main_of(body)


# One instant for the page's wall clock, and the zones it is seen from: the seed is its local
# time of day, which neither zone shares with UTC.
FIXED_INSTANT = datetime.datetime(2026, 1, 15, 3, 20, 10, 250000, tzinfo=datetime.timezone.utc)
ZONES = ["Asia/Kolkata", "America/Los_Angeles"]


def seconds_of_day(instant, zone):
    local = instant.astimezone(zoneinfo.ZoneInfo(zone))
    return local.hour * 3600 + local.minute * 60 + local.second + local.microsecond / 1e6


def native_palette(headless, seconds):
    """The cycle's first palette as the native runner seeds it at `seconds` after midnight, "r,g,b"."""
    trace = subprocess.run([headless, "show", "--time", f"{seconds:.2f}", "--keys", r"x\r", "--key-at-poll", "20",
                            "--trace", "/dev/stdout"], capture_output=True, text=True, timeout=60).stdout
    level8 = lambda v: (v * 255 + 31) // 63
    colours = set()
    for line in trace.split("SetScreenMode Mode640", 1)[1].splitlines()[1:16]:
        value = int(line.split()[2])
        colours.add(f"{level8(value & 63)},{level8(value >> 8 & 63)},{level8(value >> 16 & 63)}")
    return colours


def local_time(page, headless):
    def body(work, browser):
        millis = FIXED_INSTANT.timestamp() * 1000
        browser.call("Page.addScriptToEvaluateOnNewDocument", source=f"Date.now = function () {{ return {millis}; }};")
        utc = native_palette(headless, seconds_of_day(FIXED_INSTANT, "UTC"))
        for zone in ZONES:
            expected = native_palette(headless, seconds_of_day(FIXED_INSTANT, zone))
            check(expected != utc, f"{zone}: the same palette as UTC's")
            browser.call("Emulation.setTimezoneOverride", timezoneId=zone)
            browser.open(page_url(page, "file", None, "?saver"))
            # The dot field's first dots, in the palette the seed gave.
            seen = wait_until(f"the cycle's colours in {zone}", lambda: len(colours(browser)) >= 5 and colours(browser), 60)
            check(seen <= expected, f"{zone}: colours {sorted(seen - expected)} are not of the palette seeded "
                                    f"at local {seconds_of_day(FIXED_INSTANT, zone):.2f} s")
    main_of(body)


def pass_starts(browser, count, timeout):
    """Times at which a pass of the cycle began: the picture's colours all new (a new palette)."""
    starts, palette = [], set()
    deadline = time.monotonic() + timeout
    while len(starts) < count:
        check(time.monotonic() < deadline, f"fewer than {count} passes in {timeout} s")
        seen = colours(browser, 8)
        if seen and not (seen & palette):
            starts.append(time.monotonic())
            palette = set()
        palette |= seen
        time.sleep(0.05)
    return starts


def tap(browser, x=200, y=200):
    browser.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
    browser.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])


def phone(page):
    """Touch only, in a phone's metrics: a tap gives the focus to an element that takes text, the
    soft keyboard's text and its Enter end the intro, a tap ends the cycle; no tap puts the page in
    full screen, and the page says how to type."""
    def body(work, browser):
        browser.call("Emulation.setDeviceMetricsOverride", width=412, height=915, deviceScaleFactor=2.625, mobile=True)
        browser.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        browser.open(page_url(page, "file", None))
        wait_until("the intro's text", lambda: intro_text(browser), 60)
        check(browser.evaluate("!document.getElementById('hint').hidden && "
                               "document.getElementById('hint').textContent") == "Tap to type",
              "no 'Tap to type' without a keyboard")
        tap(browser)
        takes_text = "(function (e) { return e.tagName === 'INPUT' && e.type === 'text' || e.isContentEditable; })" \
                     "(document.activeElement)"
        wait_until("an element that takes text focused", lambda: browser.evaluate(takes_text), 60)
        browser.call("Input.insertText", text="hello")
        browser.key("Enter", "Enter", text="\r", virtual=13)  # the soft keyboard's "go"
        wait_until("the pattern cycle", lambda: in_cycle(browser), 60)
        check(not browser.evaluate("document.fullscreenElement"), "a tap put the page in full screen")
        tap(browser)
        wait_until("the end", lambda: ended(browser, 0), 60)
        check_quiet(browser)

        # A desktop with a keyboard is not told to tap.
        browser.call("Emulation.setTouchEmulationEnabled", enabled=False)
        browser.call("Emulation.clearDeviceMetricsOverride")
        browser.open(page_url(page, "file", None))
        wait_until("the intro's red bars", lambda: intro_bars(browser), 60)
        check(browser.evaluate("document.getElementById('hint').hidden"), "'Tap to type' with a fine pointer")
    main_of(body)


# Times of the intro's pictures in the page: the first red, and the last step of the welcome text's
# fade (its brightest grey, 182 of 255), by the page's own clock.
INTRO_CLOCK = """(function () {
  window.tavikIntro = {red: 0, text: 0, level: 0};
  var put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function () {
    put.apply(this, arguments);
    if (this.canvas.id !== "picture" || this.canvas.width !== 320) return;
    var now = performance.now(), intro = window.tavikIntro;
    var corner = this.getImageData(0, 0, 1, 1).data;
    if (!intro.red && corner[0] > 100 && corner[1] < 60) intro.red = now;
    var row = this.getImageData(40, 80, 240, 8).data, level = 0;
    for (var i = 0; i < row.length; i += 4)
      if (row[i] === row[i + 1] && row[i] === row[i + 2]) level = Math.max(level, row[i]);
    if (level > intro.level) { intro.level = level; intro.text = now; }
  };
})();"""

# From the first red row to the fade's last step: the tick-calibrated delay's calibration (one to
# two ticks), the 399 rows' 10 ms and the twelve steps' 55 ms, each delay counted in 54 ms ticks
# of 54.925 ms.
TICK = 65536 / 1193182
INTRO_SECONDS = 1.5 * TICK + (399 * 10 + 12 * 55) / 54 * TICK


def intro_seconds(browser, throttle_at=None):
    browser.open(page_url(browser.tavik_page, "file", None))
    wait_until("the intro's first red", lambda: browser.evaluate("window.tavikIntro.red"), 60)
    if throttle_at is not None:
        time.sleep(throttle_at)
        browser.call("Emulation.setCPUThrottlingRate", rate=4)
    wait_until("the intro's fade", lambda: browser.evaluate("window.tavikIntro.level") >= 175, 60)
    time.sleep(0.5)  # past the last step
    intro = browser.evaluate("window.tavikIntro")
    return (intro["text"] - intro["red"]) / 1000


def intro_length(page):
    """The intro in its written real time, with the CPU throttled 4x from the start, six loads, and
    once with the throttle coming a second into it."""
    def body(work, browser):
        browser.tavik_page = page
        browser.call("Page.addScriptToEvaluateOnNewDocument", source=INTRO_CLOCK)
        lengths = []
        browser.call("Emulation.setCPUThrottlingRate", rate=4)
        for _ in range(6):
            lengths.append(intro_seconds(browser))
        browser.call("Emulation.setCPUThrottlingRate", rate=1)
        lengths.append(intro_seconds(browser, throttle_at=1.0))
        browser.call("Emulation.setCPUThrottlingRate", rate=1)
        print("the intro: " + ", ".join(f"{s:.2f}" for s in lengths) + f" s (written {INTRO_SECONDS:.2f} s)")
        for i, seconds in enumerate(lengths):
            check(abs(seconds / INTRO_SECONDS - 1) <= 0.05,
                  f"load {i + 1}: the intro took {seconds:.2f} s, not {INTRO_SECONDS:.2f} s within 5 %")
    main_of(body)


class PolicyServer(Server):
    """The page's folder over HTTP, every answer with the Content-Security-Policy given."""

    def __init__(self, folder, policy):
        import functools
        import http.server

        class Handler(http.server.SimpleHTTPRequestHandler):
            def end_headers(self):
                self.send_header("Content-Security-Policy", policy)
                super().end_headers()

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=folder))
        self.port = self.httpd.server_address[1]
        import threading
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()


def strict_policy(page, policy_file):
    """Served with the policy that script/web printed (the README's header): the whole show and
    nothing on the console; with `default-src 'self'`, which refuses its inline scripts, words on
    the page that say why it shows nothing."""
    def body(work, browser):
        if not os.path.exists(policy_file):
            print(f"SKIP: no {policy_file} (script/web writes it)")
            sys.exit(77)
        with open(policy_file) as f:
            policy = f.read().strip().split(": ", 1)[1]
        browser.call("Log.enable")
        folder = os.path.dirname(os.path.abspath(page))
        for given, whole in [(policy, True), ("default-src 'self'", False)]:
            server = PolicyServer(folder, given)
            try:
                browser.open(server.url(os.path.basename(page)))
                if whole:
                    wait_until("the intro's text", lambda: intro_text(browser), 60)
                    browser.type("hello")
                    browser.enter()
                    wait_until("the pattern cycle", lambda: in_cycle(browser), 60)
                    browser.type("x")
                    wait_until("the end", lambda: ended(browser, 0), 60)
                    # (The test's own pixel probes are read back often, which the browser remarks on.)
                    logged = [e["params"]["entry"] for e in browser.drain() if e["method"] == "Log.entryAdded"
                              and "willReadFrequently" not in e["params"]["entry"]["text"]]
                    check(not logged, f"the browser logged: {logged[:3]}")
                    check_quiet(browser)
                else:
                    said = element(browser, "status")
                    check("This page runs a program compiled to WebAssembly" in said,
                          f"no words on the page under {given}: {said!r}")
                    check(browser.evaluate("getComputedStyle(document.getElementById('status')).display") != "none",
                          "the words are hidden")
            finally:
                server.stop()
    main_of(body)


BROWSERS_KEYS = [  # key, code, virtual key code, modifiers (1 Alt, 2 Ctrl, 8 Shift)
    ("F5", "F5", 116, 0), ("r", "KeyR", 82, 2), ("=", "Equal", 187, 2), ("-", "Minus", 189, 2),
    ("0", "Digit0", 48, 2), ("l", "KeyL", 76, 2), ("f", "KeyF", 70, 2), ("p", "KeyP", 80, 2),
    ("ArrowLeft", "ArrowLeft", 37, 1), ("F6", "F6", 117, 0), ("F12", "F12", 123, 0),
]


def browsers_keys(page):
    """The browser's keys keep their default while the show runs; in the cycle a plain key, a
    Cyrillic letter and a dead key each end it."""
    def body(work, browser):
        browser.open(page_url(page, "file", None))
        wait_until("the intro's red bars", lambda: intro_bars(browser), 60)
        browser.evaluate("window.tavikKeys = []; window.addEventListener('keydown', function (e) {"
                         " tavikKeys.push([e.key, e.defaultPrevented]); })")
        for key, code, virtual, modifiers in BROWSERS_KEYS:
            browser.key(key, code, virtual=virtual, modifiers=modifiers)
        seen = browser.evaluate("tavikKeys")
        check(len(seen) == len(BROWSERS_KEYS), f"not every key reached the page: {seen}")
        prevented = [k for k, was in seen if was]
        check(not prevented, f"the page took the browser's keys {prevented}")
        browser.key("Tab", "Tab", virtual=9)
        check(browser.evaluate("tavikKeys[tavikKeys.length - 1]") == ["Tab", True], "Tab is not the program's")

        for name, stroke in [("a plain key", ("x", "KeyX", "x", 88)), ("a Cyrillic letter", ("ф", "KeyA", "ф", 65)),
                             ("a dead key", ("Dead", "BracketLeft", "", 219))]:
            browser.evaluate("document.querySelector('#status button') && document.querySelector('#status button').click()")
            wait_until("the intro's text", lambda: intro_text(browser), 60)
            browser.type("q")
            browser.enter()
            wait_until("the pattern cycle", lambda: in_cycle(browser), 60)
            browser.key(stroke[0], stroke[1], text=stroke[2], virtual=stroke[3])
            wait_until(f"the end by {name}", lambda: ended(browser, 0), 60)
    main_of(body)


def pass_started(browser, seconds):
    """Whether a new pass of the cycle began (all colours new) within `seconds`."""
    try:
        pass_starts(browser, 2, seconds)
        return True
    except TestFailure:
        return False


def reduced_motion(page):
    """With reduced motion asked for, ?speed=16 runs at speed 1 and says why; without, it runs
    fast and says once that it flashes."""
    def body(work, browser):
        browser.open(page_url(page, "file", None, "?saver&speed=16"))
        said = wait_until("a note", lambda: notes(browser), 60)
        check(len(said) == 1 and "flashes" in said[0], f"no word of the flashing: {said}")
        wait_until("the cycle", lambda: in_cycle(browser), 60)
        check(pass_started(browser, 6), "speed 16 did not start a new pass within 6 s")

        browser.call("Emulation.setEmulatedMedia", features=[{"name": "prefers-reduced-motion", "value": "reduce"}])
        browser.open(page_url(page, "file", None, "?saver&speed=16"))
        said = wait_until("a note", lambda: notes(browser), 60)
        check(len(said) == 1 and "reduced motion" in said[0] and "speed 1" in said[0], f"no word why: {said}")
        wait_until("the cycle", lambda: in_cycle(browser), 60)
        check(not pass_started(browser, 6), "with reduced motion a pass took less than 6 s")
    main_of(body)


def ax_words(browser):
    nodes = browser.call("Accessibility.getFullAXTree")["nodes"]
    words = []
    for node in nodes:
        for field in ("name", "value"):
            value = node.get(field, {}).get("value")
            if isinstance(value, str) and value:
                words.append(value)
    return "\n".join(words)


def accessibility(page):
    """What a screen reader gets: the intro's lines as the screen shows them, the farewell's."""
    def body(work, browser):
        browser.call("Accessibility.enable")
        browser.open(page_url(page, "file", None))
        lines = ["WELCOME TO MY TAVIK SCREEN SAVER", "PRESS ANY KEY TO EXIT IT", "= PRESS ENTER TO CONTINUE ="]
        wait_until("the intro's lines for a screen reader", lambda: all(l in ax_words(browser) for l in lines), 60)
        browser.type("q")
        browser.enter()
        wait_until("the pattern cycle", lambda: in_cycle(browser), 60)
        wait_until("the intro's lines gone", lambda: lines[0] not in ax_words(browser), 60)
        browser.type("x")
        wait_until("the end", lambda: ended(browser, 0), 60)
        words = ax_words(browser)
        for line in ["Thanks For using my Screen Saver!", "The show ended."]:
            check(line in words, f"no {line!r} for a screen reader")
    main_of(body)


def main():
    page, headless, scenario = sys.argv[1:4]
    via = sys.argv[4] if len(sys.argv) > 4 else "file"
    if not os.path.exists(page):
        print(f"SKIP: {page} is not built (script/web builds it)")
        sys.exit(77)
    runs = {"show": lambda: show(page, headless, via), "escape-comma": lambda: escape_comma(page, headless),
            "resize": lambda: resize(page), "break": lambda: break_in_line(page), "saver": lambda: saver(page),
            "shared-links": lambda: shared_links(page), "no-webassembly": lambda: no_webassembly(page),
            "back": lambda: back_and_forth(page), "local-time": lambda: local_time(page, headless),
            "phone": lambda: phone(page), "intro-length": lambda: intro_length(page),
            "strict-policy": lambda: strict_policy(page, os.path.join(os.path.dirname(page), "tavik.csp")),
            "browsers-keys": lambda: browsers_keys(page), "reduced-motion": lambda: reduced_motion(page),
            "accessibility": lambda: accessibility(page)}
    runs[scenario]()


if __name__ == "__main__":
    main()
