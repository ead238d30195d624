"""Where a frame's time goes, on Mesa's llvmpipe under Xvfb.

Two views of the same game, after its crash (the state a run without input
settles in, overlay drawn):

  by part     the game's CPU time per frame (every thread: main, llvmpipe's
              rasterisers, audio) with one part of the frame taken away at a
              time by a scratch copy of the shader files (the shadow pass,
              the scene's shading, the overlay, or all rasterising), run
              alternately with the bare loop (the true floor: clear
              everything and present). llvmpipe bins a frame into tiles and
              defers clears, so the savings overlap and do not add up.
  by code     perf record on the running game: the share of its samples in
              llvmpipe's generated code (shaders, depth test and sample
              writes), in the driver's own code (clears, binning, resolve,
              the framebuffer switch), and elsewhere, by thread.

    /usr/bin/python3 bench/frame_split.py BUILD_DIR [ASSETS_DIR]
"""
import os
import re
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
from run_benchmarks import cpu_seconds  # noqa: E402

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build"))
ASSETS = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else paths.ASSETS
ROUNDS = 3
SETTLE_SECONDS = 4.0    # without input the crash comes within about three seconds
MEASURE_SECONDS = 5.0
PERF_SECONDS = 5.0
OFF_SCREEN = "gl_Position = vec4(2.0, 2.0, 2.0, 1.0); //"


def flat_colour(source):
    return re.sub(r"void main\(\)\n\{.*\}\n", "void main()\n{\n    fragColor = vec4(0.5, 0.5, 0.5, 1.0);\n}\n",
                  source, flags=re.S)


def off_screen(source):
    return source.replace("gl_Position = ", OFF_SCREEN)


VARIANTS = {  # name: {shader file: edit}
    "game": {},
    "no shadow pass": {"shadow.vs": off_screen},
    "flat scene": {"plane.fs": flat_colour, "tower.fs": flat_colour},
    "no overlay": {"textShader.vs": off_screen},
    "nothing rasterised": {f: off_screen for f in ("shadow.vs", "plane.vs", "tower.vs", "textShader.vs")},
}


def scratch_assets(edits):
    workdir = tempfile.mkdtemp(prefix="skyhop-split-")
    shutil.copytree(ASSETS, os.path.join(workdir, "assets"))
    for name, edit in edits.items():
        path = os.path.join(workdir, "assets", "shaders", name)
        with open(path) as f:
            changed = edit(f.read())
        with open(path, "w") as f:
            f.write(changed)
    return workdir


def cpu_ms_per_frame(xvfb, workdir, command, title):
    game = Game(xvfb, workdir, command=command)
    game.wait_window(title=title)
    time.sleep(SETTLE_SECONDS)
    f0, u0 = game.frame_lines(), cpu_seconds(game.proc.pid)
    time.sleep(MEASURE_SECONDS)
    f1, u1 = game.frame_lines(), cpu_seconds(game.proc.pid)
    game.close_and_wait()
    return 1000 * (u1 - u0) / (f1 - f0)


def perf_split(xvfb, workdir):
    """Shares of perf samples by kind of code, and by thread."""
    game = Game(xvfb, workdir, command=[os.path.join(BUILD, "skyhop")])
    game.wait_window()
    time.sleep(SETTLE_SECONDS)
    data = os.path.join(workdir, "perf.data")
    subprocess.run(["perf", "record", "-q", "-p", str(game.proc.pid), "-o", data, "--", "sleep", str(PERF_SECONDS)],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    game.close_and_wait()
    report = subprocess.run(["perf", "report", "-i", data, "--no-children", "--sort", "comm,dso", "--stdio"],
                            capture_output=True, text=True, check=True).stdout
    by_code, by_thread = {}, {}
    for line in report.splitlines():
        m = re.match(r"\s+([\d.]+)%\s+(\S+)\s+(.+?)\s*$", line)
        if not m:
            continue
        share, thread, dso = float(m[1]), m[2], m[3]
        kind = ("generated code (shaders, depth, samples)" if dso.startswith("[JIT]") else
                "driver code (clears, binning, resolve)" if "dri.so" in dso else
                "kernel" if "kernel" in dso else "libraries and the game")
        by_code[kind] = by_code.get(kind, 0.0) + share
        thread = "llvmpipe rasterisers" if thread.startswith("llvmpipe") else \
                 "main thread" if thread.startswith("skyhop") else "audio and others"
        by_thread[thread] = by_thread.get(thread, 0.0) + share
    return by_code, by_thread


def main():
    workdirs = {name: scratch_assets(edits) for name, edits in VARIANTS.items()}
    xvfb = display.Xvfb()
    times = {name: [] for name in ["floor", *VARIANTS]}
    try:
        for _ in range(ROUNDS):  # alternately, so drifts in the machine hit all alike
            times["floor"].append(cpu_ms_per_frame(xvfb, workdirs["game"],
                                                   [os.path.join(BUILD, "skyhop-bare-loop")], "bare"))
            for name, workdir in workdirs.items():
                times[name].append(cpu_ms_per_frame(xvfb, workdir, [os.path.join(BUILD, "skyhop")], "Why"))
        has_perf = shutil.which("perf") is not None
        split = perf_split(xvfb, workdirs["game"]) if has_perf else None
    finally:
        xvfb.close()
        for workdir in workdirs.values():
            shutil.rmtree(workdir, ignore_errors=True)

    ms = {name: statistics.median(runs) for name, runs in times.items()}
    print(f"where a frame's time goes: CPU ms per frame, all threads, medians of {ROUNDS} alternating runs")
    print("  | variant | ms a frame | less than the game |")
    print("  |---|---:|---:|")
    for name, label in [("game", "the game, after its crash"),
                        ("no shadow pass", "without the shadow pass"),
                        ("flat scene", "flat colour instead of scene shading"),
                        ("no overlay", "without the overlay"),
                        ("nothing rasterised", "nothing rasterised (draw calls, uniforms, rules, audio)"),
                        ("floor", "the true floor: clear everything and present")]:
        saved = ms["game"] - ms[name]
        print(f"  | {label} | {ms[name]:.1f} ({'/'.join(f'{v:.1f}' for v in times[name])}) | "
              f"{saved:.1f} ({saved / ms['game']:.0%}) |")
    if split:
        by_code, by_thread = split
        print(f"perf samples of the game over {PERF_SECONDS:.0f} s, by code: "
              + ", ".join(f"{k} {v:.0f}%" for k, v in sorted(by_code.items(), key=lambda kv: -kv[1])))
        print("  by thread: " + ", ".join(f"{k} {v:.0f}%" for k, v in sorted(by_thread.items(), key=lambda kv: -kv[1])))
    else:
        print("perf is not installed (Debian: linux-perf): no split by code")


if __name__ == "__main__":
    main()
