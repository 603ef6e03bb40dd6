#!/usr/bin/env python3
"""Small mutation tester: one-line faults on the lines a change touched, each tried
against the test programs that cover the file.

For every candidate line it writes one fault of a few kinds (a flipped comparison, a
swapped logical operator, a negated condition, a dropped call, a changed constant,
an inverted boolean), rebuilds only the test programs it needs, runs them with a
time limit and restores the file byte for byte. A fault no test notices survives
and is printed with its line.
"""

import argparse
import json
import os
import re
import signal
import subprocess
import sys
import time
from dataclasses import dataclass
from pathlib import Path

SOURCE_SUFFIXES = (".cc", ".h")
PRODUCT_FOLDERS = ("archiver", "contract", "host", "mediaremote", "platform", "tools")


@dataclass
class Mutant:
    path: Path  # relative to the repository
    line: int  # 1-based
    kind: str
    original: str
    mutated: str


# --- choosing lines -------------------------------------------------------------------


def changed_lines(repo, revision, files):
    """Lines added or changed since `revision` (a commit, or a range A..B), per file."""
    command = ["git", "-C", str(repo), "diff", "-U0", "--no-color", revision, "--"]
    command += [str(f) for f in files]
    diff = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    lines, current = {}, None
    for text in diff.splitlines():
        if text.startswith("+++ "):
            name = text[4:]
            current = None if name == "/dev/null" else Path(name[2:])
        elif text.startswith("@@") and current is not None:
            start, _, count = re.match(r"@@ -\S+ \+(\d+)(,(\d+))? @@", text).groups()
            count = 1 if count is None else int(count)
            lines.setdefault(current, set()).update(range(int(start), int(start) + count))
    return lines


def is_product_source(path):
    return path.suffix in SOURCE_SUFFIXES and path.parts[0] in PRODUCT_FOLDERS


# --- making faults --------------------------------------------------------------------


def code_part(line):
    """The line with string and character literals blanked and a trailing // comment cut,
    so that faults are only made in code; positions stay those of the original line."""
    out, quote, index = [], None, 0
    while index < len(line):
        char = line[index]
        if quote:
            if char == "\\":
                out.append("  ")
                index += 2
                continue
            out.append(char if char == quote else " ")
            if char == quote:
                quote = None
        elif char in "\"'":
            quote = char
            out.append(char)
        elif line.startswith("//", index):
            break
        else:
            out.append(char)
        index += 1
    return "".join(out).ljust(len(line))[: len(line)]


SWAPS = [
    ("comparison", " == ", " != "),
    ("comparison", " != ", " == "),
    ("comparison", " <= ", " < "),
    ("comparison", " >= ", " > "),
    ("comparison", " < ", " <= "),
    ("comparison", " > ", " >= "),
    ("logic", " && ", " || "),
    ("logic", " || ", " && "),
    ("arithmetic", " + ", " - "),
    ("arithmetic", " - ", " + "),
    ("boolean", "true", "false"),
    ("boolean", "false", "true"),
]

CALL_STATEMENT = re.compile(r"^\s*[A-Za-z_][\w:]*(\.|->|::)?[\w:.>-]*\(.*\);\s*$")
CONDITION = re.compile(r"\b(if|while) \(")
NUMBER = re.compile(r"(?<![\w.])(\d+)(?![\w.])")


def closing_paren(code, open_index):
    depth = 0
    for index in range(open_index, len(code)):
        depth += {"(": 1, ")": -1}.get(code[index], 0)
        if depth == 0:
            return index
    return None


def faults_of_line(line, starts_statement=True):
    """(kind, mutated line) for each fault this line can take; a call is dropped only from a
    line that starts its statement."""
    stripped = line.strip()
    if not stripped or stripped.startswith(("#", "//", "/*", "*")):
        return []
    code = code_part(line)
    faults = []
    for kind, old, new in SWAPS:
        pattern = re.escape(old) if old.startswith(" ") else r"\b" + old + r"\b"
        for match in re.finditer(pattern, code):
            faults.append((kind, line[: match.start()] + new + line[match.end() :]))
    for match in re.finditer(CONDITION, code):
        open_index = match.end() - 1
        close_index = closing_paren(code, open_index)
        if close_index is not None:
            inner = line[open_index + 1 : close_index]
            faults.append(("negation", line[: open_index + 1] + "!(" + inner + ")" + line[close_index:]))
    for match in NUMBER.finditer(code):
        value = int(match.group(1))
        faults.append(("constant", line[: match.start()] + str(value + 1) + line[match.end() :]))
    if starts_statement and CALL_STATEMENT.match(code) and not stripped.startswith(("return", "delete", "throw")):
        indent = line[: len(line) - len(line.lstrip())]
        faults.append(("dropped call", indent + ";"))
    return faults


def mutants_of(repo, path, line_numbers):
    lines = (repo / path).read_text(encoding="utf-8").split("\n")
    found = []
    for number in sorted(line_numbers):
        if 1 <= number <= len(lines):
            previous = lines[number - 2].strip() if number > 1 else ""
            starts_statement = previous == "" or previous.endswith((";", "{", "}", ":")) or previous.startswith(("//", "#"))
            for kind, mutated in faults_of_line(lines[number - 1], starts_statement):
                found.append(Mutant(path, number, kind, lines[number - 1], mutated))
    return found


# --- choosing and running tests -------------------------------------------------------


def test_programs(build):
    """Every test program CTest runs: target name -> path."""
    shown = subprocess.run(
        ["ctest", "--show-only=json-v1"], cwd=build, check=True, capture_output=True, text=True
    ).stdout
    programs = {}
    for test in json.loads(shown).get("tests", []):
        command = test.get("command") or []
        if command and os.access(command[0], os.X_OK) and not command[0].endswith(("cmake", "ctest")):
            programs[Path(command[0]).name] = Path(command[0])
    return programs


def covering_targets(repo, build, path, programs):
    """The test programs built from the test folder that mirrors the source's folder; the
    nearest parent that has test sources when that folder has none."""
    entries = json.loads((build / "compile_commands.json").read_text())
    folder = Path("tests") / path.parent
    while folder != Path("tests").parent:
        targets = set()
        for entry in entries:
            source = Path(entry["file"]).resolve()
            try:
                relative = source.relative_to(repo.resolve())
            except ValueError:
                continue
            if folder in relative.parents:
                # The object's own target, not that of a shared precompiled header.
                match = re.search(r"-o\s+\S*?CMakeFiles/([^/\s]+)\.dir/", entry.get("command", ""))
                if match and match.group(1) in programs:
                    targets.add(match.group(1))
        if targets:
            return sorted(targets)
        folder = folder.parent
    return []


def build_targets(build, targets, jobs):
    result = subprocess.run(
        ["cmake", "--build", str(build), "-j", str(jobs), "--target", *targets],
        capture_output=True,
        text=True,
    )
    return result.returncode == 0, result.stdout + result.stderr


def run_program(program, gtest_filter, timeout, shards):
    """True when every shard of the program passes within the time limit. The shards run
    at once and the first failure ends them all, so a killed fault costs little."""
    command = [str(program), "--gtest_brief=1", "--gtest_fail_fast"]
    if gtest_filter:
        command.append("--gtest_filter=" + gtest_filter)
    processes = []
    try:
        for index in range(shards):
            environment = {**os.environ, "GTEST_TOTAL_SHARDS": str(shards), "GTEST_SHARD_INDEX": str(index)}
            processes.append(
                subprocess.Popen(
                    command,
                    cwd=program.parent,
                    env=environment,
                    stdout=subprocess.DEVNULL,
                    stderr=subprocess.DEVNULL,
                    start_new_session=True,
                )
            )
        deadline = None if timeout is None else time.monotonic() + timeout
        while processes:
            for process in list(processes):
                status = process.poll()
                if status is not None and status != 0:
                    return False
                if status == 0:
                    processes.remove(process)
            if deadline is not None and time.monotonic() > deadline:
                return False
            time.sleep(0.05)
        return True
    finally:
        for process in processes:
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()


def tests_pass(programs, targets, options, timeout):
    return all(run_program(programs[target], options.filter, timeout, options.shards) for target in targets)


# --- the run --------------------------------------------------------------------------


def try_mutant(repo, build, mutant, programs, targets, options):
    """'killed', 'survived' or 'no build'; the file is restored whatever happens."""
    file = repo / mutant.path
    original = file.read_bytes()
    lines = original.decode("utf-8").split("\n")
    lines[mutant.line - 1] = mutant.mutated
    try:
        file.write_bytes("\n".join(lines).encode("utf-8"))
        built, _ = build_targets(build, targets, options.jobs)
        if not built:
            return "no build"
        return "killed" if not tests_pass(programs, targets, options, options.timeout) else "survived"
    finally:
        file.write_bytes(original)


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("files", nargs="*", type=Path, help="source files (default: every product source the range changed)")
    parser.add_argument("--range", help="git revision or range: only the lines it changed (default: every line of FILES)")
    parser.add_argument("--repo", type=Path, default=Path.cwd(), help="the checkout (default: this folder)")
    parser.add_argument("--build", type=Path, help="the build folder (default: REPO/build)")
    parser.add_argument("--tests", help="comma-separated test targets to run, in place of the mirrored test folder's")
    parser.add_argument("--filter", help="a --gtest_filter for the test programs")
    parser.add_argument("--kinds", help="comma-separated fault kinds to make (default: all)")
    parser.add_argument("--timeout", type=float, help="seconds per test program (default: twice its clean run, at least 20)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2, help="parallel build jobs")
    parser.add_argument("--shards", type=int, default=os.cpu_count() or 2, help="test processes per program run at once")
    parser.add_argument("--list", action="store_true", help="print the faults and the tests they would run, run nothing")
    return parser.parse_args()


def plan(options):
    repo = options.repo.resolve()
    files = [f.resolve().relative_to(repo) if f.is_absolute() else f for f in options.files]
    if options.range:
        lines = changed_lines(repo, options.range, files)
        if not files:
            lines = {path: numbers for path, numbers in lines.items() if is_product_source(path)}
    else:
        if not files:
            sys.exit("mutate: name files, a --range, or both")
        lines = {path: range(1, len((repo / path).read_text(encoding="utf-8").split("\n")) + 1) for path in files}
    kinds = set(options.kinds.split(",")) if options.kinds else None
    mutants = []
    for path, numbers in sorted(lines.items()):
        if (repo / path).exists():
            mutants += [m for m in mutants_of(repo, path, numbers) if kinds is None or m.kind in kinds]
    return repo, mutants


def main():
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))  # still restores the file being tried
    options = parse_arguments()
    repo, mutants = plan(options)
    build = (options.build or repo / "build").resolve()
    programs = test_programs(build)
    chosen = {}
    for path in sorted({m.path for m in mutants}):
        targets = options.tests.split(",") if options.tests else covering_targets(repo, build, path, programs)
        unknown = [t for t in targets if t not in programs]
        if unknown:
            sys.exit(f"mutate: no test program {', '.join(unknown)}")
        chosen[path] = targets
    if options.list:
        for m in mutants:
            print(f"{m.path}:{m.line}: {m.kind}: {m.mutated.strip()}   [{','.join(chosen[m.path]) or 'no tests'}]")
        return 0

    counts = {"killed": 0, "survived": 0, "no build": 0, "no tests": 0}
    survivors = []
    for path in sorted(chosen):
        targets = chosen[path]
        own = [m for m in mutants if m.path == path]
        if not targets:
            print(f"{path}: no test program covers it; {len(own)} faults not tried")
            counts["no tests"] += len(own)
            continue
        built, log = build_targets(build, targets, options.jobs)
        started = time.monotonic()
        if not built or not tests_pass(programs, targets, options, None):
            sys.exit(f"mutate: {', '.join(targets)} fail before any fault is made\n{log[-2000:]}")
        timeout = options.timeout or max(20.0, 2 * (time.monotonic() - started))
        options_for_file = argparse.Namespace(**{**vars(options), "timeout": timeout})
        print(f"{path}: {len(own)} faults against {', '.join(targets)} ({timeout:.0f} s limit)", flush=True)
        for mutant in own:
            outcome = try_mutant(repo, build, mutant, programs, targets, options_for_file)
            counts[outcome] += 1
            if outcome == "survived":
                survivors.append(mutant)
                print(f"  survived {mutant.path}:{mutant.line}: {mutant.kind}: {mutant.mutated.strip()}", flush=True)
        build_targets(build, targets, options.jobs)  # the build holds the real code again

    tried = counts["killed"] + counts["survived"]
    rate = 100.0 * counts["killed"] / tried if tried else 0.0
    print(
        f"\nkilled {counts['killed']} of {tried} faults that built ({rate:.1f} %); "
        f"{counts['no build']} did not build; {counts['no tests']} had no test program"
    )
    return 1 if survivors else 0


if __name__ == "__main__":
    sys.exit(main())
