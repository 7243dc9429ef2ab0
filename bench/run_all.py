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


def timed_child(argv, env):
    """(wall seconds, CPU seconds, peak resident MiB) of one run of argv."""
    start = time.monotonic()
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError(f"{argv[0]} exited with {status}")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024


def median_of(reps, argv, env):
    runs = [timed_child(argv, env) for _ in range(reps)]
    return tuple(statistics.median(r[i] for r in runs) for i in range(3))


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


def window(build, reps):
    display, xvfb = start_display()
    if display is None:
        print("Window figures skipped: no display and no Xvfb")
        return
    try:
        env = dict(os.environ, DISPLAY=display)
        game = os.path.join(build, "game", "bramblekin")
        empty = os.path.join(build, "bench", "bench_empty_window")
        data = tempfile.mkdtemp(prefix="bk-bench-")
        print(f"Window figures on {display}, software renderer, medians of {reps}:")
        room = [game, "--renderer=software", "--data-dir", data, "--scene", "SceneGame", "--seed", "1"]
        g_wall, g_cpu, g_mem = median_of(reps, room + ["--frames", "600"], env)
        e_wall, e_cpu, e_mem = median_of(reps, [empty, "--frames", "600"], env)
        print(f"  room, 600 frames: {g_wall:.2f} s, CPU {g_cpu:.2f} s ({g_cpu / g_wall * 100:.0f}% of a core)"
              f"; empty program {e_cpu:.2f} s")
        row("room 10 s, CPU: game / empty program", g_cpu, e_cpu, 5.0, "s")
        row("room 10 s, peak memory: game / empty program", g_mem, e_mem, 2.0, "MiB")
        print(f"      game peak {g_mem:.1f} MiB (goal < 50 MB: {'met' if g_mem * 1.048576 < 50 else 'MISSED'})")
        lib = build_first_present(data)
        start = [game, "--renderer=software", "--data-dir", data, "--seed", "1", "--frames", "2"]
        e_first = first_frame(reps, [empty, "--frames", "2"], env, lib, data)
        row("start to first frame, start-up: game / empty", first_frame(reps, start, env, lib, data),
            e_first, 1.3, "s")
        row("start to first frame, room: game / empty",
            first_frame(reps, start + ["--scene", "SceneGame"], env, lib, data), e_first, 1.3, "s")
        shutil.rmtree(data, ignore_errors=True)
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
    args = parser.parse_args()
    # The benchmarks are not part of the default build; build them and the game as they are now.
    subprocess.run(["cmake", "--build", args.build, "--target", "bench", "bramblekin"], check=True)
    if not args.no_draw:
        drawing(args.build, args.reps)
    if not args.no_window:
        window(args.build, args.reps)
    return 0


if __name__ == "__main__":
    sys.exit(main())
