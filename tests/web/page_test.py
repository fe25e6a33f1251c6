#!/usr/bin/env python3
"""The page in a real browser: Chromium's headless shell, driven through the DevTools protocol.
One scenario a run, the page over HTTP from 127.0.0.1 or from a file:// URL.

    page_test.py PAGE TAVIK_HEADLESS SCENARIO [http|file]

show: the intro's red bars and text in the canvas, a typed line and Enter, the cycle's colours, a
key, the farewell's lines in #text-screen as the native runner has them, exit code 0 in #status,
the name blinking with no callback of the page's script after the end, no request but the page's
own file, no console output; then run again from the status.
escape-comma: Esc and a comma in the line, Esc ends the cycle, a reload runs it afresh.
resize: the picture stays 4:3 as the viewport changes. saver: ?saver draws the cycle and keys do
not end it. bad-query: ?speed=fast gets the command line's error and exit code 2.
no-webassembly: a clear message, and nothing on the console. break: Ctrl+C in the line gives
*Break* on the screen and in the output, waits for a key, and ends with exit code 0.
back: to another page of the server and back: afresh, or where it was if the browser's cache kept
it, and never kept out of the cache by the page itself; no console output. local-time: the seed is the local time of day: a fixed instant seen from two zones gives each the
native runner's palette for its local time.
"""
import datetime
import os
import subprocess
import sys
import time
import zoneinfo

from browser import Server, TestFailure, check, main_of, wait_until

# The picture's pixel under the centre of screen pixel (x, y) of a width x height mode, in the
# 4:3 area of the canvas; [r, g, b].
PIXEL = """(function (x, y, width, height) {
  var c = document.getElementById("picture"), w = c.width, h = c.height;
  var aw = w * 3 > h * 4 ? Math.floor((h * 4 + 1) / 3) : w, ah = w * 3 > h * 4 ? h : Math.floor((w * 3 + 2) / 4);
  var px = Math.floor((w - aw) / 2 + (x + 0.5) * aw / width), py = Math.floor((h - ah) / 2 + (y + 0.5) * ah / height);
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
    return f"exit code {code}." in element(browser, "status")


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
            wait_until("the intro's red bars", lambda: intro_bars(browser), 10)
            wait_until("the intro's text", lambda: intro_text(browser), 20)
            browser.type("hello")
            browser.enter()
            wait_until("the pattern cycle", lambda: in_cycle(browser), 10)
            check(not element(browser, "status"), "the page says the program ended while it runs")
            browser.type("x")
            wait_until("the end", lambda: ended(browser, 0), 10)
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
            wait_until("the intro again", lambda: not element(browser, "status") and intro_bars(browser), 10)
            browser.type("again")
            browser.enter()
            wait_until("the pattern cycle again", lambda: in_cycle(browser), 30)
            browser.escape()
            wait_until("the end again", lambda: ended(browser, 0), 10)
            check_quiet(browser)
        finally:
            if server:
                server.stop()
    main_of(body)


def escape_comma(page, headless):
    def body(work, browser):
        browser.open(page_url(page, "file", None))
        wait_until("the intro's text", lambda: intro_text(browser), 20)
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
        wait_until("the pattern cycle", lambda: in_cycle(browser), 10)
        browser.escape()
        wait_until("the end", lambda: ended(browser, 0), 10)
        expected = native_text_screen(headless, r"ab\x1bx,y\rz\r\x1b")
        check(element(browser, "text-screen").split("\n")[:25] == expected, "the farewell is not the native one")
        # The browser's reload runs the program afresh.
        browser.call("Page.reload")
        wait_until("the intro after a reload", lambda: evaluate_while_loading(browser, "document.readyState") ==
                   "complete" and not element(browser, "status") and intro_bars(browser), 10)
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
            wait_until("the intro's text", lambda: intro_text(browser), 20)
            browser.type("ab")
            browser.evaluate("window.tavikLeft = true")
            browser.open(server.url("other.html"))
            check(browser.evaluate("document.title") == "other", "the other page did not open")
            browser.evaluate("history.back()")
            wait_until("the page again", lambda: evaluate_while_loading(
                browser, "document.readyState == 'complete' && document.title == 'tavik'"), 10)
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
            wait_until("the intro", lambda: not element(browser, "status") and intro_text(browser), 20)
            browser.type("q")
            browser.enter()
            wait_until("the pattern cycle", lambda: in_cycle(browser), 10)
            check_quiet(browser)
        finally:
            server.stop()
    main_of(body)


def break_in_line(page):
    def body(work, browser):
        browser.open(page_url(page, "file", None))
        wait_until("the intro's text", lambda: intro_text(browser), 20)
        browser.type("ab")
        browser.key("c", "KeyC", virtual=ord("C"), modifiers=2)  # Ctrl+C
        # As on a console: the report on the screen and the output, then a key is waited for.
        wait_until("the report", lambda: "*Break*" in element(browser, "output") and
                   "Hit any key to return to system" in element(browser, "output"), 10)
        time.sleep(0.5)
        check(not element(browser, "status"), "the program ended before the key")
        browser.type("k")
        wait_until("the end", lambda: ended(browser, 0), 10)
        check("*Break*" in element(browser, "text-screen"), "the end's text screen has no report")
        check_quiet(browser)
    main_of(body)


def resize(page):
    def body(work, browser):
        browser.open(page_url(page, "file", None))
        wait_until("the intro's red bars", lambda: intro_bars(browser), 10)
        for width, height in [(1200, 600), (600, 900), (1024, 768)]:
            browser.resize(width, height)
            wait_until(f"the canvas at {width}x{height}", lambda: browser.evaluate(
                "[picture.width, picture.height]") == [width, height], 5)
            wait_until(f"the bars at {width}x{height}", lambda: intro_bars(browser), 5)
            # Black around the 4:3 area, on the side the viewport is longer.
            area_w, area_h = min(width, height * 4 // 3), min(height, width * 3 // 4)
            if width > area_w:
                outside = [((width - area_w) // 2 - 3, height // 2)]
            else:
                outside = [(width // 2, (height - area_h) // 2 - 3)]
            for x, y in outside:
                rgb = browser.evaluate(f"Array.from(picture.getContext('2d').getImageData({x}, {y}, 1, 1).data)")
                check(rgb[:3] == [0, 0, 0], f"not black outside the 4:3 area at {x},{y} of {width}x{height}: {rgb}")
        browser.type("q")
        browser.enter()
        wait_until("the pattern cycle", lambda: in_cycle(browser), 10)
        browser.resize(900, 500)
        wait_until("the cycle at 900x500", lambda: browser.evaluate("[picture.width, picture.height]") == [900, 500]
                   and in_cycle(browser), 5)
    main_of(body)


def saver(page):
    def body(work, browser):
        browser.open(page_url(page, "file", None, "?saver"))
        wait_until("the pattern cycle", lambda: in_cycle(browser), 10)
        browser.type("x")
        browser.enter()
        browser.escape()
        time.sleep(2)
        check(not element(browser, "status"), f"keys ended the screen saver: {element(browser, 'status')!r}")
        check(in_cycle(browser), "the cycle is gone after keys")
        check(not element(browser, "text-screen").strip(), "the screen saver showed a text screen")
    main_of(body)


def bad_query(page):
    def body(work, browser):
        browser.open(page_url(page, "file", None, "?speed=fast"))
        wait_until("the end", lambda: ended(browser, 2), 10)
        check("--speed takes a number from 0.25 to 16, or max, not 'fast'" in element(browser, "output"),
              f"no clear error: {element(browser, 'output')!r}")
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
            seen = wait_until(f"the cycle's colours in {zone}", lambda: len(colours(browser)) >= 5 and colours(browser), 10)
            check(seen <= expected, f"{zone}: colours {sorted(seen - expected)} are not of the palette seeded "
                                    f"at local {seconds_of_day(FIXED_INSTANT, zone):.2f} s")
    main_of(body)


def main():
    page, headless, scenario = sys.argv[1:4]
    via = sys.argv[4] if len(sys.argv) > 4 else "file"
    if not os.path.exists(page):
        print(f"SKIP: {page} is not built (script/web builds it)")
        sys.exit(77)
    runs = {"show": lambda: show(page, headless, via), "escape-comma": lambda: escape_comma(page, headless),
            "resize": lambda: resize(page), "break": lambda: break_in_line(page), "saver": lambda: saver(page), "bad-query": lambda: bad_query(page),
            "no-webassembly": lambda: no_webassembly(page), "back": lambda: back_and_forth(page), "local-time": lambda: local_time(page, headless)}
    runs[scenario]()


if __name__ == "__main__":
    main()
