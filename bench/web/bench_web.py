#!/usr/bin/env python3
"""The game's page against a bare WebGL page, in Debian's headless Chromium (SwiftShader's
WebGL, the browser test's flags): the CPU time of all of Chromium's processes per step of a
tollgate-44 battle, next to the same figure for bench/web/bare.html drawing the battle's own
mix of pixels (screens filled, blended, batches, pieces) in a canvas of the same size.

The mix is read from a verbose windowed run of the native program under Xvfb (its
"render: GameScene" line, as bench/window/bench_window.sh reads it), or given with --mix.

Each measurement starts a fresh browser with the page, waits WARMUP steps, then counts the
user + system time of every process of the browser's tree (/proc/PID/stat) over the next
STEPS steps by the page's own counter (the game's steps; the bare page's frames). The pages
are measured in interleaved rounds (game, bare, game, bare...), and every figure is given as
a range over the rounds, with the ratio round by round, the share of each kind of process
(browser, GPU, renderer, utility) and, for the game, the share of the steps that drew on the
canvas (a step whose frame shows what the canvas shows draws nothing). --screens adds more of
the game's screens, each measured alone: the battle paused, the main menu, the options screen
opened by a click of the mouse.

  bench_web.py --dist build-web/dist --native build/bin/moonblade [--rounds 3] [--steps 600]
  bench_web.py --dist ... --mix "0.962 1.676 59 300" --bare-query "linear=1" --screens paused,options
  bench_web.py --dist ... --scale 2 --cpus 0-7     a screen of 2 device pixels a CSS pixel, 8 cores
  bench_web.py --dist ... --quick      one short round of each page: the bench itself works

Prints the figures; --json FILE writes them too. Exits non-zero when a page does not run.
"""

import argparse
import functools
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "web"))
from devtools import Browser  # noqa: E402

WINDOW_W, WINDOW_H = 1024, 700
TICKS = os.sysconf("SC_CLK_TCK")
# The battle as bench_window.sh runs it natively: tollgate 44 from a fresh save, muted.
GAME_QUERY = "tollgate=44&seed=7&clock=1700000000&mute=1"


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm"}

    def log_message(self, *args):
        pass


def serve(folder):
    handler = functools.partial(QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def native_mix(program, frames=840):
    """What a windowed tollgate-44 battle draws per frame: "opaque blended batches pieces"."""
    data = tempfile.mkdtemp(prefix="mb-bench-web-")
    try:
        env = dict(os.environ, SDL_AUDIODRIVER="dummy")
        result = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1024x768x24", program, "--mute",
                                 "--clock", "1700000000", "--seed", "7", "--frames", str(frames),
                                 "--data-dir", data, "--tollgate", "44", "--verbose"],
                                env=env, capture_output=True, text=True, timeout=600)
    finally:
        shutil.rmtree(data, ignore_errors=True)
    line = next((l for l in result.stderr.splitlines() if l.startswith("render: GameScene")), None)
    if not line:
        raise RuntimeError("the verbose battle run printed no \"render: GameScene\" line:\n" + result.stderr[-2000:])
    m = re.search(r"([\d.]+) pieces in ([\d.]+) batches, ([\d.]+) screens filled, ([\d.]+) blended", line)
    pieces, batches, filled, blended = (float(g) for g in m.groups())
    return {"opaque": round(filled - blended, 3), "blended": blended, "batches": round(batches),
            "pieces": round(pieces), "line": line}


def tree(root):
    """The pids of `root` and all its descendants."""
    children = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        ppid = int(stat[stat.rindex(")") + 2:].split()[1])
        children.setdefault(ppid, []).append(int(name))
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(children.get(pid, []))
    return found


def kind(pid):
    """browser, gpu-process, renderer, utility:<sub-type>, zygote..."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            # Chromium's children write their command line over as one string, spaces between.
            args = re.split(r"[\0 ]", f.read().decode(errors="replace"))
    except OSError:
        return "gone"
    kinds = [a.split("=", 1)[1] for a in args if a.startswith("--type=")]
    if not kinds:
        return "browser"
    sub = [a.split("=", 1)[1] for a in args if a.startswith("--utility-sub-type=")]
    return kinds[0] + (":" + sub[0].split(".")[-1] if sub else "")


def cpu_seconds(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            stat = f.read()
    except OSError:
        return None
    fields = stat[stat.rindex(")") + 2:].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime


def sample(root):
    """{pid: (kind, cpu seconds)} over the browser's process tree."""
    out = {}
    for pid in tree(root):
        cpu = cpu_seconds(pid)
        if cpu is not None:
            out[pid] = (kind(pid), cpu)
    return out


def measure(url, counter, warmup, steps, log, setup=None, init=None, scale=1):
    """One fresh browser on `url`: CPU per step over `steps` steps after `warmup`, in ms, in all
    and by kind of process, and the steps' rate."""
    browser = Browser(log, WINDOW_W, WINDOW_H)
    try:
        if init:
            browser.call("Page.addScriptToEvaluateOnNewDocument", source=init)
        if scale != 1:
            # A screen of `scale` device pixels to the CSS pixel (a phone's, a laptop's).
            viewport = browser.evaluate("[innerWidth, innerHeight]")
            browser.call("Emulation.setDeviceMetricsOverride", width=viewport[0], height=viewport[1],
                         deviceScaleFactor=scale, mobile=False)
        browser.navigate(url)
        browser.wait_for(f"(() => {{ try {{ return ({counter}) >= {warmup}; }} catch (e) {{ return false; }} }})()",
                         120, f"{warmup} steps of {url}")
        if setup:
            setup(browser)
        before, n0, t0 = sample(browser.process.pid), browser.evaluate(counter), time.time()
        time.sleep(steps / 60 * 0.9)
        browser.wait_for(f"({counter}) >= {n0 + steps}", steps / 60 * 3 + 30, f"{steps} more steps")
        after, n1, t1 = sample(browser.process.pid), browser.evaluate(counter), time.time()
        # The game's page tells of each step whether it drew on the canvas.
        drawn = browser.evaluate(f"window.Module && Module.gameFrames ? Module.gameFrames.slice({n0}, {n1})"
                                 ".filter((f) => f[3]).length : null")
        canvas = browser.evaluate("(() => { const c = document.getElementById('canvas');"
                                  " return [c.width, c.height]; })()")
    finally:
        browser.close()
    done = n1 - n0
    by_kind = {}
    for pid, (k, cpu) in after.items():
        start = before.get(pid, (k, 0.0))[1]
        by_kind[k] = by_kind.get(k, 0.0) + (cpu - start) * 1000 / done
    return {"ms_per_step": sum(by_kind.values()), "by_kind": by_kind, "steps": done,
            "steps_per_second": done / (t1 - t0), "cores": sum(by_kind.values()) * done / 1000 / (t1 - t0),
            "canvas": canvas, "drawn": drawn, "processes_gone": len(set(before) - set(after))}


def bare_query(mix, canvas, more):
    """The bare page's address options: the mix, the game's canvas size, then `more` (which
    wins over both)."""
    options = {k: str(mix[k]) for k in ("opaque", "blended", "batches", "pieces")}
    if canvas:
        options.update(width=str(canvas[0]), height=str(canvas[1]))
    options.update(urllib.parse.parse_qsl(more))
    return urllib.parse.urlencode(options)


def cpu_list(text):
    """taskset's form: "0-3,8" -> {0, 1, 2, 3, 8}."""
    cpus = set()
    for part in text.split(","):
        lo, _, hi = part.partition("-")
        cpus.update(range(int(lo), int(hi or lo) + 1))
    return cpus


def span(values, digits=2):
    lo, hi = min(values), max(values)
    return f"{lo:.{digits}f}" if round(lo, digits) == round(hi, digits) else f"{lo:.{digits}f}-{hi:.{digits}f}"


# The game's screens besides the battle, measured alone (no bare page draws them): the same
# battle paused (its pause button tapped at step 200, the pause overlay over it), the main
# menu, and the options screen opened from it by a click of the mouse (so without the focus
# ring, which pulses, the screen stands still).
MENU_QUERY = "seed=7&clock=1700000000&mute=1&frames=1000000"
SCREENS = {
    "battle": GAME_QUERY,
    "paused": GAME_QUERY + "&script=pause.txt",
    "menu": MENU_QUERY,
    "options": MENU_QUERY,
}
OPTIONS_BUTTON = (90, 52)  # the main menu's, in design coordinates (y up)


def click(browser, x, y):
    """A click of the mouse on design coordinates, then two seconds for the screen to settle."""
    left, top, width = browser.evaluate("(() => { const r = document.getElementById('canvas')"
                                        ".getBoundingClientRect(); return [r.left, r.top, r.width]; })()")
    scale = width / 800
    px, py = left + x * scale, top + (480 - y) * scale
    browser.call("Input.dispatchMouseEvent", type="mouseMoved", x=px, y=py)
    for kind in ("mousePressed", "mouseReleased"):
        time.sleep(0.1)
        browser.call("Input.dispatchMouseEvent", type=kind, x=px, y=py, button="left", clickCount=1)
    time.sleep(2)


def open_options(browser):
    # The main menu is up by step 200 of a fresh page.
    browser.wait_for("Module.gameFrames.length >= 200", 60, "the main menu")
    click(browser, *OPTIONS_BUTTON)


SETUPS = {"options": open_options}
SCRIPTS = {"pause.txt": "at 200 tap pauseButton\n"}


def make_site(dist):
    """A folder served as the site: the page's files, the bare page and the screens' scripts."""
    site = tempfile.mkdtemp(prefix="mb-bench-web-site-")
    for name in os.listdir(dist):
        os.symlink(os.path.abspath(os.path.join(dist, name)), os.path.join(site, name))
    shutil.copy(os.path.join(HERE, "bare.html"), os.path.join(site, "bare.html"))
    for name, text in SCRIPTS.items():
        with open(os.path.join(site, name), "w") as f:
            f.write(text)
    return site


def report(name, res):
    kinds = sorted({k for m in res for k in m["by_kind"]}, key=lambda k: -res[0]["by_kind"].get(k, 0))
    shares = ", ".join(f"{k} {span([m['by_kind'].get(k, 0) for m in res])}" for k in kinds
                       if max(m["by_kind"].get(k, 0) for m in res) >= 0.05)
    drawn = [m["drawn"] / m["steps"] for m in res if m.get("drawn") is not None]
    print(f"  {name:14} CPU per step (all processes) {span([m['ms_per_step'] for m in res])} ms, "
          f"{span([m['cores'] for m in res])} cores, {span([m['steps_per_second'] for m in res], 1)} steps/s"
          + (f", {span([100 * d for d in drawn], 0)} % of the steps drawn" if drawn else ""))
    print(f"  {'':14} of which {shares} ms")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--dist", required=True, help="the page's folder (make web)")
    parser.add_argument("--native", help="the native program, for the battle's mix (make build)")
    parser.add_argument("--mix", help="OPAQUE BLENDED BATCHES PIECES instead of a native run")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--steps", type=int, default=600, help="steps counted in each measurement")
    parser.add_argument("--warmup", type=int, default=240, help="steps run before counting")
    parser.add_argument("--game-query", default=GAME_QUERY, help="the battle's address options")
    parser.add_argument("--bare-query", default="", help="more of the bare page's options")
    parser.add_argument("--screens", default="", help="more of the game's screens, measured alone: "
                        + ", ".join(n for n in SCREENS if n != "battle"))
    parser.add_argument("--cpus", help="pin the browsers to these cores (taskset's list, e.g. 0-7)")
    parser.add_argument("--scale", type=float, default=1, help="the screen's device pixels per CSS pixel")
    parser.add_argument("--only", choices=["game", "bare"], help="measure one of the battle's pages only")
    parser.add_argument("--quick", action="store_true", help="one short round: the bench works")
    parser.add_argument("--json", help="write the figures here too")
    args = parser.parse_args()
    if args.quick:
        args.rounds, args.steps, args.warmup = 1, 60, 30
    screens = [s for s in args.screens.split(",") if s]
    unknown = [s for s in screens if s not in SCREENS or s == "battle"]
    if unknown:
        parser.error(f"no screen {unknown[0]}; the screens are " + ", ".join(n for n in SCREENS if n != "battle"))

    if args.cpus:
        # Inherited by the browsers started from here.
        os.sched_setaffinity(0, cpu_list(args.cpus))
    if args.mix:
        opaque, blended, batches, pieces = (float(v) for v in args.mix.split())
        mix = {"opaque": opaque, "blended": blended, "batches": round(batches), "pieces": round(pieces), "line": None}
    elif args.native:
        mix = native_mix(args.native)
    else:
        parser.error("give --native or --mix")

    site = make_site(args.dist)
    logs = tempfile.mkdtemp(prefix="mb-bench-web-logs-")
    server = serve(site)
    base = f"http://127.0.0.1:{server.server_address[1]}"
    canvas = None
    results = {"game": [], "bare": [], **{s: [] for s in screens}}

    def game(name, query, r):
        return measure(f"{base}/index.html?{query}", "Module.gameFrames.length", args.warmup, args.steps,
                       os.path.join(logs, f"{name}-{r}.log"), setup=SETUPS.get(name), scale=args.scale)

    try:
        for r in range(args.rounds):
            if args.only != "bare":
                results["game"].append(game("game", args.game_query, r))
                canvas = results["game"][-1]["canvas"]
            if args.only != "game":
                bare_url = f"{base}/bare.html?" + bare_query(mix, canvas, args.bare_query)
                results["bare"].append(measure(bare_url, "bare.frames", args.warmup, args.steps,
                                               os.path.join(logs, f"bare-{r}.log"), scale=args.scale))
            for s in screens:
                results[s].append(game(s, SCREENS[s], r))
            line = "  ".join(f"{name} {res[-1]['ms_per_step']:.2f} ms/step ({res[-1]['steps_per_second']:.1f}/s)"
                             for name, res in results.items() if res)
            print(f"round {r + 1}: {line}", flush=True)
    finally:
        server.shutdown()
        shutil.rmtree(site, ignore_errors=True)
        shutil.rmtree(logs, ignore_errors=True)

    print(f"pixel mix per step: {mix['opaque']} screens opaque, {mix['blended']} blended, "
          f"{mix['batches']} batches, {mix['pieces']} pieces" + (f" (from \"{mix['line']}\")" if mix["line"] else ""))
    print(f"{args.rounds} interleaved rounds of {args.steps} steps after {args.warmup}, canvas {canvas}, "
          f"window {WINDOW_W}x{WINDOW_H}, {args.scale:g} device pixels a CSS pixel"
          + (f", cores {args.cpus}" if args.cpus else "") + ":")
    names = {"game": "battle t44", "bare": "bare WebGL"}
    for name, res in results.items():
        if res:
            report(names.get(name, name), res)
    if results["game"] and results["bare"]:
        ratios = [g["ms_per_step"] / b["ms_per_step"] for g, b in zip(results["game"], results["bare"])]
        print(f"  battle / bare, round by round: {span(ratios)}x (target 1.3x)")
        results["ratios"] = ratios
    results["mix"] = mix
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results, f, indent=1)
    stalled = [m for res in results.values() if isinstance(res, list) for m in res
               if isinstance(m, dict) and m["steps_per_second"] < 1]
    return 1 if stalled else 0


if __name__ == "__main__":
    sys.exit(main())
