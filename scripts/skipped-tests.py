#!/usr/bin/python3
"""The tests one ctest run skipped, each with its reason, for scripts/test.sh's summary.

    skipped-tests.py LABEL CTEST.LOG JUNIT.xml

prints "LABEL TEST: REASON" for each test that ctest's log lists as "(Skipped)" under
"The following tests did not run:" (an exit code a test declares with SKIP_RETURN_CODE,
or GTEST_SKIP through gtest_discover_tests). ctest keeps a passed or skipped test's
output only in its JUnit file (--output-junit): the reason is read there, from GoogleTest's
"Skipped" message, a line that begins with "SKIP", or else the test's last line.
"""
import re
import sys
import xml.etree.ElementTree as ElementTree


def skipped_names(log):
    names, listing = [], False
    for line in log.splitlines():
        if line.startswith("The following tests did not run:"):
            listing = True
            continue
        if listing:
            found = re.match(r"\s*\d+ - (.+) \((\w[\w ]*)\)$", line)
            if not found:
                listing = False
            elif found.group(2) == "Skipped":
                names.append(found.group(1))
    return names


def reason(output, fallback):
    lines = [line.strip() for line in output.splitlines()]
    for index, line in enumerate(lines):
        if line.endswith(": Skipped") or line == "Skipped":
            said = []
            for following in lines[index + 1:]:
                if not following or following.startswith("[  SKIPPED ]"):
                    break
                said.append(following)
            return " ".join(said) or "skipped without a message"
    for line in lines:
        if re.match(r"SKIP\b", line, re.IGNORECASE):
            return re.sub(r"^SKIP\w*:?\s*", "", line, flags=re.IGNORECASE) or line
    said = [line for line in lines if line]
    return said[-1] if said else fallback


def main():
    label, log_path, junit_path = sys.argv[1:4]
    with open(log_path, encoding="utf-8", errors="replace") as log:
        names = skipped_names(log.read())
    outputs = {}
    try:
        for case in ElementTree.parse(junit_path).getroot().iter("testcase"):
            skipped = case.find("skipped")
            fallback = skipped.get("message", "") if skipped is not None else ""
            outputs[case.get("name")] = (case.findtext("system-out") or "", fallback)
    except (OSError, ElementTree.ParseError):
        pass  # the names still count; the reason says where to look
    for name in names:
        output, fallback = outputs.get(name, ("", "no output kept"))
        text = reason(output, fallback or "no reason given")
        if len(text) > 160:
            text = text[:157] + "..."
        print(f"{label} {name}: {text}")


if __name__ == "__main__":
    main()
