#!/usr/bin/env python3
"""The Content-Security-Policy header for the built page: its inline scripts and style allowed by
their hashes and nothing else, WebAssembly allowed to compile, the inline icon as an image.

    content_policy.py PAGE
"""
import base64
import hashlib
import re
import sys


def hashes(html, tag):
    bodies = re.findall(rf"<{tag}>(.*?)</{tag}>", html, re.S)
    return " ".join("'sha256-" + base64.b64encode(hashlib.sha256(b.encode()).digest()).decode() + "'" for b in bodies)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        html = f.read()
    print(f"Content-Security-Policy: default-src 'none'; script-src {hashes(html, 'script')} 'wasm-unsafe-eval'; "
          f"style-src {hashes(html, 'style')}; img-src data:")


if __name__ == "__main__":
    main()
