"""Chromium's headless shell driven through the DevTools protocol, and a static server on
127.0.0.1, for the page's end-to-end tests.

Each Browser is a process of this test's own (the binary itself, not Debian's wrapper script, so
that ending it ends the browser), with a profile folder of its own; its other processes are its
descendants. Every wait polls with a wall-clock deadline.
"""
import functools
import http.server
import json
import os
import tempfile
import threading
import urllib.request

from driver import Driver, TestFailure, check, run, wait_until  # noqa: F401 (the tests' too)

BINARY = "/usr/lib/chromium/chromium-headless-shell"


class Server:
    """The folder of the page over HTTP on 127.0.0.1, on a port of its own."""

    def __init__(self, folder):
        handler = functools.partial(_QuietHandler, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, name):
        return f"http://127.0.0.1:{self.port}/{name}"

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Browser(Driver):
    def __init__(self, work, width=1024, height=768):
        self.profile = tempfile.mkdtemp(prefix="profile-", dir=work)
        args = [BINARY, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", f"--user-data-dir={self.profile}",
                "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0",
                f"--window-size={width},{height}", "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # the sandbox refuses to run as root
        super().__init__(args, os.path.join(work, "browser.log"))

    def open_session(self):
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        port = wait_until("the DevTools port", lambda: _first_line(port_file), 20)
        targets = wait_until("a page target", lambda: _page_targets(port), 10)
        self.connect(targets[0]["webSocketDebuggerUrl"])
        self.call("Page.enable")
        self.call("Runtime.enable")
        self.call("Network.enable")

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        check("exceptionDetails" not in result, f"{expression}: {result.get('exceptionDetails')}")
        return result["result"].get("value")

    def open(self, url):
        self.events.clear()
        self.call("Page.navigate", url=url)

        def loaded():
            try:
                return self.evaluate("document.readyState") == "complete"
            except TestFailure:  # the old page's context gone, the new one's not there yet
                return False

        wait_until("the page's load", loaded, 60)

    def key(self, key, code, text="", virtual=0, modifiers=0):
        """One keystroke as the keyboard gives it: down (with its text, if it types one), up."""
        down = {"type": "keyDown" if text else "rawKeyDown", "key": key, "code": code, "modifiers": modifiers,
                "windowsVirtualKeyCode": virtual, "nativeVirtualKeyCode": virtual}
        if text:
            down["text"] = text
        self.call("Input.dispatchKeyEvent", **down)
        self.call("Input.dispatchKeyEvent", type="keyUp", key=key, code=code, modifiers=modifiers,
                  windowsVirtualKeyCode=virtual, nativeVirtualKeyCode=virtual)

    def type(self, text):
        for ch in text:
            code = {" ": "Space", ",": "Comma"}.get(ch, f"Key{ch.upper()}" if ch.isalpha() else f"Digit{ch}")
            self.key(ch, code, text=ch, virtual=ord(ch.upper()) if ch.isalnum() else 0)

    def enter(self):
        self.key("Enter", "Enter", text="\r", virtual=13)

    def escape(self):
        self.key("Escape", "Escape", virtual=27)

    def resize(self, width, height):
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1,
                  mobile=False)


def _first_line(path):
    try:
        with open(path) as f:
            line = f.readline().strip()
        return int(line) if line else None
    except (FileNotFoundError, ValueError):
        return None


def _page_targets(port):
    try:
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=5) as answer:
            return [t for t in json.load(answer) if t.get("type") == "page"]
    except OSError:
        return None


def main_of(body):
    """Runs `body(work, browser)` with a browser of its own; PASS, FAIL, or SKIP without one."""
    run(body, BINARY, "chromium-headless-shell", "tavik-page-", Browser)
