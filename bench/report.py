"""Writes bench/RESULTS.md from the figures bench/run collected, keeping the live-resize
section that bench/live-resize writes; `report.py live FIGURES RESULTS` puts a fresh one in."""
import argparse
import datetime
import json
import os
import platform
import re
import subprocess
import sys
import tempfile

LIVE_HEADING = "## Live resize"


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


WHERE = {
    "x11": ("X11 (Xvfb, openbox)", "the Qt peer laid out by hand"),
    "wine": ("Wine on X11 (Xvfb, openbox)", "the Win32 reference"),
    "wayland": ("Wayland (sway, headless)", "the Qt peer laid out by hand"),
}
WHO = {"program": "AnchorForm", "peer": "peer", "late": "the peer, late on purpose (60 ms)"}


def quantile(values, q):
    """As the sampler takes it: the value at the rounded rank."""
    if not values:
        return -1
    v = sorted(values)
    return v[min(len(v) - 1, int(q * (len(v) - 1) + 0.5))]


def live_figures(path):
    """The sampler's lines, `live WHERE/DENSITY/WHO key=value...` and `delays WHERE/DENSITY/WHO ms...`,
    pooled over the runs of each program: counts added, the longest run the longest of all,
    the times to a drawn layout taken over every size of every run."""
    rows, delays, runs = {}, {}, {}
    for line in open(path):
        parts = line.split()
        if len(parts) < 2 or parts[0] not in ("live", "delays"):
            continue
        key = tuple(parts[1].split("/"))
        if parts[0] == "delays":
            delays.setdefault(key, []).extend(float(v) for v in parts[2:])
            continue
        f = {k: float(v) for k, v in (p.split("=") for p in parts[2:])}
        runs[key] = runs.get(key, 0) + 1
        row = rows.setdefault(key, {"samples": 0, "span": 0, "bad": 0, "unpainted": 0, "sizes": 0, "drawn_sizes": 0,
                                    "longest_ms": 0})
        for k in ("samples", "bad", "unpainted", "sizes", "drawn_sizes"):
            row[k] += f[k]
        row["span"] += f["period_ms"] * f["samples"]
        row["longest_ms"] = max(row["longest_ms"], f["longest_ms"])
    for key, row in rows.items():
        d = delays.get(key, [])
        row["period_ms"] = row["span"] / row["samples"] if row["samples"] else 0
        row["median_ms"], row["p95_ms"] = quantile(d, 0.5), quantile(d, 0.95)
        row["max_ms"] = max(d) if d else -1
        row["runs"] = runs[key]
    return rows


def live_section(rows, cores):
    out = []
    w = out.append
    w(LIVE_HEADING)
    w("")
    w(f"Written by `bench/live-resize` ({datetime.datetime.now(datetime.timezone.utc):%Y-%m-%d %H:%M} UTC; "
      f"{machine()}; sampler and programs pinned to cores {cores}).")
    w("The window's frame corner dragged through the window manager, out and back in 6 steps of 4 pixels at")
    w("96 pixels per inch (8 at 192) every 16 ms, the screen sampled continuously (on Wayland sway's resize")
    w(f"commands, its frames captured one after another by screencopy); the programs measured in turn, A B A B, each run {os.environ.get('LIVE_ROUNDS', '20')} drags, the")
    w("figures pooled over a program's runs; each sample judged")
    w("against the layout of the window's size in it (memo's far corner and button's right edge at their")
    w("margins, `tests/shared/Expectations.h`) and for pixels no drawn form has in the margins and the")
    w("memo's far corner (unpainted). How it measures: `bench/NOTES.md`, \"Live resize\".")
    w("")
    w("| where | density | program | runs | samples (mean period) | stale or unpainted | of which unpainted | longest such run | sizes reached, drawn | new size to its layout: median / p95 / max | median against the peer's |")
    w("|---|---|---|---|---|---|---|---|---|---|---|")
    for (where, density, who), f in rows.items():
        peer = rows.get((where, density, "peer"))
        label = WHO[who] if who != "peer" else WHERE[where][1]
        n = f["samples"]
        ratio = ""
        if who != "peer" and peer and peer["median_ms"] > 0 and f["median_ms"] > 0:
            ratio = f"{f['median_ms'] / peer['median_ms']:.3f}x"
        unit = " ppi" if where != "wayland" else "x scale"
        sampled = f"{int(n)} ({f['period_ms']:.2f} ms)" if where != "wayland" else f"{int(n)} frames"
        def ms(v):
            return "never" if v < 0 else f"{v:.2f}" if v < 10 else f"{v:.1f}"
        w(f"| {WHERE[where][0]} | {density}{unit} | {label} | {f['runs']} | {sampled} | {100 * f['bad'] / n:.1f} % | "
          f"{100 * f['unpainted'] / n:.1f} % | {f['longest_ms']:.1f} ms | {int(f['sizes'])}, {int(f['drawn_sizes'])} | "
          f"{ms(f['median_ms'])} / {ms(f['p95_ms'])} / {ms(f['max_ms'])} ms | {ratio} |")
    w("")
    return "\n".join(out)


def existing_live_section(path):
    """The live-resize section of RESULTS.md as it is, to keep when the rest is written anew."""
    try:
        text = open(path).read()
    except OSError:
        return ""
    m = re.search(r"^## Live resize\n.*?(?=^## |\Z)", text, re.S | re.M)
    return m.group(0).rstrip() + "\n" if m else ""


def cores_of_this_process():
    cores = sorted(os.sched_getaffinity(0))
    runs, start = [], cores[0]
    for prev, cur in zip(cores, cores[1:] + [None]):
        if cur != prev + 1:
            runs.append(f"{start}" if start == prev else f"{start}-{prev}")
            start = cur
    return ",".join(runs)


def splice_live(figures, results):
    section = live_section(live_figures(figures), cores_of_this_process())
    try:
        text = open(results).read()
    except OSError:
        text = "# Benchmark results\n"
    old = existing_live_section(results)
    if old:
        text = text.replace(old, section + "\n" if not section.endswith("\n") else section)
    else:
        text = text.rstrip() + "\n\n" + section
    open(results, "w").write(text)
    print(section)


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == "live":
        splice_live(sys.argv[2], sys.argv[3])
        return
    a = argparse.ArgumentParser()
    for name in ("core", "driver", "program", "reference", "fuzz"):
        a.add_argument("--" + name, required=True)
    a.add_argument("--keep", help="a RESULTS.md whose live-resize section is kept")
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
    if args.keep:
        live = existing_live_section(args.keep)
        if live:
            w("")
            w(live.rstrip())
    print("\n".join(out))


main()
