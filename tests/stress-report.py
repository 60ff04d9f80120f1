#!/usr/bin/env python3
"""The table of a stress run: for every test in the JUnit files that CTest wrote under ROOT
(ROOT/<round>/<preset>.xml), how many rounds it ran and failed in, and its slowest time.
Failing tests first, then the slowest; then how many starts Wine lost and the driver or the
prefix's making started again ("Wine lost" in what the tests printed). Exits 1 when any test
failed.

    tests/stress-report.py ROOT
"""
import sys
import xml.etree.ElementTree as ElementTree
from collections import defaultdict
from pathlib import Path


def main(root: Path) -> int:
    ran = defaultdict(int)
    failed = defaultdict(list)
    slowest = defaultdict(float)
    wine_losses = defaultdict(int)
    for junit in sorted(root.glob("*/*.xml")):
        round_name, preset = junit.parent.name, junit.stem
        for case in ElementTree.parse(junit).getroot().iter("testcase"):
            test = (preset, case.get("name", "?"))
            ran[test] += 1
            slowest[test] = max(slowest[test], float(case.get("time") or 0))
            if case.get("status") == "fail" or case.find("failure") is not None:
                failed[test].append(round_name)
            printed = case.findtext("system-out") or ""
            wine_losses[test] += printed.count("driver: Wine lost") + printed.count("make-prefix: Wine lost")
    if not ran:
        print(f"stress: no JUnit results under {root}", file=sys.stderr)
        return 1
    print("failed    slowest  test (rounds it failed in)")
    for test in sorted(ran, key=lambda t: (-len(failed[t]), -slowest[t])):
        rounds = f" ({', '.join(failed[test])})" if failed[test] else ""
        print(f"{len(failed[test]):>2} of {ran[test]:<3} {slowest[test]:>6.1f} s  {test[0]}/{test[1]}{rounds}")
    losses = [f"{test[0]}/{test[1]} {n}" for test, n in sorted(wine_losses.items()) if n]
    print(f"stress: Wine lost {sum(wine_losses.values())} starts" + (f": {', '.join(losses)}" if losses else ""))
    failures = sum(len(f) for f in failed.values())
    print(f"stress: {len(ran)} tests, {failures} failures in {len([t for t in failed if failed[t]])} of them")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(Path(sys.argv[1])))
