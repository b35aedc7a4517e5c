#!/usr/bin/env python3
"""Proves that the logic libraries cannot reach a backend's headers.

For each logic library (--library NAME=SOURCE) the compile command of one of its own
sources is taken from compile_commands.json and run on a probe file, preprocessing only:
a probe that includes a backend's header (--backend) must fail with that header not
found, and a probe that includes the interface and logic headers (--interface) must
pass, so that the check cannot pass on a broken command. Each --control
NAME=SOURCE=HEADER runs the same way with another library's command and must find the
header, so that a backend header named here exists where its own users look. Each
--below LOWER=UPPER names two source folders of which the lower is built beneath the
upper (a machine's system backends beneath its window toolkit): no file of the lower
includes a header of the upper, and the upper holds headers to include.
Exits 0 when every expectation holds, 1 with one line per broken one otherwise."""
import argparse
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

# Options of a compile command that name an output or a dependency file, with their value.
OPTIONS_WITH_VALUE = {"-o", "-MF", "-MT", "-MQ"}
# Options without a value that write dependency files.
DEPENDENCY_FLAGS = {"-MD", "-MMD"}


def preprocess_command(entry):
    """The entry's compile command without its source, output and dependency files."""
    words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    source = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    kept = []
    skip = False
    for word in words:
        if skip:
            skip = False
        elif word in OPTIONS_WITH_VALUE:
            skip = True
        elif word in DEPENDENCY_FLAGS or word == "-c":
            pass
        elif os.path.normpath(os.path.join(entry["directory"], word)) == source:
            pass
        else:
            kept.append(word)
    return kept


def run_probe(entry, headers, scratch):
    """Preprocesses a file including `headers` with the entry's command; (ok, errors)."""
    probe = os.path.join(scratch, "probe.cpp")
    with open(probe, "w", encoding="utf-8") as f:
        f.writelines(f'#include "{header}"\n' for header in headers)
    command = preprocess_command(entry) + ["-E", probe, "-o", os.devnull]
    result = subprocess.run(command, cwd=entry["directory"], capture_output=True, text=True, check=False)
    return result.returncode == 0, result.stderr


def includes_of(folder, upper):
    """(file, line number) of each include of a header under `upper` in `folder`'s files."""
    pattern = re.compile(r'^\s*#\s*include\s*[<"]' + re.escape(upper.rstrip("/") + "/"))
    found = []
    for root, _, names in os.walk(folder):
        for name in sorted(names):
            path = os.path.join(root, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                found.extend((path, number) for number, line in enumerate(f, 1) if pattern.match(line))
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--compile-commands", required=True)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--library", action="append", default=[], help="NAME=SOURCE")
    parser.add_argument("--backend", action="append", default=[], help="a backend's header")
    parser.add_argument("--interface", action="append", default=[], help="a header every library sees")
    parser.add_argument("--control", action="append", default=[], help="NAME=SOURCE=HEADER")
    parser.add_argument("--below", action="append", default=[], help="LOWER=UPPER, source folders")
    args = parser.parse_args()

    with open(args.compile_commands, encoding="utf-8") as f:
        entries = {os.path.normpath(os.path.join(e["directory"], e["file"])): e for e in json.load(f)}

    def entry_of(source):
        entry = entries.get(os.path.normpath(source))
        if entry is None:
            problems.append(f"no compile command for {source}")
        return entry

    problems = []
    if not args.library:
        problems.append("no logic library to check")
    for header in args.backend:
        # A header of the source tree must be there, or its probe would prove nothing.
        in_tree = os.path.isdir(os.path.join(args.source_dir, header.split("/")[0]))
        if in_tree and not os.path.isfile(os.path.join(args.source_dir, header)):
            problems.append(f"{header} does not exist: its probe would prove nothing")

    for given in args.below:
        lower, upper = given.split("=", 1)
        lower_dir, upper_dir = (os.path.join(args.source_dir, folder) for folder in (lower, upper))
        upper_headers = [name for name in os.listdir(upper_dir) if name.endswith(".h")] if os.path.isdir(
            upper_dir) else []
        if not os.path.isdir(lower_dir) or not upper_headers:
            problems.append(f"{lower} or {upper} holds no sources: the check would prove nothing")
            continue
        for path, number in includes_of(lower_dir, upper):
            problems.append(f"{os.path.relpath(path, args.source_dir)}:{number} includes a header of {upper}, "
                            f"which is built above {lower}")

    with tempfile.TemporaryDirectory() as scratch:
        for given in args.library:
            name, source = given.split("=", 1)
            entry = entry_of(source)
            if entry is None:
                continue
            ok, errors = run_probe(entry, args.interface, scratch)
            if not ok:
                problems.append(f"{name}: the interface headers do not compile:\n{errors}")
                continue
            for header in args.backend:
                ok, errors = run_probe(entry, [header], scratch)
                if ok:
                    problems.append(f"{name} reaches {header}")
                elif f"{header}: No such file or directory" not in errors:
                    problems.append(f"{name}: {header} failed otherwise than unreachable:\n{errors}")
        for given in args.control:
            name, source, header = given.split("=", 2)
            entry = entry_of(source)
            if entry is not None and not run_probe(entry, [header], scratch)[0]:
                problems.append(f"{name} does not find {header}, which the check expects it to")

    for problem in problems:
        print(problem)
    if not problems:
        checked = ", ".join(given.split("=", 1)[0] for given in args.library)
        print(f"{checked}: no backend header reachable ({len(args.backend)} probed)")
        for given in args.below:
            print("%s includes nothing of %s" % tuple(given.split("=", 1)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
