#!/usr/bin/env python3
"""The page's figures in Chromium's headless shell: the file's size, the first picture, the CPU of
all the page's processes waiting for the line, in the cycle and after the end, the cycle's
pictures a second, CPU and memory at 1920x1080 with one and two device pixels a pixel, and paced
passes of ?saver.

Usage: page.py PAGE [BEFORE]   (BEFORE: another build of the page, its cycle measured beside)
"""
import gzip
import os
import sys
import time

from measure import TESTS, report

sys.path.insert(0, os.path.join(TESTS, "web"))
from browser import _descendants as descendants, main_of, wait_until  # noqa: E402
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


def cpu_share(browser, seconds):
    before, at = browser.cpu_seconds(), time.monotonic()
    time.sleep(seconds)
    return (browser.cpu_seconds() - before) / (time.monotonic() - at)


# Counts the pictures the page draws on its canvas: the puts of one turn of the page are one.
PICTURES = """(function () {
  window.tavikPictures = 0;
  var put = CanvasRenderingContext2D.prototype.putImageData, counted = false;
  CanvasRenderingContext2D.prototype.putImageData = function () {
    if (this.canvas.id === "picture" && !counted) {
      counted = true;
      window.tavikPictures++;
      queueMicrotask(function () { counted = false; });
    }
    return put.apply(this, arguments);
  };
})();"""


def resident_kb(browser):
    """The resident memory of the browser and all its processes."""
    total = 0
    for pid in [browser.process.pid] + descendants(browser.process.pid):
        try:
            with open(f"/proc/{pid}/status") as f:
                total += next(int(line.split()[1]) for line in f if line.startswith("VmRSS:"))
        except (FileNotFoundError, StopIteration):
            pass
    return total


def cycle_at(browser, page, ratio, which=""):
    """The cycle in a 1920x1080 viewport of `ratio` device pixels a pixel: pictures a second and
    the CPU of the page's processes over 10 s, and their memory. `which`: another page's, named
    so (whose canvas this one's tests may not read)."""
    browser.call("Emulation.setDeviceMetricsOverride", width=1920, height=1080, deviceScaleFactor=ratio,
                 mobile=False)
    browser.open(page_url(page, "file", None, "?saver"))
    if which:
        wait_until("the pictures", lambda: browser.evaluate("tavikPictures") > 10, 60)
    else:
        wait_until("the pattern cycle", lambda: in_cycle(browser), 60)
    time.sleep(1)
    pictures, at = browser.evaluate("tavikPictures"), time.monotonic()
    cpu = cpu_share(browser, 10)
    rate = (browser.evaluate("tavikPictures") - pictures) / (time.monotonic() - at)
    note = f"{which}1920x1080, device pixel ratio {ratio}"
    report("pictures in the cycle", f"{rate:.0f}", "a second", note)
    report("CPU in the cycle", f"{cpu * 100:.1f}", "% of a core", note + ", all the page's processes, " +
           f"load average {os.getloadavg()[0]:.1f}")
    report("memory in the cycle", f"{resident_kb(browser) / 1024:.0f}", "MB", note + ", all the page's processes")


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
        report("CPU waiting for the line", f"{cpu_share(browser, 3) * 100:.1f}", "% of a core",
               "all the page's processes")
        browser.type("q")
        browser.enter()
        wait_until("the pattern cycle", lambda: in_cycle(browser), 60)
        report("CPU in the cycle", f"{cpu_share(browser, 8) * 100:.1f}", "% of a core", "all the page's processes")
        browser.type("x")
        wait_until("the end", lambda: ended(browser, 0), 60)
        time.sleep(0.5)
        report("CPU after the end (the name blinking)", f"{cpu_share(browser, 3) * 100:.1f}", "% of a core")

        browser.call("Page.addScriptToEvaluateOnNewDocument", source=PICTURES)
        for ratio in (1, 2):
            cycle_at(browser, page, ratio)
            if before:
                cycle_at(browser, before, ratio, "before (TAVIK_BENCH_PAGE_BEFORE), ")
        browser.call("Emulation.clearDeviceMetricsOverride")

        browser.open(page_url(page, "file", None, "?saver"))
        starts = pass_starts(browser, 3, 3 * PASS_MODEL_SECONDS + 60)
        for a, b in zip(starts, starts[1:]):
            report("a paced pass in the page", f"{b - a:.2f}", "s",
                   f"the model: {PASS_MODEL_SECONDS} s, {(b - a) / PASS_MODEL_SECONDS * 100 - 100:+.1f} %")
    main_of(body)


if __name__ == "__main__":
    figures(*sys.argv[1:3])
