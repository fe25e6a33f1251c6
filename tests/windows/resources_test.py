"""What the Windows programs say about themselves, read back from their files with icoutils'
wrestool: the icon at 16, 32, 48 and 256 pixels, the version information of the project's
version, and (tavik.exe and tavik.scr) a manifest with per-monitor DPI awareness v2 and the
common controls 6; the screen saver's name in its first string.

usage: resources_test.py VERSION FILE...
"""
import re
import shutil
import struct
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

from wine import TestFailure, check

ICON_SIZES = {16, 32, 48, 256}
ASM1, ASM3 = "{urn:schemas-microsoft-com:asm.v1}", "{urn:schemas-microsoft-com:asm.v3}"
DPI_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"


def resource(path, kind):
    # Icon groups come out as .ico files; the others as they are stored.
    raw = [] if kind == 14 else ["--raw"]
    result = subprocess.run(["wrestool", "-x", *raw, "-t", str(kind), path], capture_output=True, timeout=60)
    check(result.returncode == 0, f"{path}: wrestool -t {kind}: {result.stderr.decode(errors='replace')}")
    return result.stdout


def icon_sizes(path):
    data = resource(path, 14)  # the icon group, put together as an .ico file
    check(len(data) >= 6, f"{path}: no icon")
    count = struct.unpack_from("<H", data, 4)[0]
    sizes = set()
    for i in range(count):
        width, height = struct.unpack_from("<BB", data, 6 + 16 * i)
        sizes.add((width or 256, height or 256))
    return sizes


def version(path):
    """The fixed file version and the string table's FileVersion and ProductVersion."""
    data = resource(path, 16)
    fixed = data.find(struct.pack("<I", 0xFEEF04BD))
    check(fixed >= 0, f"{path}: no fixed version information")
    ms, ls = struct.unpack_from("<II", data, fixed + 8)
    numbers = f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"
    text = data.decode("utf-16-le", errors="replace")
    strings = {name: value for name, value in re.findall(r"(FileVersion|ProductVersion|ProductName)\x00+([^\x00]*)", text)}
    return numbers, strings


def manifest(path):
    root = ElementTree.fromstring(resource(path, 24))
    awareness = [e.text for e in root.iter(DPI_2016 + "dpiAwareness")]
    controls = [e.get("version") for e in root.iter(ASM1 + "assemblyIdentity")
                if e.get("name") == "Microsoft.Windows.Common-Controls"]
    return awareness, controls


def check_icon_and_version(path, expected):
    sizes = icon_sizes(path)
    check(ICON_SIZES <= {w for w, h in sizes if w == h}, f"{path}: icon sizes {sorted(sizes)}")
    numbers, strings = version(path)
    check(numbers == expected + ".0", f"{path}: file version {numbers}, not {expected}.0")
    for name in ("FileVersion", "ProductVersion"):
        check(strings.get(name) == expected, f"{path}: {name} {strings.get(name)!r}, not {expected!r}")
    check(strings.get("ProductName") == "tavik", f"{path}: ProductName {strings.get('ProductName')!r}")


def main():
    expected, paths = sys.argv[1], sys.argv[2:]
    if not shutil.which("wrestool"):
        print("SKIP: wrestool (icoutils) is not installed")
        sys.exit(77)
    try:
        for path in paths:
            check_icon_and_version(path, expected)
            if path.endswith((".exe", ".scr")) and "setup" not in path:
                awareness, controls = manifest(path)
                check(awareness and awareness[0].split(",")[0].strip() == "PerMonitorV2",
                      f"{path}: DPI awareness {awareness}")
                check(controls == ["6.0.0.0"], f"{path}: common controls {controls}")
            if path.endswith(".scr"):
                strings = resource(path, 6).decode("utf-16-le", errors="replace")
                check("tavik" in strings, f"{path}: no name for the Screen Saver Settings dialog")
            print(f"{path}: icon at 16, 32, 48 and 256 pixels, version {expected}")
    except TestFailure as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
    print("PASS")


if __name__ == "__main__":
    main()
