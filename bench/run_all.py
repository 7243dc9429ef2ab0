#!/usr/bin/env python3
"""Every performance comparison in one run, each printed as a ratio (docs/performance.md).

Drawing figures come from the Google Benchmark programs (CPU time per frame, median of the
repetitions); window figures from running the game and bench_empty_window in a real window
(under Xvfb when there is no display): CPU and peak memory over ten seconds in the room, and
the time from start to the first frame shown.

  bench/run_all.py [--build build/release] [--reps 5] [--no-window] [--no-draw]
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def run_benchmark(program, reps):
    """{name: median CPU milliseconds per iteration} and {name: counters} of one program."""
    out = subprocess.run(
        [program, f"--benchmark_repetitions={reps}", "--benchmark_report_aggregates_only=true",
         "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    medians, counters = {}, {}
    for b in json.loads(out)["benchmarks"]:
        # One repetition has no aggregates: its only run is the figure.
        if reps > 1 and b.get("aggregate_name") != "median":
            continue
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
        name = b["run_name"].split("/")[0]
        medians[name] = b["cpu_time"] * scale
        counters[name] = {k: v for k, v in b.items() if k in ("redrawn", "skipped", "texMiB")}
    return medians, counters


def build_first_present(folder):
    """The preload that notes the time of the first SDL_RenderPresent (first_present.c)."""
    lib = os.path.join(folder, "first_present.so")
    subprocess.run(["cc", "-shared", "-fPIC", "-O2", "-o", lib,
                    os.path.join(ROOT, "bench", "first_present.c"), "-ldl"], check=True)
    return lib


def first_frame(reps, argv, env, lib, folder):
    """Median seconds from spawning argv to its first present."""
    mark = os.path.join(folder, "first_present.txt")
    env = dict(env, LD_PRELOAD=lib, BK_FIRST_PRESENT=mark)
    times = []
    for _ in range(reps):
        if os.path.exists(mark):
            os.remove(mark)
        start = time.monotonic()
        subprocess.run(argv, env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(mark) as f:
            times.append(float(f.read()) - start)
    return statistics.median(times)


def start_display():
    """A display to open windows on: $DISPLAY, or an Xvfb this script starts (and stops)."""
    if os.environ.get("DISPLAY"):
        return os.environ["DISPLAY"], None
    if shutil.which("Xvfb") is None:
        return None, None
    for n in range(90, 110):
        if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
            xvfb = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for _ in range(50):
                if os.path.exists(f"/tmp/.X11-unix/X{n}"):
                    return f":{n}", xvfb
                time.sleep(0.1)
            xvfb.terminate()
    return None, None


def row(name, value, reference, goal, unit=""):
    ratio = value / reference if reference else float("nan")
    verdict = "met" if ratio <= goal else "MISSED"
    print(f"  {name:<46} {value:9.3f}{unit:<4} / {reference:9.3f}{unit:<4} = {ratio:5.2f}x"
          f"  (goal <= {goal}x: {verdict})")
    return ratio


def drawing(build, reps):
    print("Drawing, CPU per frame, software renderer at canvas size (medians):")
    room, counters = run_benchmark(os.path.join(build, "bench", "bench_room_bench"), reps)
    for activity, goal in (("Idle", 0.25), ("Ball", 0.5), ("Washing", 0.5)):
        row(f"room {activity.lower()}: engine / bare full redraw", room[f"BM_Room{activity}"],
            room[f"BM_Room{activity}Bare"], goal, "ms")
        c = counters[f"BM_Room{activity}"]
        print(f"      redrawn {c.get('redrawn', 0) * 100:.0f}% of the output a frame, "
              f"{c.get('skipped', 0) * 100:.0f}% of frames skipped, textures peak {c.get('texMiB', 0):.1f} MiB")
    row("room idle, engine drawing whole / bare", room["BM_RoomIdleWhole"], room["BM_RoomIdleBare"], 1.25, "ms")
    render, _ = run_benchmark(os.path.join(build, "bench", "bench_render_bench"), reps)
    row("busy picture, engine whole / bare", render["BM_EngineFrame"], render["BM_BareReplay"], 1.25, "ms")
    sandbox, _ = run_benchmark(os.path.join(build, "bench", "bench_sandbox_bench"), reps)
    row("sandbox: engine / bare full redraw", sandbox["BM_SandboxFrame"], sandbox["BM_SandboxBareReplay"], 1.0, "ms")
    row("sandbox static: frame / empty loop", sandbox["BM_SandboxStaticFrame"], sandbox["BM_EmptyLoop"], 2.0, "ms")


# The screens of the window table: (name, script under bench/scripts, goal against the empty
# loop). Each script walks to its screen, takes a screenshot named "mark" when it is there and
# then stays on it for ten seconds.
SCREENS = (("room idle", "room.txt"), ("dressing popup", "dressing.txt"),
           ("ball game", "ball.txt"), ("ending popup", "ending.txt"))
CPU_GOAL = 4.0
MEMORY_GOAL = 2.0
SETTLE = 0.5   # seconds between reaching a screen and starting to count
SAMPLE = 8.0   # seconds counted
TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """User + system CPU of every thread of pid so far (/proc/PID/stat)."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def peak_mib(pid):
    """The most memory pid has had resident so far (VmHWM)."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def read_counter(path):
    try:
        with open(path, "rb") as f:
            return int.from_bytes(f.read(8).ljust(8, b"\0"), "little")
    except OSError:
        return 0


def sample_screen(argv, env, lib, folder, mark=None):
    """(CPU seconds per second, frames presented per second, peak MiB so far) of argv over SAMPLE
    seconds, counted from SETTLE seconds after `mark` appears (or after its first present)."""
    counter = os.path.join(folder, "presents.bin")
    for path in (counter, mark):
        if path and os.path.exists(path):
            os.remove(path)
    env = dict(env, LD_PRELOAD=lib, BK_PRESENT_COUNT=counter)
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 60
        while not (os.path.exists(mark) if mark else read_counter(counter) > 0):
            if proc.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError(f"{' '.join(argv)} never reached its screen")
            time.sleep(0.01)
        time.sleep(SETTLE)
        c0, f0, t0 = cpu_seconds(proc.pid), read_counter(counter), time.monotonic()
        time.sleep(SAMPLE)
        c1, f1, t1 = cpu_seconds(proc.pid), read_counter(counter), time.monotonic()
        peak = peak_mib(proc.pid)
    finally:
        proc.terminate()
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    return (c1 - c0) / (t1 - t0), (f1 - f0) / (t1 - t0), peak


def screen_table(build, rounds, env, lib, pin):
    """The window table: each screen against the empty loop of the same round, rounds
    interleaved so that a busy moment on the machine hits every column alike."""
    game = os.path.join(build, "game", "bramblekin")
    empty = os.path.join(build, "bench", "bench_empty_window")
    prefix = ["taskset", "-c", pin] if pin else []
    results = {name: [] for name, _ in SCREENS}
    empties = []
    for _ in range(rounds):
        folder = tempfile.mkdtemp(prefix="bk-bench-")
        e = sample_screen(prefix + [empty, "--frames", "100000"], env, lib, folder)
        empties.append(e)
        for name, script in SCREENS:
            shots = os.path.join(folder, "shots")
            data = tempfile.mkdtemp(prefix="data-", dir=folder)
            argv = prefix + [game, "--renderer=software", "--data-dir", data, "--seed", "1",
                             "--scene", "SceneGame", "--screenshots", shots, "--script",
                             os.path.join(ROOT, "bench", "scripts", script)]
            g = sample_screen(argv, env, lib, folder, os.path.join(shots, "mark.png"))
            results[name].append((g[0] / e[0], g[2] / e[2], g))
        shutil.rmtree(folder, ignore_errors=True)
    med = statistics.median
    e_cpu, e_fps, e_mem = (med(e[i] for e in empties) for i in range(3))
    print(f"  empty loop: {e_cpu * 100:.1f}% of a core, {e_fps:.1f} frames/s, peak {e_mem:.1f} MiB")
    print(f"  {'screen':<16} {'CPU':>16} {'frames/s':>9} {'peak memory':>20}")
    for name, _ in SCREENS:
        runs = results[name]
        cpu, mem = med(r[0] for r in runs), med(r[1] for r in runs)
        share, fps, peak = (med(r[2][i] for r in runs) for i in range(3))
        spread = f"{min(r[0] for r in runs):.1f}-{max(r[0] for r in runs):.1f}"
        cpu_ok = "met" if cpu <= CPU_GOAL else "MISSED"
        mem_ok = "met" if mem <= MEMORY_GOAL and peak * 1.048576 < 50 else "MISSED"
        print(f"  {name:<16} {cpu:5.1f}x ({spread:>9}) {fps:9.1f} {peak:7.1f} MiB {mem:4.2f}x"
              f"   CPU goal <= {CPU_GOAL}x: {cpu_ok}; memory <= {MEMORY_GOAL}x, < 50 MB: {mem_ok}"
              f"  [{share * 100:.0f}% of a core]")


def window(build, reps, pin):
    display, xvfb = start_display()
    if display is None:
        print("Window figures skipped: no display and no Xvfb")
        return
    try:
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
        game = os.path.join(build, "game", "bramblekin")
        empty = os.path.join(build, "bench", "bench_empty_window")
        folder = tempfile.mkdtemp(prefix="bk-bench-")
        lib = build_first_present(folder)
        print(f"Window figures on {display}, software renderer, 450x800; CPU over {SAMPLE:.0f} s on"
              f" each screen against an empty clear-and-present loop, medians of {reps} interleaved"
              f" rounds (range of the ratios in brackets):")
        screen_table(build, reps, env, lib, pin)
        data = tempfile.mkdtemp(prefix="data-", dir=folder)
        start = [game, "--renderer=software", "--data-dir", data, "--seed", "1", "--frames", "2"]
        e_first = first_frame(reps, [empty, "--frames", "2"], env, lib, folder)
        row("start to first frame, start-up: game / empty", first_frame(reps, start, env, lib, folder),
            e_first, 1.5, "s")
        row("start to first frame, room: game / empty",
            first_frame(reps, start + ["--scene", "SceneGame"], env, lib, folder), e_first, 1.5, "s")
        shutil.rmtree(folder, ignore_errors=True)
    finally:
        if xvfb is not None:
            xvfb.terminate()
            xvfb.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--reps", type=int, default=5)
    parser.add_argument("--no-window", action="store_true")
    parser.add_argument("--no-draw", action="store_true")
    parser.add_argument("--pin", default="",
                        help="CPUs for the window figures' programs, as taskset -c takes them")
    args = parser.parse_args()
    # The benchmarks are not part of the default build; build them and the game as they are now.
    subprocess.run(["cmake", "--build", args.build, "--target", "bench", "bramblekin"], check=True)
    if not args.no_draw:
        drawing(args.build, args.reps)
    if not args.no_window:
        window(args.build, args.reps, args.pin)
    return 0


if __name__ == "__main__":
    sys.exit(main())
