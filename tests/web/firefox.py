"""Firefox ESR driven through WebDriver BiDi, which it has built in: the same calls as browser.py's
Browser where BiDi has them (no touch, no CPU throttling, no accessibility tree).

Each Firefox is a process of this test's own, in a session of its own and with a profile folder
of its own (with `prefs` written to its user.js); its other processes are its descendants.
"""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from browser import TestFailure, check, wait_until

try:
    import websocket
except ImportError:  # an interpreter of its own (pyenv) beside Debian's python3-websocket
    sys.path.append("/usr/lib/python3/dist-packages")
    import websocket

BINARY = "/usr/lib/firefox-esr/firefox-esr"

# WebDriver's key codes for the keys that are not characters.
KEYS = {"Enter": "\ue007", "Escape": "\ue00c", "Tab": "\ue004", "ArrowLeft": "\ue012", "F5": "\ue035",
        "F6": "\ue036", "F12": "\ue03c", "Control": "\ue009", "Alt": "\ue00a", "Shift": "\ue008"}


class Firefox:
    def __init__(self, work, prefs=None):
        self.profile = tempfile.mkdtemp(prefix="firefox-", dir=work)
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for name, value in {"browser.shell.checkDefaultBrowser": False, "datareporting.policy.dataSubmissionEnabled": False,
                                "browser.startup.homepage_override.mstone": "ignore", **(prefs or {})}.items():
                f.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
        self.log = open(os.path.join(work, "firefox.log"), "w+")
        env = dict(os.environ, MOZ_HEADLESS="1", HOME=self.profile)
        self.process = subprocess.Popen([BINARY, "--headless", "--no-remote", "--profile", self.profile,
                                         "--remote-debugging-port", "0", "about:blank"],
                                        stdout=self.log, stderr=self.log, env=env, start_new_session=True)
        url = wait_until("the BiDi port", self._listening, 60)
        self.socket = websocket.create_connection(url + "/session", timeout=60, suppress_origin=True)
        self.next_id = 0
        self.events = []
        self.call("session.new", capabilities={})
        self.context = self.call("browsingContext.getTree")["contexts"][0]["context"]
        self.call("session.subscribe", events=["log.entryAdded"])

    def _listening(self):
        self.log.flush()
        with open(self.log.name) as f:
            found = re.search(r"WebDriver BiDi listening on (ws://[\d.]+:\d+)", f.read())
        return found and found.group(1)

    def call(self, method, **params):
        self.next_id += 1
        mine = self.next_id
        self.socket.send(json.dumps({"id": mine, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == mine:
                check(message.get("type") != "error", f"{method}: {message.get('error')}: {message.get('message')}")
                return message.get("result", {})
            if message.get("type") == "event":
                self.events.append(message)

    def evaluate(self, expression):
        result = self.call("script.evaluate", expression=expression, target={"context": self.context},
                           awaitPromise=True, resultOwnership="none",
                           serializationOptions={"maxObjectDepth": 4})
        check(result.get("type") == "success", f"{expression}: {result.get('exceptionDetails')}")
        return _value(result["result"])

    def open(self, url):
        self.call("browsingContext.navigate", context=self.context, url=url, wait="complete")

    def add_script(self, source):
        """Runs `source` in every document before its own scripts."""
        self.call("script.addPreloadScript", functionDeclaration=f"() => {{ {source} }}")

    def drain(self):
        self.socket.settimeout(0.05)
        try:
            while True:
                message = json.loads(self.socket.recv())
                if message.get("type") == "event":
                    self.events.append(message)
        except websocket.WebSocketTimeoutException:
            pass
        finally:
            self.socket.settimeout(60)
        return self.events

    def console(self):
        """What the page wrote to the console, and the browser's own reports on it."""
        return [e["params"] for e in self.drain() if e["method"] == "log.entryAdded"]

    def key(self, key, code=None, text="", virtual=0, modifiers=0):
        """One keystroke: `key` is the character or a KEYS name; modifiers as browser.py's (1 Alt,
        2 Ctrl, 8 Shift). BiDi gives the key's place from the character, so `code` is not used."""
        held = [KEYS[name] for bit, name in ((2, "Control"), (1, "Alt"), (8, "Shift")) if modifiers & bit]
        value = KEYS.get(key, key)
        actions = [{"type": "keyDown", "value": v} for v in held + [value]]
        actions += [{"type": "keyUp", "value": v} for v in reversed(held + [value])]
        self.call("input.performActions", context=self.context,
                  actions=[{"type": "key", "id": "keyboard", "actions": actions}])

    def type(self, text):
        for ch in text:
            self.key(ch)

    def enter(self):
        self.key("Enter")

    def escape(self):
        self.key("Escape")

    def stop(self):
        try:
            self.socket.close()
        except Exception:
            pass
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)  # its own session: this browser's processes only
            try:
                self.process.wait(20)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait(10)
        self.log.close()


def _value(remote):
    """A BiDi remote value as python's."""
    kind = remote.get("type")
    if kind in ("undefined", "null"):
        return None
    if kind == "array":
        return [_value(v) for v in remote.get("value", [])]
    if kind == "object":
        return {k if isinstance(k, str) else _value(k): _value(v) for k, v in remote.get("value", [])}
    return remote.get("value")


def main_of(body, prefs=None):
    """Runs `body(work, firefox)` with a Firefox of its own; PASS, FAIL, or SKIP without one."""
    if not os.path.exists(BINARY):
        print(f"SKIP: no {BINARY} (the package firefox-esr)")
        sys.exit(77)
    work = tempfile.mkdtemp(prefix="tavik-firefox-")
    firefox = None
    try:
        firefox = Firefox(work, prefs)
        body(work, firefox)
    except TestFailure as failure:
        print(f"FAIL: {failure}\n(logs in {work})")
        sys.exit(1)
    finally:
        if firefox:
            firefox.stop()
    shutil.rmtree(work, ignore_errors=True)
    print("PASS")
