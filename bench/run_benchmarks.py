"""Runs every benchmark and prints the ratios:

  model reading   RMDL_Read against one bulk read into a ready buffer (1M
                  vertices), and its time per vertex from 10 thousand to 10
                  million vertices, beside a bulk read into fresh memory;
  frame rate      the game against the true floor, a bare loop that clears
                  everything its 1280x720 window has and swaps, alternately
                  on the same Xvfb (frames from their lines), with absolute
                  frames per second, their spread, and CPU time per frame;
  start-up        process start to first frame, game against bare loop, and
                  the share of building the six shader programs;
  memory          the game's peak resident memory.

    /usr/bin/python3 bench/run_benchmarks.py BUILD_DIR
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "harness"))
from desktop import display, paths  # noqa: E402
from desktop.game import Game  # noqa: E402

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build"))
ROUNDS = 3
RUN_SECONDS = 8.0
COUNT_FROM = 2.0  # frames counted after the first seconds, once running


def model_reading():
    out = subprocess.run([os.path.join(BUILD, "skyhop-rmdl-bench"), "--benchmark_format=json",
                          "--benchmark_min_time=0.5"], capture_output=True, text=True, check=True).stdout
    runs = {b["name"]: b for b in json.loads(out)["benchmarks"]}
    read = runs["BM_RMDL_Read/1000000"]["bytes_per_second"]
    bulk = runs["BM_BulkRead/1000000"]["bytes_per_second"]
    print(f"model reading: RMDL_Read at 1M vertices reaches {read / bulk:.2f} of a bulk read into a ready buffer "
          f"({read / 1e9:.2f} GB/s against {bulk / 1e9:.2f} GB/s; target 0.80)")
    print("  vertices    RMDL_Read ns/vertex   bulk read, ready buffer   bulk read, fresh buffer")
    for n in (10000, 100000, 1000000, 10000000):
        def per_vertex(name):
            b = runs[f"{name}/{n}"]
            return b["real_time"] * {"ms": 1e6, "us": 1e3, "ns": 1.0}[b["time_unit"]] / n
        print(f"  {n:>9}   {per_vertex('BM_RMDL_Read'):>10.3f}            {per_vertex('BM_BulkRead'):>10.3f}"
              f"                {per_vertex('BM_FreshBulkRead'):>10.3f}")


def start(xvfb, workdir, command):
    return Game(xvfb, workdir, command=command)


def first_frame_seconds(game, t0):
    while game.frame_lines() < 1:
        if game.proc.poll() is not None:
            raise SystemExit("ended before its first frame")
        time.sleep(0.002)
    return time.monotonic() - t0


def measure(xvfb, workdir, command, title="Why"):
    """(start-up seconds, frames per second, peak resident kB) of one run."""
    t0 = time.monotonic()
    game = start(xvfb, workdir, command)
    startup = first_frame_seconds(game, t0)
    game.wait_window(title=title)
    while time.monotonic() - t0 < COUNT_FROM:
        time.sleep(0.01)
    f0, c0, u0 = game.frame_lines(), time.monotonic(), cpu_seconds(game.proc.pid)
    while time.monotonic() - t0 < RUN_SECONDS:
        time.sleep(0.05)
    f1, c1, u1 = game.frame_lines(), time.monotonic(), cpu_seconds(game.proc.pid)
    with open(f"/proc/{game.proc.pid}/status") as f:
        peak = next(int(line.split()[1]) for line in f if line.startswith("VmHWM:"))
    game.close_and_wait()
    return startup, (f1 - f0) / (c1 - c0), peak, 1000 * (u1 - u0) / (f1 - f0)


def cpu_seconds(pid):
    """User and system time of every thread of the process so far."""
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def game_against_bare():
    workdir = tempfile.mkdtemp(prefix="skyhop-bench-")
    shutil.copytree(paths.ASSETS, os.path.join(workdir, "assets"))
    xvfb = display.Xvfb()
    try:
        game_runs, bare_runs = [], []
        for _ in range(ROUNDS):  # alternately, so drifts in the machine hit both
            game_runs.append(measure(xvfb, workdir, [os.path.join(BUILD, "skyhop")]))
            bare_runs.append(measure(xvfb, workdir, [os.path.join(BUILD, "skyhop-bare-loop")], title="bare"))
        shaders = []
        for _ in range(ROUNDS):
            out = subprocess.run([os.path.join(BUILD, "skyhop-bare-loop"), "--shaders"], cwd=workdir,
                                 env=display.game_env(xvfb.name), capture_output=True, text=True).stdout
            shaders.append(float(out.split("shaders")[1].split()[0]))
    finally:
        xvfb.close()
        shutil.rmtree(workdir, ignore_errors=True)

    game_fps = statistics.median(r[1] for r in game_runs)
    bare_fps = statistics.median(r[1] for r in bare_runs)
    ratios = sorted(g[1] / b[1] for g, b in zip(game_runs, bare_runs))
    print(f"frame rate: the game runs {game_fps:.1f} frames/s, the true floor (bare loop clearing colour, depth "
          f"and stencil) {bare_fps:.1f}: ratio {game_fps / bare_fps:.2f} (goal 0.60, then 0.80); ratios of the "
          f"alternating pairs {', '.join(f'{r:.2f}' for r in ratios)}; each run: game "
          f"{', '.join(f'{r[1]:.1f}' for r in game_runs)}, floor {', '.join(f'{r[1]:.1f}' for r in bare_runs)}")
    game_cpu = statistics.median(r[3] for r in game_runs)
    bare_cpu = statistics.median(r[3] for r in bare_runs)
    print(f"CPU time per frame (all threads): game {game_cpu:.1f} ms, floor {bare_cpu:.1f} ms "
          f"(floor over game {bare_cpu / game_cpu:.2f})")
    game_start = statistics.median(r[0] for r in game_runs)
    bare_start = statistics.median(r[0] for r in bare_runs)
    shader_time = statistics.median(shaders)
    print(f"start-up to first frame: game {game_start * 1000:.0f} ms, bare window and context "
          f"{bare_start * 1000:.0f} ms (ratio {game_start / bare_start:.2f}); building the six shader programs "
          f"takes {shader_time * 1000:.0f} ms, {shader_time / game_start:.0%} of the game's start-up")
    print(f"peak resident memory: game {statistics.median(r[2] for r in game_runs) / 1024:.1f} MiB, "
          f"bare loop {statistics.median(r[2] for r in bare_runs) / 1024:.1f} MiB")


if __name__ == "__main__":
    print(f"skyhop benchmarks, {time.strftime('%Y-%m-%d')}, {os.cpu_count()} cores, Mesa llvmpipe under Xvfb")
    model_reading()
    game_against_bare()
