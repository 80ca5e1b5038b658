#!/usr/bin/env python3
"""The browser build in Debian's headless Chromium, served by a local static server:

  menu     the main menu appears: the canvas has the game's size, letterboxed in the window,
           and the screenshot is a picture, not a blank
  battle   a tollgate-1 run recorded by the native build's bot replays in the page to its end,
           with the same outcome as the native replay of the same script (the state dumps
           are compared field by field)
  reload   the save written in that page load is there after a reload (IndexedDB)
  touch    a finger held right of the joystick's centre moves the hero right
  perf     frame times by the page's clock in a busy battle (reported, not judged)

Prints one line per check and "N passed, N failed" at the end; exits non-zero on a failure.
"""

import argparse
import functools
import http.server
import json
import os
import shutil
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools import Browser, DevToolsError  # noqa: E402
from png import picture_stats, read_png  # noqa: E402

SEED, CLOCK = 3, 1700000000
DESIGN_W, DESIGN_H = 800, 480
WINDOW_W, WINDOW_H = 1024, 700


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm"}

    def log_message(self, *args):
        pass


def serve(folder):
    handler = functools.partial(QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def native(program, *args, data_dir):
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    shutil.rmtree(data_dir, ignore_errors=True)
    result = subprocess.run([program, "--headless", "--data-dir", data_dir, *args], env=env,
                            capture_output=True, text=True, timeout=600)
    if result.returncode != 0:
        raise RuntimeError(f"native run {args} failed ({result.returncode}):\n{result.stderr}")
    return result


def flatten(value, prefix=""):
    """A dump as {"battle.hero.x": 266.6, ...}."""
    if isinstance(value, dict):
        out = {}
        for k, v in value.items():
            out.update(flatten(v, f"{prefix}{k}."))
        return out
    if isinstance(value, list):
        out = {}
        for i, v in enumerate(value):
            out.update(flatten(v, f"{prefix}{i}."))
        return out
    return {prefix[:-1]: value}


def compare_dumps(native_dump, web_dump):
    a, b = flatten(native_dump), flatten(web_dump)
    differing = []
    for key in sorted(set(a) | set(b)):
        if a.get(key, "<missing>") != b.get(key, "<missing>"):
            differing.append((key, a.get(key, "<missing>"), b.get(key, "<missing>")))
    return differing


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


class Session:
    def __init__(self, browser, base):
        self.browser, self.base = browser, base

    def open(self, query, timeout=120):
        self.browser.navigate(f"{self.base}/index.html?{query}")
        self.browser.wait_for("window.Module && (Module.gameFrames.length > 0 || Module.gameEnded !== null)",
                              timeout, "the game's first frame")

    def frames(self):
        return self.browser.evaluate("Module.gameFrames.length")

    def wait_frames(self, n, timeout=120):
        self.browser.wait_for(f"Module.gameFrames.length >= {n} || Module.gameEnded !== null", timeout,
                              f"{n} frames")

    def wait_end(self, timeout):
        return self.browser.wait_for("Module.gameEnded !== null ? [Module.gameEnded] : null", timeout,
                                     "the end of the run")[0]

    def read_file(self, path):
        return self.browser.evaluate(f"FS.readFile({json.dumps(path)}, {{encoding: 'utf8'}})")

    def dump_now(self):
        ok = self.browser.evaluate("Module.ccall('moonbladeDump', 'number', ['string'], ['/run/now.json'])")
        if not ok:
            raise AssertionError("the page's dump hook wrote nothing")
        return json.loads(self.read_file("/run/now.json"))

    def canvas_box(self):
        return self.browser.evaluate("(() => { const c = document.getElementById('canvas');"
                                     " const r = c.getBoundingClientRect();"
                                     " return {w: c.width, h: c.height, left: r.left, top: r.top,"
                                     " cw: r.width, ch: r.height, vw: window.innerWidth, vh: window.innerHeight}; })()")

    def wait_flushed(self, timeout=30):
        self.browser.wait_for("(Module.savesFlushed || 0) > 0", timeout, "the saves written to IndexedDB")


def design_to_page(box, x, y):
    """Design coordinates (y up) to the page's CSS pixels."""
    scale = box["cw"] / DESIGN_W
    return box["left"] + x * scale, box["top"] + (DESIGN_H - y) * scale


def check_menu(session, shots):
    session.open(f"seed={SEED}&clock={CLOCK}")
    session.wait_frames(150)
    box = session.canvas_box()
    # SDL keeps the canvas's pixels at its shown size (sharp at any scale); the page gives it
    # the game's shape, as large as the window allows.
    assert abs(box["w"] - box["cw"]) <= 1 and abs(box["h"] - box["ch"]) <= 1, \
        f"canvas of {box['w']} x {box['h']} pixels shown at {box['cw']} x {box['ch']}"
    scale = min(box["vw"] / DESIGN_W, box["vh"] / DESIGN_H)
    assert abs(box["cw"] - DESIGN_W * scale) <= 1 and abs(box["ch"] - DESIGN_H * scale) <= 1, \
        f"canvas shown at {box['cw']} x {box['ch']}, not letterboxed to the window"
    png = session.browser.screenshot()
    width, height, rows = read_png(png)
    lit, colours = picture_stats(rows, int(box["left"]), int(box["top"]), int(box["cw"]) - 1, int(box["ch"]) - 1)
    assert lit > 0.3 and colours > 50, f"the menu looks blank: {lit:.0%} lit, {colours} colours"
    scene = session.dump_now()["scene"]
    assert scene == "MainMenuScene" or "Menu" in scene, f"the running scene is {scene}"
    with open(os.path.join(shots, "web-main-menu.png"), "wb") as f:
        f.write(png)
    # Sound waits for the player's first gesture: a tap on an empty corner of the menu.
    audio = "Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'"
    before = session.browser.evaluate(audio)
    x, y = design_to_page(box, 20, DESIGN_H - 20)
    for kind in ("mousePressed", "mouseReleased"):
        session.browser.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)
    after = session.browser.wait_for(f"({audio}) === 'running' ? 'running' : null", 10, "the sound to start")
    return f"{scene}, canvas {box['w']}x{box['h']} shown at {box['cw']:.0f}x{box['ch']:.0f}, " \
           f"{lit:.0%} lit, {colours} colours; sound {before} before the first tap, {after} after"


def check_battle(session, script_name, native_dump, shots, out):
    session.open(f"script={script_name}&dump=1")
    # A picture of the battle, a while into it.
    battle_frame = native_dump["battleShotFrame"]
    session.wait_frames(battle_frame, timeout=180)
    with open(os.path.join(shots, "web-battle.png"), "wb") as f:
        f.write(session.browser.screenshot())
    status = session.wait_end(timeout=300)
    assert status == 0, f"the run ended with status {status}"
    web_dump = json.loads(session.read_file("/run/dump.json"))
    with open(os.path.join(out, "web-dump.json"), "w") as f:
        json.dump(web_dump, f, indent=1, sort_keys=True)
    expected = native_dump["dump"]
    g_native, g_web = expected["global"], web_dump["global"]
    assert web_dump["frame"] == expected["frame"], f"frames {web_dump['frame']} vs {expected['frame']}"
    assert g_web["heroSoul"] == g_native["heroSoul"], f"souls {g_web['heroSoul']} vs {g_native['heroSoul']}"
    assert g_web["isTollgateLock"]["2"] is False, "tollgate 2 is still locked: the battle was not won"
    differing = compare_dumps(expected, web_dump)
    with open(os.path.join(out, "dump-differences.txt"), "w") as f:
        for key, a, b in differing:
            f.write(f"{key}: native {a!r}, web {b!r}\n")
    session.wait_flushed()
    return f"won, {g_web['heroSoul']} souls banked, {len(differing)} dump fields differ " \
                     f"(list in {out}/dump-differences.txt)"


def check_reload(session, won_dump):
    session.open("frames=30&dump=1")
    assert session.wait_end(timeout=120) == 0
    reloaded = json.loads(session.read_file("/run/dump.json"))["global"]
    assert reloaded["heroSoul"] == won_dump["global"]["heroSoul"], \
        f"souls after the reload: {reloaded['heroSoul']}, saved {won_dump['global']['heroSoul']}"
    assert reloaded["isTollgateLock"]["2"] is False, "tollgate 2 locked again after the reload"
    return f"{reloaded['heroSoul']} souls and tollgate 2 open after the reload"


def check_touch(session):
    """The hero runs right in a side-scroller: it steps a little way right, then the map
    scrolls left under it (the layers' offsets fall)."""
    session.open(f"tollgate=1&seed={SEED}&clock={CLOCK}")
    session.wait_frames(120)
    before = session.dump_now()["battle"]
    centre = before["rocker"]["stickPoint"]
    box = session.canvas_box()
    x, y = design_to_page(box, centre[0] + 40, centre[1])
    touch = lambda kind, points: session.browser.call("Input.dispatchTouchEvent", type=kind, touchPoints=points)
    touch("touchStart", [{"x": x, "y": y, "id": 1}])
    start = session.frames()
    session.wait_frames(start + 60)
    touch("touchMove", [{"x": x + 2, "y": y, "id": 1}])
    session.wait_frames(start + 90)
    during = session.dump_now()["battle"]
    touch("touchEnd", [])
    session.wait_frames(session.frames() + 10)
    after = session.dump_now()["battle"]
    stepped = during["hero"]["x"] - before["hero"]["x"]
    scrolled = before["mapLayer1A"] - during["mapLayer1A"]
    assert during["rocker"]["horizontalDirection"] == 2, f"joystick while held: {during['rocker']}"
    assert stepped > 5 and scrolled > 50, f"the hero stepped {stepped:.1f} and the map scrolled {scrolled:.1f}"
    assert after["rocker"]["horizontalDirection"] == 0, f"joystick after the finger left: {after['rocker']}"
    return f"hero x {before['hero']['x']:.1f} -> {during['hero']['x']:.1f}, map scrolled {scrolled:.0f} " \
           f"with the finger held right of the joystick's centre; released with it"


def measure_perf(session, tollgate, seconds=20):
    session.open(f"tollgate={tollgate}&seed={SEED}&clock={CLOCK}&mute=1")
    session.wait_frames(120)
    first = session.frames()
    session.wait_frames(first + seconds * 60, timeout=seconds * 3 + 60)
    frames = session.browser.evaluate("Module.gameFrames")[first:]
    state = session.dump_now()["battle"]
    times = [f[1] for f in frames]
    # The page's animation frames (each ran one step or more): their spacing and the work.
    spacing = [b - a for a, b in zip(times, times[1:]) if b > a]
    work = [f[2] for f in frames]
    steps_per_second = 1000 * (len(frames) - 1) / (times[-1] - times[0])
    return {
        "tollgate": tollgate, "enemies alive at the end": state["aliveEnemyNum"],
        "steps per second": round(steps_per_second, 2),
        "frame spacing mean ms": round(sum(spacing) / len(spacing), 2),
        "frame spacing p99 ms": round(percentile(spacing, 99), 2),
        "step work mean ms": round(sum(work) / len(work), 2),
        "step work p99 ms": round(percentile(work, 99), 2),
    }


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dist", required=True, help="the page's folder (make web)")
    parser.add_argument("--native", required=True, help="the native program (make build)")
    parser.add_argument("--out", required=True, help="a folder for the run's files")
    parser.add_argument("--screenshots", help="where the screenshots go (default: --out)")
    parser.add_argument("--perf-tollgate", type=int, default=12)
    parser.add_argument("--no-perf", action="store_true")
    args = parser.parse_args()
    began = time.time()
    out = os.path.abspath(args.out)
    shutil.rmtree(out, ignore_errors=True)
    site = os.path.join(out, "site")
    os.makedirs(site)
    shots = os.path.abspath(args.screenshots or out)
    os.makedirs(shots, exist_ok=True)
    for name in os.listdir(args.dist):
        os.symlink(os.path.abspath(os.path.join(args.dist, name)), os.path.join(site, name))

    # The native build's bot wins tollgate 1 from a fresh save and records it; the native
    # replay of that recording is what the page must reproduce.
    script = os.path.join(site, "tollgate1.txt")
    native(args.native, "--autoplay", "--autoplay-until", "1", "--seed", str(SEED), "--clock", str(CLOCK),
           "--record", script, data_dir=os.path.join(out, "native-record"))
    native_dump_path = os.path.join(out, "native-dump.json")
    native(args.native, "--script", script, "--dump", native_dump_path, data_dir=os.path.join(out, "native-replay"))
    with open(native_dump_path) as f:
        native_dump = json.load(f)
    last_frame = native_dump["frame"]

    server = serve(site)
    base = f"http://127.0.0.1:{server.server_address[1]}"
    results, passed, failed = {}, 0, 0
    browser = Browser(os.path.join(out, "chromium.log"), WINDOW_W, WINDOW_H)
    session = Session(browser, base)

    def run(name, check, *check_args):
        nonlocal passed, failed
        started = time.time()
        try:
            detail = check(*check_args)
            passed += 1
            print(f"PASS {name} ({time.time() - started:.1f} s): {detail}", flush=True)
            return detail
        except (AssertionError, DevToolsError, RuntimeError, KeyError, TypeError) as error:
            failed += 1
            print(f"FAIL {name} ({time.time() - started:.1f} s): {type(error).__name__}: {error}", flush=True)
            for line in browser.console_lines()[-30:]:
                print("  page: " + line)
            return None

    try:
        run("menu", check_menu, session, shots)
        battle = run("battle", check_battle, session, "tollgate1.txt",
                     {"dump": native_dump, "battleShotFrame": max(1, last_frame - 240)}, shots, out)
        if battle:
            run("reload", check_reload, session, native_dump)
        else:
            failed += 1
            print("FAIL reload: needs the battle's save")
        run("touch", check_touch, session)
        if not args.no_perf:
            perf = run("perf", measure_perf, session, args.perf_tollgate)
            if perf:
                results["perf"] = perf
                print("  " + json.dumps(perf))
    finally:
        with open(os.path.join(out, "page-console.txt"), "w") as f:
            f.write("\n".join(browser.console_lines()))
        browser.close()
        server.shutdown()
    with open(os.path.join(out, "results.json"), "w") as f:
        json.dump(results, f, indent=1)
    print(f"browser test: {time.time() - began:.0f} s")
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
