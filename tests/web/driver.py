"""What the two browser drivers share (browser.py's Chromium over the DevTools protocol,
firefox.py's Firefox over WebDriver BiDi): a browser process of the test's own, in a session of
its own so that ending it ends every process it started, and a websocket of JSON calls, each
answered by its id, with the events that come meanwhile kept.

Both protocols answer {"id": N, "result": ...} or an "error" (BiDi adds a "message"), and send
events as {"method": ..., "params": ...} without an id.
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
# The waits and failures are the end-to-end harness's.
sys.path.append(os.path.join(HERE, "..", "e2e"))

from harness import TestFailure, check, wait_until  # noqa: E402,F401

try:
    import websocket
except ImportError:  # an interpreter of its own (pyenv) beside Debian's python3-websocket
    sys.path.append("/usr/lib/python3/dist-packages")
    import websocket


class Driver:
    """A browser started by `command`, its output in the file `log` (kept open for reading back);
    a subclass's open_session() connects (connect()) and sets the session up, and a browser whose
    session could not be opened is ended at once."""
    # How long a call's answer may take, and the browser's end after SIGTERM.
    ANSWER_SECONDS = 30
    STOP_SECONDS = 10

    def __init__(self, command, log, env=None):
        self.socket = None
        self.events = []
        self.next_id = 0
        self.log = open(log, "w+")
        self.process = subprocess.Popen(command, stdout=self.log, stderr=self.log, env=env, start_new_session=True)
        try:
            self.open_session()
        except BaseException:
            self.stop()
            raise

    def open_session(self):
        raise NotImplementedError

    def connect(self, url):
        self.socket = websocket.create_connection(url, timeout=self.ANSWER_SECONDS, suppress_origin=True)

    def _keep(self, message):
        if "method" in message and "id" not in message:
            self.events.append(message)

    def call(self, method, **params):
        self.next_id += 1
        mine = self.next_id
        self.socket.send(json.dumps({"id": mine, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == mine:
                said = f": {message['message']}" if "message" in message else ""
                check("error" not in message, f"{method}: {message.get('error')}{said}")
                return message.get("result", {})
            self._keep(message)

    def drain(self):
        """The events that came while nothing was asked."""
        self.socket.settimeout(0.05)
        try:
            while True:
                self._keep(json.loads(self.socket.recv()))
        except websocket.WebSocketTimeoutException:
            pass
        finally:
            self.socket.settimeout(self.ANSWER_SECONDS)
        return self.events

    def stop(self):
        if self.socket:
            try:
                self.socket.close()
            except Exception:
                pass
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)  # its own session: this browser's processes only
            try:
                self.process.wait(self.STOP_SECONDS)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait(10)
        self.log.close()


def run(body, binary, package, prefix, start):
    """Runs `body(work, browser)` with the browser `start(work)` gives; PASS, FAIL, or SKIP
    without `binary` (of the Debian package `package`)."""
    if not os.path.exists(binary):
        print(f"SKIP: no {binary} (the package {package})")
        sys.exit(77)
    work = tempfile.mkdtemp(prefix=prefix)
    browser = None
    try:
        browser = start(work)
        body(work, browser)
    except TestFailure as failure:
        print(f"FAIL: {failure}\n(logs in {work})")
        sys.exit(1)
    finally:
        if browser:
            browser.stop()
    shutil.rmtree(work, ignore_errors=True)
    print("PASS")
