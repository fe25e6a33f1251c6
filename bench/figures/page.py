#!/usr/bin/env python3
"""The page's figures in Chromium's headless shell: the file's size, the first picture, the CPU of
all the page's processes waiting for the line, in the cycle and after the end, the cycle's
pictures a second, CPU and memory at 1920x1080 with one and two device pixels a pixel (in rounds,
beside the least a canvas so drawn costs the same browser at the same time), and paced passes of
?saver.

Usage: page.py PAGE [BEFORE]   (BEFORE: another build of the page, its cycle measured beside)
"""
import gzip
import os
import statistics
import sys
import time

from measure import TESTS, cpu_share, report, resident_kb

sys.path.insert(0, os.path.join(TESTS, "web"))
from browser import main_of, wait_until  # noqa: E402
from page_test import ended, evaluate_while_loading, in_cycle, intro_text, page_url, pass_starts  # noqa: E402

PASS_MODEL_SECONDS = 17.64

# The page's clock when red shows in the canvas's top rows, else false.
FIRST_RED = """(function () {
  var c = document.getElementById("picture");
  if (!c || !c.width) return false;
  var d = c.getContext("2d").getImageData(0, 0, c.width, 8).data;
  for (var i = 0; i < d.length; i += 4) if (d[i] > 100 && d[i + 1] < 60) return performance.now();
  return false;
})()"""


# Counts the pictures the page draws on its canvas: the puts of one turn of the page are one.
# tavikWatch() then counts the display's frames that show a new one (a loop of animation frames,
# which costs a turn a frame: not while the CPU is measured).
PICTURES = """(function () {
  window.tavikPictures = 0;
  window.tavikShown = 0;
  var put = CanvasRenderingContext2D.prototype.putImageData, counted = false;
  CanvasRenderingContext2D.prototype.putImageData = function () {
    if (this.canvas.id === "picture" && !counted) {
      counted = true;
      window.tavikPictures++;
      queueMicrotask(function () { counted = false; });
    }
    return put.apply(this, arguments);
  };
  window.tavikWatch = function () {
    var seen = window.tavikPictures;
    requestAnimationFrame(function frame() {
      if (window.tavikPictures !== seen) window.tavikShown++;
      seen = window.tavikPictures;
      requestAnimationFrame(frame);
    });
  };
})();"""

ROUNDS = 3
CYCLE_SECONDS = 10
SHOWN_SECONDS = 3

# The least a page of this kind costs the browser: a 640x480 canvas scaled as the page's, given a
# new whole picture at every animation frame by a few lines of script.
FLOOR = """<!doctype html>
<meta charset="utf-8"><title>floor</title>
<style>
  html, body { margin: 0; height: 100%; background: #000; overflow: hidden; }
  #screen { position: fixed; left: 50%; top: 50%; transform: translate(-50%, -50%);
            width: min(100vw, calc(100vh * 4 / 3)); height: min(100vh, 75vw); }
  canvas { position: absolute; width: 100%; height: 100%; image-rendering: pixelated; }
</style>
<div id="screen"><canvas id="picture" width="640" height="480"></canvas></div>
<script>
  var context = document.getElementById("picture").getContext("2d");
  var picture = new ImageData(640, 480), pixels = new Uint32Array(picture.data.buffer), n = 0;
  requestAnimationFrame(function frame() {
    ++n;
    for (var i = 0; i < pixels.length; ++i) pixels[i] = 0xFF000000 | ((i + n) & 0xFF) << 8;
    context.putImageData(picture, 0, 0);
    requestAnimationFrame(frame);
  });
</script>
"""


def cycle_round(browser, page, ratio, ours):
    """The cycle in a 1920x1080 viewport of `ratio` device pixels a pixel: the CPU of the
    browser's processes and the pictures put over CYCLE_SECONDS, their memory, then the pictures
    shown. `ours`: this build's page, whose cycle is waited for (another's canvas may not be
    readable by this one's probes)."""
    browser.call("Emulation.setDeviceMetricsOverride", width=1920, height=1080, deviceScaleFactor=ratio,
                 mobile=False)
    browser.open(page_url(page, "file", None, "?saver"))
    if ours:
        wait_until("the pattern cycle", lambda: in_cycle(browser), 60)
    else:
        wait_until("the pictures", lambda: browser.evaluate("tavikPictures") > 10, 60)
    time.sleep(1)
    pictures, at = browser.evaluate("tavikPictures"), time.monotonic()
    cpu = cpu_share(browser.process.pid, CYCLE_SECONDS, tree=True)
    put = (browser.evaluate("tavikPictures") - pictures) / (time.monotonic() - at)
    memory = resident_kb(browser.process.pid) / 1024
    browser.evaluate("tavikWatch()")
    time.sleep(0.2)
    shown, at = browser.evaluate("tavikShown"), time.monotonic()
    time.sleep(SHOWN_SECONDS)
    shown = (browser.evaluate("tavikShown") - shown) / (time.monotonic() - at)
    return {"cpu": cpu * 100, "put": put, "shown": shown, "memory": memory, "load": os.getloadavg()[0]}


def cycle_figures(browser, pages):
    """Each of `pages` (name, file, ours) in turn, ROUNDS times, at device pixel ratios 1 and 2:
    the medians, the CPU's range and the load average beside them."""
    for ratio in (1, 2):
        rounds = {name: [] for name, _, _ in pages}
        for _ in range(ROUNDS):
            for name, page, ours in pages:
                rounds[name].append(cycle_round(browser, page, ratio, ours))
        for name, page, _ in pages:
            got = rounds[name]

            def median(key):
                return statistics.median(r[key] for r in got)

            cpus = [r["cpu"] for r in got]
            loads = [r["load"] for r in got]
            note = f"{name}1920x1080, device pixel ratio {ratio}, median of {ROUNDS}"
            report("pictures in the cycle", f"{median('put'):.0f}", "a second",
                   note + f", put; shown in the display's frames: {median('shown'):.0f} a second")
            report("CPU in the cycle", f"{median('cpu'):.1f}", "% of a core",
                   note + f", all the browser's processes; rounds {min(cpus):.1f}-{max(cpus):.1f}, "
                   f"load average {min(loads):.1f}-{max(loads):.1f}")
            report("memory in the cycle", f"{median('memory'):.0f}", "MB", note + ", all the browser's processes")


def figures(page, before=None):
    def body(work, browser):
        with open(page, "rb") as f:
            data = f.read()
        report("the page", f"{len(data) / 1024:.0f}", "KB", f"{len(gzip.compress(data, 9)) / 1024:.0f} KB gzipped")

        # The first picture: the bars' first red rows, polled from the moment the page is asked for.
        browser.call("Page.navigate", url=page_url(page, "file", None))
        first = wait_until("the first red", lambda: evaluate_while_loading(browser, FIRST_RED), 60)
        report("first picture (the bars' first red)", f"{first:.0f}", "ms", "after the page was opened")
        wait_until("the intro's text", lambda: intro_text(browser), 60)
        time.sleep(0.5)
        report("CPU waiting for the line", f"{cpu_share(browser.process.pid, 3, tree=True) * 100:.1f}", "% of a core",
               "all the page's processes")
        browser.type("q")
        browser.enter()
        wait_until("the pattern cycle", lambda: in_cycle(browser), 60)
        report("CPU in the cycle", f"{cpu_share(browser.process.pid, 8, tree=True) * 100:.1f}", "% of a core", "all the page's processes")
        browser.type("x")
        wait_until("the end", lambda: ended(browser, 0), 60)
        time.sleep(0.5)
        report("CPU after the end (the name blinking)", f"{cpu_share(browser.process.pid, 3, tree=True) * 100:.1f}", "% of a core")

        browser.call("Page.addScriptToEvaluateOnNewDocument", source=PICTURES)
        floor = os.path.join(work, "floor.html")
        with open(floor, "w") as f:
            f.write(FLOOR)
        cycle_figures(browser, [("", page, True)] + ([("before (TAVIK_BENCH_PAGE_BEFORE), ", before, False)] if before else [])
                      + [("the floor (a canvas given a whole picture every frame), ", floor, False)])
        browser.call("Emulation.clearDeviceMetricsOverride")

        browser.open(page_url(page, "file", None, "?saver"))
        starts = pass_starts(browser, 3, 3 * PASS_MODEL_SECONDS + 60)
        for a, b in zip(starts, starts[1:]):
            report("a paced pass in the page", f"{b - a:.2f}", "s",
                   f"the model: {PASS_MODEL_SECONDS} s, {(b - a) / PASS_MODEL_SECONDS * 100 - 100:+.1f} %")
    main_of(body)


if __name__ == "__main__":
    figures(*sys.argv[1:3])
