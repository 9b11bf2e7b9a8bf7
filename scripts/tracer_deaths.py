#!/usr/bin/env python3
"""Exit 0 when every test that failed in a ctest log (run with --output-on-failure) failed
only because LeakSanitizer's tracer died at exit; 1 otherwise."""
import re
import sys

text = open(sys.argv[1], errors="replace").read()
failed = re.findall(r"^\s*\d+ - (\S+) \((?:Failed|SEGFAULT|Subprocess aborted|Child aborted|Exception)\)", text, re.M)
if not failed:
    sys.exit(1)
signature = "LeakSanitizer has encountered a fatal error"
for name in set(failed):
    # The test's own output follows its result line, up to the next result or start line.
    m = re.search(r"Test +#\d+: " + re.escape(name) + r" \.+\*+\w+.*?\n(.*?)(?=\n\s*\d+/\d+ Test +#|\n\s*Start +\d+:|\Z)",
                  text, re.S)
    if not m or signature not in m.group(1):
        sys.exit(1)
sys.exit(0)
