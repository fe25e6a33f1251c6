"""The screen-saver daemon's description of the hack, data/tavik.xml, as its settings dialog
reads it: well formed, every command line its speed control can give accepted by the program,
and the default (the old adapter's pace) near the middle of the control's travel, not at an end.

saver_settings_test.py TAVIK XML
"""
import subprocess
import sys
import xml.etree.ElementTree as ET


def main(tavik, path):
    root = ET.parse(path).getroot()
    base = root.find("command").get("arg").split()
    failures = []
    # Each setting: (the arguments added at each position of its control, the default's position).
    controls = []
    for number in root.iter("number"):
        low, high, default = (float(number.get(k)) for k in ("low", "high", "default"))
        arg = number.get("arg")
        controls.append((number.get("id"), [arg.replace("%", f"{v:g}").split() for v in (low, default, high)],
                         (default - low) / (high - low)))
    for select in root.iter("select"):
        options = [(o.get("arg-set") or "").split() for o in select.iter("option")]
        defaults = [i for i, o in enumerate(options) if not o]
        if len(defaults) != 1:
            failures.append(f"select {select.get('id')}: {len(defaults)} options without arg-set, not one")
            continue
        controls.append((select.get("id"), options, defaults[0] / (len(options) - 1)))
    if not any(name == "speed" for name, _, _ in controls):
        failures.append("no speed control")
    for name, lines, where in controls:
        print(f"{name}: the default at {100 * where:.0f} % of the travel; command lines {lines}")
        if not 0.25 <= where <= 0.75:
            failures.append(f"{name}: the default at {100 * where:.0f} % of the travel")
        for added in lines:
            # --version after the settings: exit 0 only when the program takes them.
            run = subprocess.run([tavik, *base, *added, "--version"], capture_output=True, text=True, timeout=10)
            if run.returncode != 0:
                failures.append(f"{name}: {base + added} refused: {run.stderr.strip()}")
    for failure in failures:
        print(f"FAIL: {failure}")
    if failures:
        return 1
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:3]))
