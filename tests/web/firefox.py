"""Firefox ESR driven through WebDriver BiDi, which it has built in: the same calls as browser.py's
Browser where BiDi has them (no touch, no CPU throttling, no accessibility tree).

Each Firefox is a process of this test's own, in a session of its own and with a profile folder
of its own (with `prefs` written to its user.js); its other processes are its descendants.
"""
import json
import os
import re
import tempfile

from driver import Driver, check, run, wait_until

BINARY = "/usr/lib/firefox-esr/firefox-esr"

# WebDriver's key codes for the keys that are not characters.
KEYS = {"Enter": "\ue007", "Escape": "\ue00c", "Tab": "\ue004", "ArrowLeft": "\ue012", "F5": "\ue035",
        "F6": "\ue036", "F12": "\ue03c", "Control": "\ue009", "Alt": "\ue00a", "Shift": "\ue008"}


class Firefox(Driver):
    ANSWER_SECONDS = 60
    STOP_SECONDS = 20

    def __init__(self, work, prefs=None):
        self.profile = tempfile.mkdtemp(prefix="firefox-", dir=work)
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for name, value in {"browser.shell.checkDefaultBrowser": False, "datareporting.policy.dataSubmissionEnabled": False,
                                "browser.startup.homepage_override.mstone": "ignore", **(prefs or {})}.items():
                f.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
        env = dict(os.environ, MOZ_HEADLESS="1", HOME=self.profile)
        super().__init__([BINARY, "--headless", "--no-remote", "--profile", self.profile,
                          "--remote-debugging-port", "0", "about:blank"], os.path.join(work, "firefox.log"), env)

    def open_session(self):
        url = wait_until("the BiDi port", self._listening, 60)
        self.connect(url + "/session")
        self.call("session.new", capabilities={})
        self.context = self.call("browsingContext.getTree")["contexts"][0]["context"]
        self.call("session.subscribe", events=["log.entryAdded"])

    def _listening(self):
        self.log.flush()
        with open(self.log.name) as f:
            found = re.search(r"WebDriver BiDi listening on (ws://[\d.]+:\d+)", f.read())
        return found and found.group(1)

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
    run(body, BINARY, "firefox-esr", "tavik-firefox-", lambda work: Firefox(work, prefs))
