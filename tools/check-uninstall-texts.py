#!/usr/bin/env python3
"""Build check: every text key the uninstaller reads (GetText("Key") in uninstall/*.cpp) is
defined as a string in each text script, and the scripts are CR LF text in code page 1252.
Usage: check-uninstall-texts.py <stamp file> <script>... -- <source>..."""
import re
import sys

LITERAL = re.compile(r'"(\w+)"')


def keys_read(text):
    """Every string literal inside the argument list of a GetText( call."""
    keys = set()
    for start in (m.end() for m in re.finditer(r'\bGetText\(', text)):
        depth, end = 1, start
        while end < len(text) and depth:
            depth += {"(": 1, ")": -1}.get(text[end], 0)
            end += 1
        keys.update(LITERAL.findall(text[start:end - 1]))
    return keys
KEY_DEF = re.compile(rb'^(\w+)\s*=\s*"((?:[^"\\]|\\.)*)"\s*$')


def main(argv):
    stamp, rest = argv[1], argv[2:]
    split = rest.index("--")
    scripts, sources = rest[:split], rest[split + 1:]
    wanted = set()
    for source in sources:
        with open(source, encoding="utf-8", errors="replace") as f:
            wanted.update(keys_read(f.read()))
    if not wanted:
        print("check-uninstall-texts: no GetText keys found in the sources")
        return 1
    failed = False
    for script in scripts:
        with open(script, "rb") as f:
            data = f.read()
        try:
            data.decode("cp1252")
        except UnicodeDecodeError as error:
            print("%s: not code page 1252: %s" % (script, error))
            failed = True
        if b"\n" in data.replace(b"\r\n", b""):
            print("%s: a line does not end with CR LF" % script)
            failed = True
        defined = set()
        for line in data.split(b"\r\n"):
            if not line or line.startswith(b"--"):
                continue
            match = KEY_DEF.match(line)
            if not match:
                print("%s: not a string assignment: %r" % (script, line))
                failed = True
                continue
            defined.add(match.group(1).decode("ascii"))
        for key in sorted(wanted - defined):
            print("%s: text key %s is read by the program but not defined" % (script, key))
            failed = True
    if failed:
        return 1
    with open(stamp, "w") as f:
        f.write("\n".join(sorted(wanted)) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
