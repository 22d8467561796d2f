#!/usr/bin/env python3
"""Makes plausible mistakes in the code one at a time and tells which tests catch each.

Usage: scripts/mutate.py MUTANTS.json [ID...]

MUTANTS.json is a list of {"id", "file", "old", "new", "mistake"}: in `file` (relative to the
checkout) the text `old`, which must occur exactly once, is replaced by `new`; the dev build is
rebuilt and the whole suite is run but for the About box's and the packages' tests (or, where a
mutant has "tests", those whose names match that ctest regular expression, after building only
its "targets" where it lists them). A mutant is
killed when the build fails or a test fails. The file is put back after each mutant, whatever
happens. Each result is printed as a line "ID killed|SURVIVED  failing tests" and written to
MUTANTS.json's name with .results.txt.

Run it in a checkout whose dev build is configured (cmake --preset dev) and passes.
"""

import json
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
BUILD = ROOT / "build" / "dev"


def run(mutant):
    path = ROOT / mutant["file"]
    original = path.read_text()
    count = original.count(mutant["old"])
    if count != 1:
        return "unapplied", f"'old' found {count} times"
    try:
        path.write_text(original.replace(mutant["old"], mutant["new"]))
        targets = ["--target"] + mutant["targets"] if "targets" in mutant else []
        build = subprocess.run(["cmake", "--build", "--preset", "dev", "-j6"] + targets, cwd=ROOT,
                               capture_output=True, text=True)
        if build.returncode != 0:
            return "killed", "build fails"
        chosen = ["-R", mutant["tests"]] if "tests" in mutant else ["-E", "^(about_|packaging_)"]
        tests = subprocess.run(["ctest", "--test-dir", str(BUILD), "-j6", "--timeout", "120"] + chosen,
                               cwd=ROOT, capture_output=True, text=True)
        failed = re.findall(r"^\s+\d+ - (\S+) \(", tests.stdout, re.M)
        if "No tests were found" in tests.stdout + tests.stderr:
            return "unapplied", "no test matches"
        return ("killed" if failed else "SURVIVED"), " ".join(failed)
    finally:
        path.write_text(original)


def main():
    listing = pathlib.Path(sys.argv[1])
    mutants = json.loads(listing.read_text())
    wanted = set(sys.argv[2:])
    results = listing.with_suffix(".results.txt")
    with results.open("a") as out:
        for mutant in mutants:
            if wanted and mutant["id"] not in wanted:
                continue
            outcome, detail = run(mutant)
            line = f"{mutant['id']} {outcome}  {detail}"
            print(line, flush=True)
            out.write(line + "\n")
    # The checkout's own code again, built.
    subprocess.run(["cmake", "--build", "--preset", "dev", "-j6"], cwd=ROOT, capture_output=True)


if __name__ == "__main__":
    main()
