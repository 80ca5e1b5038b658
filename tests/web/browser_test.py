#!/usr/bin/env python3
"""The browser build in Debian's headless Chromium, served by a local static server:

  story    a first visit plays the story; the back key skips it to the question Classic or
           Relaxed; Relaxed, picked with the keys, is kept after a reload, which asks nothing
  scripted a scripted run in a fresh profile is neither told the story nor asked, and stays Classic
  touchlook on a touch screen a fresh profile starts with the full on-screen controls (Always)
  menu     the main menu appears (the story only once): the canvas has the game's size,
           letterboxed in the window, and the screenshot is a picture, not a blank
  options  the options screen opens from the main menu's button and F10; a changed volume is
           there after a reload (IndexedDB), as is the on-screen controls' look; full screen
           follows the browser's own exit
  install  the manifest parses with no errors and Chromium finds the page installable
  address  hostile script= addresses (other origins, data:, backslashes, leading spaces) are
           refused on the page, nothing is fetched from them; an out-of-range number says why
  portrait a phone held upright shows the "turn your phone" picture and the game's frames stop
           until it is turned back, when the battle shows on the (resized) canvas again
  wakelock the screen's wake lock is held while a battle runs, let go in the pause and while
           the page is hidden (another tab in front), when the game's frames stop too
  battle   a tollgate-1 run recorded by the native build's bot replays in the page to its end,
           with the same outcome as the native replay of the same script (the state dumps
           are compared field by field)
  reload   the save written in that page load is there after a reload (IndexedDB)
  offline  with the server stopped, a reload starts the game from the service worker's cache,
           the recording replays to the same win as native, and the save made offline is kept
  update   a new build served after an old one is used whole on the next visit
  download what a first visit and a later one take from the server
  touch    a finger held right of the joystick's centre moves the hero right
  perf     frame times by the page's clock in a busy battle, and how many steps drew (reported,
           not judged)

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
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools import Browser, DevToolsError  # noqa: E402
from png import picture_stats, read_png  # noqa: E402

SEED, CLOCK = 3, 1700000000
DESIGN_W, DESIGN_H = 800, 480
WINDOW_W, WINDOW_H = 1024, 700


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".webmanifest": "application/manifest+json"}

    def __init__(self, *args, requests=None, **kwargs):
        self.requests = requests
        super().__init__(*args, **kwargs)

    def log_message(self, *args):
        pass

    def do_GET(self):
        if self.requests is not None:
            self.requests.append(self.path)
        super().do_GET()

    def copyfile(self, source, outputfile):
        if self.requests is not None:
            self.requests.append(("sent", os.fstat(source.fileno()).st_size))
        super().copyfile(source, outputfile)


def serve(folder, address="127.0.0.1", port=0, requests=None):
    """A static server of `folder`; `requests` (a list) collects the paths asked for."""
    handler = functools.partial(QuietHandler, directory=folder, requests=requests)
    server = http.server.ThreadingHTTPServer((address, port), handler)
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

    def flushes(self):
        """How many times the page has written its save folder back to IndexedDB so far."""
        return self.browser.evaluate("Module.savesFlushed || 0")

    def wait_flushed(self, since=0, timeout=30):
        """Waits for a write of the save folder after the first `since` ones: pass the count
        taken before a change, or an earlier write (the fresh save's) passes for its own."""
        self.browser.wait_for(f"(Module.savesFlushed || 0) > {since}", timeout,
                              "the saves written to IndexedDB")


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


def key(session, name, code, vk):
    for kind in ("rawKeyDown", "keyUp"):
        session.browser.call("Input.dispatchKeyEvent", type=kind, key=name, code=code,
                             windowsVirtualKeyCode=vk, nativeVirtualKeyCode=vk)


def click(session, x, y):
    """A mouse click on design coordinates (y up), held for a few frames as a hand would."""
    box = session.canvas_box()
    px, py = design_to_page(box, x, y)
    session.browser.call("Input.dispatchMouseEvent", type="mouseMoved", x=px, y=py)
    for kind in ("mousePressed", "mouseReleased"):
        session.wait_frames(session.frames() + 3)
        session.browser.call("Input.dispatchMouseEvent", type=kind, x=px, y=py, button="left", clickCount=1)
    session.wait_frames(session.frames() + 3)


def wait_scene(session, scene, timeout=30):
    deadline = time.time() + timeout
    seen = None
    while time.time() < deadline:
        seen = session.dump_now()["scene"]
        if seen == scene:
            return seen
        time.sleep(0.2)
    raise AssertionError(f"the running scene is {seen}, not {scene}")


def check_story(session):
    session.open(f"seed={SEED}&clock={CLOCK}")
    session.wait_frames(60)
    first = session.dump_now()["scene"]
    assert first == "StoryScene", f"a first visit opened {first}, not the story"
    asked = session.browser.evaluate("Module.options || ''")
    # A screen takes key presses only once it has been up about 0.4 s (the held-key guard).
    session.wait_frames(session.frames() + 30)
    key(session, "Escape", "Escape", 27)
    wait_scene(session, "SoulGainScene")
    # The keyboard alone: the ring starts on Classic; Right, then Enter, picks Relaxed.
    session.wait_frames(session.frames() + 60)
    key(session, "ArrowRight", "ArrowRight", 39)
    session.wait_frames(session.frames() + 5)
    flushed = session.flushes()
    key(session, "Enter", "Enter", 13)
    wait_scene(session, "MainMenu")
    assert page_options(session).get("soul-gain") == "relaxed", f"options: {page_options(session)}"
    session.wait_flushed(flushed)
    # A reload: the answer is kept, and the question is not asked again (nor the story told).
    session.open(f"seed={SEED}&clock={CLOCK}")
    session.wait_frames(60)
    kept = page_options(session)
    assert kept.get("soul-gain") == "relaxed", f"options after the reload: {kept}"
    again = session.dump_now()["scene"]
    assert again != "StoryScene" and again != "SoulGainScene", f"the second visit opened {again}"
    assert "soul-gain = classic" in asked, f"options before the answer: {asked!r}"
    return "the first visit played the story, then asked Classic or Relaxed; Relaxed was kept " \
           f"after a reload, which opened {again}"


def check_scripted_visit(session):
    """A scripted run in a fresh profile is neither told the story nor asked the question."""
    # Long enough for a player's visit to be in its story by then.
    session.open(f"script=menu.txt&seed={SEED}&clock={CLOCK}&dump=1")
    assert session.wait_end(60) == 0, "the scripted run failed"
    dump = json.loads(session.read_file("/run/dump.json"))
    options = page_options(session)
    assert dump["scene"] not in ("StoryScene", "SoulGainScene"), f"a scripted run opened {dump['scene']}"
    assert options.get("soul-gain") == "classic", f"options of a scripted run: {options}"
    return f"the scripted run opened {dump['scene']}, soul gain {options['soul-gain']}"


# Where the options screen's buttons are (content/layouts/data/screens), in design coordinates.
MENU_OPTIONS = (90, 52)
MUSIC_DOWN = (410, 392)
FULLSCREEN = (480, 290)
CONTROLS_LOOK = (480, 146)


def page_options(session):
    text = session.browser.evaluate("Module.options || ''")
    return dict(line.split(" = ", 1) for line in text.splitlines() if " = " in line)


def check_options(session, shots):
    session.open(f"seed={SEED}&clock={CLOCK}")
    session.wait_frames(120)
    wait_scene(session, "MainMenu")
    click(session, *MENU_OPTIONS)
    wait_scene(session, "OptionsScreen")
    for _ in range(2):
        click(session, *MUSIC_DOWN)
    assert page_options(session)["music-volume"] == "80", f"options: {page_options(session)}"
    # The on-screen controls' look: Auto on a page with a mouse; its row goes on to Always.
    look = page_options(session)["on-screen-controls"]
    assert look == "auto", f"the controls' look on a page with a mouse: {look}"
    click(session, *CONTROLS_LOOK)
    assert page_options(session)["on-screen-controls"] == "always", f"options: {page_options(session)}"
    # Full screen on the press, and the browser's own way out.
    click(session, *FULLSCREEN)
    session.browser.wait_for("document.fullscreenElement !== null", 10, "the page to fill the screen")
    session.wait_frames(session.frames() + 10)
    session.browser.evaluate("document.exitFullscreen().then(() => true)")
    session.wait_frames(session.frames() + 10)
    assert session.browser.evaluate("document.fullscreenElement") is None
    session.wait_frames(session.frames() + 20)
    with open(os.path.join(shots, "web-options.png"), "wb") as f:
        f.write(session.browser.screenshot())
    session.wait_flushed()
    # Past the held-key guard of anything the full screen's change brought up.
    session.wait_frames(session.frames() + 30)
    key(session, "Escape", "Escape", 27)
    wait_scene(session, "MainMenu")
    # After a reload: the volume as it was left; F10 opens the screen again, and closes it.
    session.open(f"seed={SEED}&clock={CLOCK}")
    session.wait_frames(120)
    kept = page_options(session)
    assert kept.get("music-volume") == "80", f"options after the reload: {kept}"
    assert kept.get("on-screen-controls") == "always", f"options after the reload: {kept}"
    key(session, "F10", "F10", 121)
    wait_scene(session, "OptionsScreen")
    session.wait_frames(session.frames() + 30)
    key(session, "F10", "F10", 121)
    wait_scene(session, "MainMenu")
    return f"music volume {kept['music-volume']} and on-screen controls {kept['on-screen-controls']} " \
           "after the reload; F10 opens and closes the screen; " \
           "full screen entered on the press and left by the browser"


def check_touch_look(session):
    """On a touch screen a fresh profile starts with the full on-screen controls."""
    session.browser.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    session.open(f"seed={SEED}&clock={CLOCK}")
    session.wait_frames(30)
    coarse = session.browser.evaluate("matchMedia('(pointer: coarse)').matches")
    assert coarse, "the emulated touch screen is not a coarse pointer"
    look = page_options(session).get("on-screen-controls")
    assert look == "always", f"the controls' look on a touch screen: {look}"
    return f"pointer: coarse; the on-screen controls start {look}"


def check_install(session):
    session.open(f"seed={SEED}&clock={CLOCK}")
    session.browser.wait_for("Module.offlineReady", 60, "the service worker")
    manifest = session.browser.call("Page.getAppManifest")
    errors = manifest.get("errors", [])
    assert not errors, f"manifest errors: {errors}"
    parsed = json.loads(manifest["data"])
    assert parsed["display"] == "fullscreen" and parsed["orientation"] == "landscape", parsed
    installability = session.browser.call("Page.getInstallabilityErrors")["installabilityErrors"]
    assert not installability, f"not installable: {installability}"
    for icon in parsed["icons"]:
        size = int(icon["sizes"].split("x")[0])
        got = session.browser.evaluate(
            f"new Promise((done) => {{ const i = new Image(); i.onload = () => done(i.naturalWidth);"
            f" i.onerror = () => done(0); i.src = {json.dumps(icon['src'])}; }})")
        assert got == size, f"{icon['src']}: {got} px wide, the manifest says {size}"
    return f"{manifest['url'].rsplit('/', 1)[-1]} parsed with no errors, no installability errors, " \
           f"icons {', '.join(i['sizes'] for i in parsed['icons'])}"


# Addresses a browser resolves to another origin, or to a scheme other than the page's.
HOSTILE_SCRIPTS = [
    "//127.0.0.2:{evil}/evil.txt",
    "\\\\127.0.0.2:{evil}/evil.txt",
    "/\\127.0.0.2:{evil}/evil.txt",
    "  //127.0.0.2:{evil}/evil.txt",
    "\t//127.0.0.2:{evil}/evil.txt",
    "http://127.0.0.2:{evil}/evil.txt",
    "HTTP://127.0.0.2:{evil}/evil.txt",
    " http://127.0.0.2:{evil}/evil.txt",
    "https://127.0.0.1:{page}/evil.txt",
    "http://user@127.0.0.1:{page}/evil.txt",
    "data:text/plain,quit",
    " data:text/plain,quit",
    "\tdata:text/plain,quit",
    "javascript:alert(1)",
    "blob:http://127.0.0.1:{page}/0",
]


def check_address(session, page_port, evil_port, fetched):
    refused = 0
    for value in HOSTILE_SCRIPTS:
        value = value.format(page=page_port, evil=evil_port)
        fetched.clear()
        session.browser.navigate(f"{session.base}/index.html?script={urllib.parse.quote(value, safe='')}")
        text = session.browser.wait_for("window.Module && Module.pageError", 20, f"the refusal of {value!r}")
        assert "not an address of this site" in text, f"{value!r}: {text}"
        time.sleep(0.3)
        assert session.browser.evaluate("typeof Module.ccall") == "undefined", f"{value!r} started the game"
        assert not fetched, f"{value!r} fetched {fetched}"
        refused += 1
    # A script of the site is still taken, however it is written.
    session.browser.navigate(f"{session.base}/index.html?script=./sub/../quit.txt")
    session.browser.wait_for("window.Module && Module.gameEnded !== null", 60, "the site's script to run")
    assert session.browser.evaluate("Module.gameEnded") == 0
    # Numbers the program refuses: said on the page, not "Loading" for ever.
    session.browser.navigate(f"{session.base}/index.html?frames=99999999999999999999999")
    text = session.browser.wait_for("window.Module && Module.pageError", 60, "the error on the page")
    shown = session.browser.evaluate("document.getElementById('status').textContent")
    assert "could not start" in shown and "frames" in shown, f"shown: {shown!r}"
    return f"{refused} hostile addresses refused with nothing fetched; the site's own script ran; " \
           f"an out-of-range number shows: {shown!r}"


def check_portrait(session, shots):
    session.open(f"tollgate=1&seed={SEED}&clock={CLOCK}&mute=1")
    session.wait_frames(120)
    session.browser.call("Emulation.setDeviceMetricsOverride", width=390, height=780, deviceScaleFactor=1,
                         mobile=True, screenOrientation={"type": "portraitPrimary", "angle": 0})
    session.browser.wait_for("Module.pageAway", 10, "the page to see the phone upright")
    time.sleep(0.5)
    paused = session.frames()
    time.sleep(1.0)
    assert session.frames() == paused, f"frames ran while upright: {paused} -> {session.frames()}"
    shown = session.browser.evaluate("getComputedStyle(document.getElementById('turn')).display")
    assert shown == "flex", f"the picture is {shown}"
    with open(os.path.join(shots, "web-portrait.png"), "wb") as f:
        f.write(session.browser.screenshot())
    session.browser.call("Emulation.clearDeviceMetricsOverride")
    session.browser.wait_for("!Module.pageAway", 10, "the page to see the phone sideways")
    session.wait_frames(paused + 60)
    hidden = session.browser.evaluate("getComputedStyle(document.getElementById('turn')).display")
    assert hidden == "none", f"the picture is still {hidden}"
    # Turning the phone resized (and so cleared) the canvas: the game drew on it again.
    box = session.canvas_box()
    _, _, rows = read_png(session.browser.screenshot())
    lit, colours = picture_stats(rows, int(box["left"]), int(box["top"]), int(box["cw"]) - 1, int(box["ch"]) - 1)
    assert lit > 0.3 and colours > 50, f"the battle looks blank after turning: {lit:.0%} lit, {colours} colours"
    return f"upright: the picture shown, frames held at {paused}; sideways: the game goes on, " \
           f"{lit:.0%} of the canvas lit"


def check_wake_lock(session):
    """Held while the battle runs; a hidden page pauses the game and lets it go, and both come
    back with the page; the pause overlay lets it go too."""
    browser = session.browser
    session.open(f"tollgate=1&seed={SEED}&clock={CLOCK}&mute=1")
    session.wait_frames(120)
    browser.wait_for("Module.wakeLockHeld", 10, "the wake lock in battle")
    # Another tab in front hides the page.
    tab = browser.call("Target.createTarget", url="about:blank")["targetId"]
    browser.wait_for("document.visibilityState === 'hidden' && Module.pageAway", 10, "the page hidden")
    browser.wait_for("!Module.wakeLockHeld", 10, "the wake lock let go while hidden")
    time.sleep(0.3)
    hidden_at = session.frames()
    time.sleep(1.0)
    assert session.frames() == hidden_at, f"frames ran while hidden: {hidden_at} -> {session.frames()}"
    browser.call("Target.closeTarget", targetId=tab)
    browser.wait_for("document.visibilityState === 'visible' && !Module.pageAway", 10, "the page shown")
    session.wait_frames(hidden_at + 60)
    browser.wait_for("Module.wakeLockHeld", 10, "the wake lock again in battle")
    key(session, "p", "KeyP", 80)
    browser.wait_for("!Module.wakeLockHeld", 10, "the wake lock let go in the pause")
    return f"held in battle; hidden: frames held at {hidden_at} and the lock let go; shown: both back; " \
           "let go when paused"


def check_battle(session, script_name, native_dump, shots, out):
    session.open(f"script={script_name}&dump=1")
    # A picture of the battle, a while into it.
    battle_frame = native_dump["battleShotFrame"]
    session.wait_frames(battle_frame, timeout=180)
    with open(os.path.join(shots, "web-battle.png"), "wb") as f:
        f.write(session.browser.screenshot())
    status = session.wait_end(timeout=300)
    assert status == 0, f"the run ended with status {status}"
    g_web, differing = compare_with_native(session, native_dump["dump"], out, "web")
    session.wait_flushed()
    assert session.browser.evaluate("Module.vibrations") > 0, "no hit or kill was sent to the vibration"
    return f"won, {g_web['heroSoul']} souls banked, {len(differing)} dump fields differ; " \
           f"{session.browser.evaluate('Module.vibrations')} vibration pulses"


def compare_with_native(session, expected, out, name):
    """The page's end-of-run dump against the native replay's: the same state, field by field."""
    web_dump = json.loads(session.read_file("/run/dump.json"))
    with open(os.path.join(out, f"{name}-dump.json"), "w") as f:
        json.dump(web_dump, f, indent=1, sort_keys=True)
    g_native, g_web = expected["global"], web_dump["global"]
    assert web_dump["frame"] == expected["frame"], f"frames {web_dump['frame']} vs {expected['frame']}"
    assert g_web["heroSoul"] == g_native["heroSoul"], f"souls {g_web['heroSoul']} vs {g_native['heroSoul']}"
    assert g_web["isTollgateLock"]["2"] is False, "tollgate 2 is still locked: the battle was not won"
    differing = compare_dumps(expected, web_dump)
    with open(os.path.join(out, f"{name}-dump-differences.txt"), "w") as f:
        for key, a, b in differing:
            f.write(f"{key}: native {a!r}, web {b!r}\n")
    assert not differing, f"{len(differing)} dump fields differ from native, first {differing[:3]}"
    return g_web, differing


class Site:
    """The page's static server on one port of 127.0.0.1 (the origin stays across restarts,
    as the service worker needs): stopped for the offline visit, restarted with a new build."""

    def __init__(self, folder):
        self.requests = []
        self.folder = folder
        self.server = serve(folder, requests=self.requests)
        self.port = self.server.server_address[1]

    def stop(self):
        if self.server:
            self.server.shutdown()
            self.server.server_close()
            self.server = None

    def start(self, folder):
        self.stop()
        self.folder = folder
        self.server = serve(folder, port=self.port, requests=self.requests)


def check_offline(session, site, native_dump, out):
    session.browser.wait_for("Module.offlineReady && navigator.serviceWorker.controller !== null", 60,
                             "the service worker to control the page")
    # The recording is a file of the site like any other: kept once it has been fetched.
    session.browser.evaluate("fetch('tollgate1.txt').then((r) => r.ok)")
    site.stop()
    # A fresh save for the replay (the service worker's cache stays), as the native replay had.
    session.browser.call("Storage.clearDataForOrigin", origin=session.base, storageTypes="indexeddb")
    session.open("script=tollgate1.txt&dump=1")
    status = session.wait_end(timeout=300)
    assert status == 0, f"the offline run ended with status {status}"
    g_web, _ = compare_with_native(session, native_dump, out, "offline")
    session.wait_flushed()
    session.open("frames=30&dump=1")
    assert session.wait_end(timeout=120) == 0
    kept = json.loads(session.read_file("/run/dump.json"))["global"]
    assert kept["heroSoul"] == g_web["heroSoul"] and kept["isTollgateLock"]["2"] is False, \
        f"the offline save was lost: {kept['heroSoul']} souls"
    return f"no server: the page started from the cache, the replay won with the native dump, " \
           f"and its save ({kept['heroSoul']} souls, tollgate 2 open) was there after another reload"


def sent_bytes(requests):
    return sum(r[1] for r in requests if isinstance(r, tuple))


def check_download(session, site):
    """What a first visit and a later one take from the server (bodies, before compression)."""
    site.requests.clear()
    session.open(f"seed={SEED}&clock={CLOCK}&mute=1")
    session.browser.wait_for("Module.offlineReady", 60, "the service worker")
    session.browser.wait_for("caches.keys().then((k) => k.some((n) => n.startsWith('moonblade-build-')))", 60,
                             "the build's cache")
    first = sent_bytes(site.requests)
    site.requests.clear()
    session.open(f"seed={SEED}&clock={CLOCK}&mute=1")
    session.wait_frames(30)
    later = sent_bytes(site.requests)
    later_paths = [r for r in site.requests if not isinstance(r, tuple)]
    total = sum(os.path.getsize(os.path.join(site.folder, n)) for n in os.listdir(site.folder)
                if n.startswith("moonblade."))
    assert first <= total * 1.05, f"the first visit took {first} bytes for {total} of game files: a second download"
    assert later < 100_000, f"a later visit took {later} bytes: {later_paths}"
    return f"first visit {first / 1e6:.2f} MB, later visit {later / 1e3:.1f} kB ({', '.join(later_paths)})"


def check_update(session, site, dist, out):
    """A new build after an old one: the next visit uses the new build's page, script, wasm and
    data, and the old build's files go from the cache."""
    old = session.browser.evaluate("Module.build")
    new = "%016x" % (int(old, 16) ^ 0xFFFF)
    folder = os.path.join(out, "site-new")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name in os.listdir(dist):
        source = os.path.join(dist, name)
        if name in ("index.html", "sw.js"):
            with open(source) as f:
                text = f.read()
            assert old in text, f"{name} does not carry the build {old}"
            with open(os.path.join(folder, name), "w") as f:
                f.write(text.replace(old, new))
        else:
            os.symlink(os.path.abspath(source), os.path.join(folder, name))
    site.start(folder)
    site.requests.clear()
    session.open(f"seed={SEED}&clock={CLOCK}&mute=1")
    session.wait_frames(30)
    assert session.browser.evaluate("Module.build") == new, "the next visit still ran the old page"
    loaded = session.browser.evaluate(
        "performance.getEntriesByType('resource').map((e) => e.name)"
        ".filter((n) => /moonblade\\.(js|wasm|data)/.test(n))")
    builds = {urllib.parse.parse_qs(urllib.parse.urlparse(n).query).get("v", ["?"])[0] for n in loaded}
    assert builds == {new}, f"the visit loaded files of builds {builds}: {loaded}"
    # The new worker takes over and caches the new build whole.
    session.browser.wait_for(f"caches.has('moonblade-build-{new}')", 60, "the new build's cache")
    session.browser.wait_for(
        f"caches.open('moonblade-build-{new}').then((c) => c.keys()).then((k) => k.length >= 8)", 60,
        "the new build's files cached")
    return f"build {old} then {new}: the next visit ran {new} whole ({len(loaded)} files)"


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
    drawn = sum(1 for f in frames if f[3])
    steps_per_second = 1000 * (len(frames) - 1) / (times[-1] - times[0])
    return {
        "tollgate": tollgate, "enemies alive at the end": state["aliveEnemyNum"],
        "steps per second": round(steps_per_second, 2),
        "frame spacing mean ms": round(sum(spacing) / len(spacing), 2),
        "frame spacing p99 ms": round(percentile(spacing, 99), 2),
        "step work mean ms": round(sum(work) / len(work), 2),
        "step work p99 ms": round(percentile(work, 99), 2),
        "steps drawn": f"{drawn} of {len(frames)}",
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

    with open(os.path.join(site, "quit.txt"), "w") as f:
        f.write("at 5 quit\n")
    with open(os.path.join(site, "menu.txt"), "w") as f:
        f.write("at 240 quit\n")
    server = Site(site)
    base = f"http://127.0.0.1:{server.port}"
    # Another origin on this machine, which the page must never fetch from.
    evil_requests = []
    evil = serve(site, address="127.0.0.2", requests=evil_requests)
    results, passed, failed = {}, 0, 0
    browsers = []

    def new_session(log_name):
        """A browser with a fresh profile: a first visit."""
        browser = Browser(os.path.join(out, log_name), WINDOW_W, WINDOW_H)
        browsers.append(browser)
        for permission in ("screen-wake-lock", "wake-lock"):
            try:
                browser.call("Browser.setPermission", permission={"name": permission}, setting="granted",
                             origin=base)
                break
            except DevToolsError:
                continue
        return Session(browser, base)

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
            for line in browsers[-1].console_lines()[-30:]:
                print("  page: " + line)
            return None

    try:
        # The screens, in a profile of their own: their save is not the battle's.
        screens = new_session("chromium-screens.log")
        run("story", check_story, screens)
        run("scripted", check_scripted_visit, new_session("chromium-scripted.log"))
        run("touchlook", check_touch_look, new_session("chromium-touch-look.log"))
        run("menu", check_menu, screens, shots)
        run("options", check_options, screens, shots)
        run("install", check_install, screens)
        run("address", check_address, screens, server.port, evil.server_address[1], evil_requests)
        run("portrait", check_portrait, screens, shots)
        run("wakelock", check_wake_lock, screens)

        run("download", check_download, new_session("chromium-download.log"), server)
        session = new_session("chromium.log")
        battle = run("battle", check_battle, session, "tollgate1.txt",
                     {"dump": native_dump, "battleShotFrame": max(1, last_frame - 240)}, shots, out)
        if battle:
            run("reload", check_reload, session, native_dump)
            run("offline", check_offline, session, server, native_dump, out)
        else:
            failed += 2
            print("FAIL reload, offline: need the battle's save")
        server.start(site)
        run("update", check_update, session, server, args.dist, out)
        server.start(site)
        run("touch", check_touch, session)
        if not args.no_perf:
            perf = run("perf", measure_perf, session, args.perf_tollgate)
            if perf:
                results["perf"] = perf
                print("  " + json.dumps(perf))
    finally:
        with open(os.path.join(out, "page-console.txt"), "w") as f:
            for browser in browsers:
                f.write("\n".join(browser.console_lines()) + "\n")
        for browser in browsers:
            browser.close()
        server.stop()
        evil.shutdown()
    with open(os.path.join(out, "results.json"), "w") as f:
        json.dump(results, f, indent=1)
    print(f"browser test: {time.time() - began:.0f} s")
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
