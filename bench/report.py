"""Writes bench/RESULTS.md from the figures bench/run collected."""
import argparse
import datetime
import json
import os
import platform
import subprocess
import tempfile


def machine():
    cpu = "unknown"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    mem = "unknown"
    try:
        with open("/proc/meminfo") as f:
            kib = int(f.readline().split()[1])
            mem = f"{kib / 1024 / 1024:.1f} GiB"
    except OSError:
        pass
    load = os.getloadavg()[0]
    wine = subprocess.run(["wine", "--version"], capture_output=True, text=True).stdout.strip()
    return f"{os.cpu_count()} cores ({cpu}), {mem} memory, load average {load:.1f} when done, {platform.system()} {platform.release()}, {wine}"


def stripped_size(path):
    """Size of the file without symbols, as it would ship."""
    with tempfile.TemporaryDirectory() as work:
        out = os.path.join(work, "stripped.exe")
        subprocess.run(["x86_64-w64-mingw32-strip", "-o", out, path], check=True)
        return os.path.getsize(out)


def sections(path):
    """The executable's sections and their sizes in bytes, in file order."""
    result = subprocess.run(["x86_64-w64-mingw32-size", "-A", path], capture_output=True, text=True, check=True)
    found = []
    for line in result.stdout.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[0].startswith(".") and parts[1].isdigit():
            found.append((parts[0], int(parts[1])))
    return found


def driver_figures(path):
    figures, pairs = {}, {}
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 3 and parts[0] == "storm_private_kib":
                figures.setdefault("storm", {})[parts[1]] = [tuple(p.split(":")) for p in parts[2:]]
            elif len(parts) >= 2 and parts[1] == "pairs":
                pairs[parts[0]] = parts[2:]
            elif len(parts) == 9 and parts[1] == "program":
                figures[parts[0]] = {"program": float(parts[2]), "reference": float(parts[4]),
                                     "ratio": float(parts[6]), "pair_ratio": float(parts[8])}
            elif len(parts) == 2:
                figures[parts[0]] = parts[1]
    return figures, pairs


def main():
    a = argparse.ArgumentParser()
    for name in ("core", "driver", "program", "reference", "fuzz"):
        a.add_argument("--" + name, required=True)
    args = a.parse_args()
    figures, pairs = driver_figures(args.driver)
    core = json.load(open(args.core))["benchmarks"]
    size_program = os.path.getsize(args.program)
    size_reference = os.path.getsize(args.reference)

    out = []
    w = out.append
    w("# Benchmark results")
    w("")
    w(f"Date: {datetime.datetime.now(datetime.timezone.utc):%Y-%m-%d %H:%M} UTC. Machine: {machine()}.")
    w("")
    w("Written by `bench/run`; the fuzzing figures by `bench/fuzz-long`. Interpretation, misses and")
    w("what would close them: `bench/NOTES.md`.")
    w("")
    w(f"## AnchorForm.exe against the hand-written Win32 reference (Wine, {figures.get('rounds')} rounds A B A B, "
      f"{figures.get('steps')} resize steps)")
    w("")
    w("| figure | AnchorForm | reference | ratio (of medians) | median of pair ratios | target | met |")
    w("|---|---|---|---|---|---|---|")
    rows = [
        ("start-up to visible, design layout (ms)", "startup_ms", 1.02),
        ("whole cycle to exit after WM_CLOSE (ms)", "cycle_ms", None),
        ("time per resize step (us)", "step_us", 1.05),
        ("WM_PAINT per step (form + controls)", "paints_per_step", 1.00),
        ("WM_ERASEBKGND per step", "erases_per_step", 1.00),
        ("WM_NCPAINT per step", "frame_paints_per_step", 1.00),
        ("peak working set after the drag (KiB)", "peak_working_set_kib", 1.10),
        ("private bytes after the drag (KiB)", "private_kib", 1.05),
    ]
    for label, key, target in rows:
        f = figures.get(key)
        if not f:
            continue
        met = "" if target is None else ("yes" if f["ratio"] <= target else "**no**")
        t = "" if target is None else f"<= {target:.2f}x"
        w(f"| {label} | {f['program']:.4g} | {f['reference']:.4g} | {f['ratio']:.3f} | {f['pair_ratio']:.3f} | {t} | {met} |")
    ratio = size_program / size_reference
    w(f"| executable size as built (bytes) | {size_program} | {size_reference} | {ratio:.2f} | | | |")
    stripped_program, stripped_reference = stripped_size(args.program), stripped_size(args.reference)
    met = "yes" if stripped_program <= 300 * 1024 and stripped_program == size_program else "**no**"
    w(f"| executable size stripped (KiB) | {stripped_program / 1024:.1f} | {stripped_reference / 1024:.1f} | "
      f"{stripped_program / stripped_reference:.2f} | | <= 300 KiB, shipped stripped | {met} |")
    w("")
    w("AnchorForm.exe by section (bytes):")
    w("")
    program_sections = sections(args.program)
    w("| " + " | ".join(name for name, _ in program_sections) + " |")
    w("|" + "---|" * len(program_sections))
    w("| " + " | ".join(str(size) for _, size in program_sections) + " |")
    w("")
    w("Each pair (AnchorForm/reference, one per round):")
    w("")
    for key, values in pairs.items():
        w(f"- `{key}`: {' '.join(values)}")
    w("")
    storm = figures.get("storm")
    if storm:
        w(f"## Private bytes over the leak tests' resize storm ({figures.get('storm_sizes')} sizes, both programs)")
        w("")
        w("Read at a client size of 640 x 360 along the storm, in KiB. Wine's private bytes include the")
        w("window system's own allocations for the window's surfaces; what the reference grows by too is")
        w("Wine's. The leak tests check what the program itself holds instead (heap blocks, GDI objects,")
        w("device contexts, windows), counted inside it.")
        w("")
        whens = [when for when, _ in next(iter(storm.values()))]
        w("| program | " + " | ".join(f"after {when}" if when != "end" else "at the end" for when in whens) + " | growth from 100 sizes | over the last quarter |")
        w("|---|" + "---|" * (len(whens) + 2))
        for label in ("program", "reference"):
            readings = dict(storm.get(label, []))
            values = [float(readings[when]) for when in whens if when in readings]
            if not values:
                continue
            quarter = whens.index(str(int(figures.get("storm_sizes")) * 3 // 4)) if str(int(figures.get("storm_sizes")) * 3 // 4) in whens else 0
            name = "AnchorForm" if label == "program" else "reference"
            w(f"| {name} | " + " | ".join(f"{v:.0f}" for v in values) +
              f" | {values[-1] - values[0]:+.0f} | {values[-1] - values[quarter]:+.0f} |")
        w("")
    w("## Core micro-benchmarks (native, Release, no sanitizers, in-memory platform)")
    w("")
    w("| benchmark | CPU time per iteration | per control |")
    w("|---|---|---|")
    for b in core:
        name = b["name"]
        cpu_ns = b["cpu_time"] * {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
        controls = 3 if name == "RelayoutMainForm" else (int(name.split("/")[1]) if "/" in name else None)
        per = f"{cpu_ns / controls:.1f} ns" if controls else ""
        shown = f"{cpu_ns / 1000:.2f} us" if cpu_ns >= 1000 else f"{cpu_ns:.0f} ns"
        w(f"| {name} | {shown} | {per} |")
    w("")
    w("Target: relayout well under a microsecond per control.")
    w("")
    w("## Fuzzing (bench/fuzz-long)")
    w("")
    try:
        w("```")
        w(open(args.fuzz).read().rstrip())
        w("```")
    except OSError:
        w("not run yet")
    print("\n".join(out))


main()
