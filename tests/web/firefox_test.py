#!/usr/bin/env python3
"""The page in Firefox ESR through WebDriver BiDi: what BiDi can drive (no touch, no CPU throttle,
no accessibility tree, no dead key).

    firefox_test.py PAGE TAVIK_HEADLESS SCENARIO

show: the whole show from file://, the farewell's lines as the native runner has them, a clean
console. shared-links: others' parameters left alone, the page's in any case, a bad value named.
browsers-keys: the browser's keys keep their default; a plain key and a Cyrillic letter each end
the cycle. strict-policy: the header script/web prints (the show, a clean console) and
default-src 'self' (the page's words). intro-length: the intro in its written real time, six
loads. reduced-motion: with the system's reduced motion, ?speed=16 at speed 1 and saying why.
"""
import os
import sys

import firefox
from browser import check, wait_until
from page_test import (BROWSERS_KEYS, INTRO_CLOCK, INTRO_SECONDS, PolicyServer, element, ended, in_cycle,
                       intro_bars, intro_text, native_text_screen, notes, page_url, pass_started)


def check_quiet(browser):
    # (The test's own pixel probes are read back often, which the browser may remark on.)
    said = [e for e in browser.console() if "willReadFrequently" not in e.get("text", "")]
    check(not said, f"the console: {said[:3]}")


def whole_show(browser, url, headless=None):
    browser.open(url)
    wait_until("the intro's text", lambda: intro_text(browser), 30)
    browser.type("hello")
    browser.enter()
    wait_until("the pattern cycle", lambda: in_cycle(browser), 15)
    browser.type("x")
    wait_until("the end", lambda: ended(browser, 0), 15)
    if headless:
        lines = element(browser, "text-screen").split("\n")[:25]
        check(lines == native_text_screen(headless, r"hello\rx"), f"the text screen is not the native one: {lines}")


def show(page, headless):
    firefox.main_of(lambda work, browser: (whole_show(browser, page_url(page, "file", None), headless),
                                           check_quiet(browser)))


def shared_links(page):
    def body(work, browser):
        for query, note in [("?fbclid=IwAR0abc", None), ("?utm_source=news&SPEED=2", None),
                            ("?speed=fast", "?speed='fast' is not a speed the page knows")]:
            browser.open(page_url(page, "file", None, query))
            wait_until(f"the intro's red bars with {query}", lambda: intro_bars(browser), 15)
            check(not element(browser, "status"), f"{query}: the page ended: {element(browser, 'status')!r}")
            said = notes(browser)
            check(said == [] if note is None else len(said) == 1 and note in said[0], f"{query}: notes {said}")
        check_quiet(browser)
    firefox.main_of(body)


def browsers_keys(page):
    def body(work, browser):
        browser.open(page_url(page, "file", None))
        wait_until("the intro's red bars", lambda: intro_bars(browser), 15)
        browser.evaluate("window.tavikKeys = []; window.addEventListener('keydown', function (e) {"
                         " tavikKeys.push([e.key, e.defaultPrevented]); })")
        keys = [k for k in BROWSERS_KEYS if k[0] != "F5" and k[1] != "KeyR"]  # a reload would end the run
        for key, code, virtual, modifiers in keys:
            browser.key(key, code, modifiers=modifiers)
        seen = browser.evaluate("tavikKeys")
        shown = [k for k, _ in seen if k not in ("Control", "Alt")]
        check(len(shown) == len(keys), f"not every key reached the page: {seen}")
        prevented = [k for k, was in seen if was and k not in ("Control", "Alt")]
        check(not prevented, f"the page took the browser's keys {prevented}")
        for name, key in [("a plain key", "x"), ("a Cyrillic letter", "ф")]:
            browser.open(page_url(page, "file", None))
            wait_until("the intro's text", lambda: intro_text(browser), 30)
            browser.type("q")
            browser.enter()
            wait_until("the pattern cycle", lambda: in_cycle(browser), 15)
            browser.key(key)
            wait_until(f"the end by {name}", lambda: ended(browser, 0), 15)
    firefox.main_of(body)


def strict_policy(page, policy_file):
    def body(work, browser):
        if not os.path.exists(policy_file):
            print(f"SKIP: no {policy_file} (script/web writes it)")
            sys.exit(77)
        with open(policy_file) as f:
            policy = f.read().strip().split(": ", 1)[1]
        folder = os.path.dirname(os.path.abspath(page))
        server = PolicyServer(folder, policy)
        try:
            whole_show(browser, server.url(os.path.basename(page)))
            check_quiet(browser)
        finally:
            server.stop()
        server = PolicyServer(folder, "default-src 'self'")
        try:
            browser.open(server.url(os.path.basename(page)))
            said = element(browser, "status")
            check("This page runs a program compiled to WebAssembly" in said, f"no words on the page: {said!r}")
        finally:
            server.stop()
    firefox.main_of(body)


def intro_length(page):
    def body(work, browser):
        browser.add_script(INTRO_CLOCK)
        lengths = []
        for _ in range(6):
            browser.open(page_url(page, "file", None))
            wait_until("the intro's fade", lambda: (browser.evaluate("window.tavikIntro.level") or 0) >= 175, 30)
            wait_until("the line", lambda: browser.evaluate("performance.now()") -
                       browser.evaluate("window.tavikIntro.text") > 500, 5)
            intro = browser.evaluate("window.tavikIntro")
            lengths.append((intro["text"] - intro["red"]) / 1000)
        print("the intro: " + ", ".join(f"{s:.2f}" for s in lengths) + f" s (written {INTRO_SECONDS:.2f} s)")
        for i, seconds in enumerate(lengths):
            check(abs(seconds / INTRO_SECONDS - 1) <= 0.05,
                  f"load {i + 1}: the intro took {seconds:.2f} s, not {INTRO_SECONDS:.2f} s within 5 %")
    firefox.main_of(body)


def reduced_motion(page):
    def body(work, browser):
        browser.open(page_url(page, "file", None, "?saver&speed=16"))
        said = wait_until("a note", lambda: notes(browser), 15)
        check(len(said) == 1 and "reduced motion" in said[0] and "speed 1" in said[0], f"no word why: {said}")
        wait_until("the cycle", lambda: in_cycle(browser), 15)
        check(not pass_started(browser, 6), "with reduced motion a pass took less than 6 s")
    firefox.main_of(body, prefs={"ui.prefersReducedMotion": 1})


def main():
    page, headless, scenario = sys.argv[1:4]
    if not os.path.exists(page):
        print(f"SKIP: {page} is not built (script/web builds it)")
        sys.exit(77)
    runs = {"show": lambda: show(page, headless), "shared-links": lambda: shared_links(page),
            "browsers-keys": lambda: browsers_keys(page),
            "strict-policy": lambda: strict_policy(page, os.path.join(os.path.dirname(page), "tavik.csp")),
            "intro-length": lambda: intro_length(page), "reduced-motion": lambda: reduced_motion(page)}
    runs[scenario]()


if __name__ == "__main__":
    main()
