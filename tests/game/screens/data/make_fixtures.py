#!/usr/bin/env python3
"""Writes the small content the screen tests run on: the screens' layouts with the widget
names the game looks up, the pictures and sheets the loading screen loads, 27 tiny animation
files (one of them deliberately broken) and the 52 story pictures. Run it from anywhere; it
rewrites the folder it lives in, and needs nothing beyond Python itself."""
import json
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def out(path):
    full = os.path.join(HERE, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    return full


def pixels(w, h, rgba):
    return bytes(rgba) * (w * h)


def write_png(path, w, h, rgba=(200, 120, 40, 255)):
    raw = b"".join(b"\x00" + bytes(rgba) * w for _ in range(h))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(out(path), "wb") as f:
        f.write(png)


def write_jpeg(path, grey):
    """A baseline JPEG of one 8 x 8 grey block: one DC coefficient, then end of block. Each
    file carries Huffman tables with just the two codes it uses."""
    dc = 8 * (grey - 128)  # the block's DC term with every quantiser at 1
    size = abs(dc).bit_length()
    bits = dc if dc >= 0 else dc + (1 << size) - 1
    stream = "0" + (format(bits, f"0{size}b") if size else "") + "0"  # DC code, DC bits, EOB
    stream += "1" * (-len(stream) % 8)
    data = bytearray()
    for i in range(0, len(stream), 8):
        byte = int(stream[i:i + 8], 2)
        data.append(byte)
        if byte == 0xFF:
            data.append(0)

    def segment(marker, body):
        return bytes([0xFF, marker]) + struct.pack(">H", len(body) + 2) + body

    one_code = bytes([1] + [0] * 15)
    jpeg = b"\xff\xd8"
    jpeg += segment(0xDB, bytes([0]) + bytes([1] * 64))
    jpeg += segment(0xC0, bytes([8]) + struct.pack(">HH", 8, 8) + bytes([1, 1, 0x11, 0]))
    jpeg += segment(0xC4, bytes([0x00]) + one_code + bytes([size]))
    jpeg += segment(0xC4, bytes([0x10]) + one_code + bytes([0x00]))
    jpeg += segment(0xDA, bytes([1, 1, 0x00, 0, 63, 0]))
    jpeg += bytes(data) + b"\xff\xd9"
    with open(out(path), "wb") as f:
        f.write(jpeg)


def write_container(path, w, h):
    data = pixels(w, h, (90, 160, 220, 255))
    payload = zlib.compress(data, 9)
    header = b"MBTX" + struct.pack("<HHIIII", 1, 0, w, h, len(payload), zlib.crc32(data) & 0xFFFFFFFF)
    with open(out(path), "wb") as f:
        f.write(header + payload)


def write_plist(path, texture, size, frames):
    entries = "".join(
        f"    <key>{name}</key>\n    <dict>\n"
        f"      <key>frame</key><string>{{{{{x},{y}}},{{{w},{h}}}}}</string>\n"
        f"      <key>offset</key><string>{{0,0}}</string>\n"
        f"      <key>rotated</key><false/>\n"
        f"      <key>sourceSize</key><string>{{{w},{h}}}</string>\n    </dict>\n"
        for name, (x, y, w, h) in frames.items())
    text = ('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n<dict>\n'
            f"  <key>frames</key>\n  <dict>\n{entries}  </dict>\n"
            "  <key>metadata</key>\n  <dict>\n    <key>format</key><integer>2</integer>\n"
            f"    <key>size</key><string>{{{size[0]},{size[1]}}}</string>\n"
            f"    <key>textureFileName</key><string>{texture}</string>\n  </dict>\n</dict>\n</plist>\n")
    with open(out(path), "w") as f:
        f.write(text)


def write_json(path, doc):
    with open(out(path), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def layout(path, children):
    write_json(path, {"format": "moonblade-layout", "version": 1, "designSize": [800, 480],
                      "root": {"type": "Panel", "name": "root", "size": [800, 480], "children": children}})


def button(name, x, y, picture="ui/button.png"):
    return {"type": "Button", "name": name, "position": [x, y], "normal": {"name": picture}}


def image(name, x, y, picture, sheet=False, children=None):
    w = {"type": "ImageView", "name": name, "position": [x, y], "picture": {"name": picture, "sheet": sheet}}
    if children:
        w["children"] = children
    return w


def digits(name, x, y):
    return {"type": "LabelAtlas", "name": name, "position": [x, y], "atlas": {"name": "ui/digits.png"},
            "cellSize": [14, 20], "startChar": "0", "text": "0"}


# --- pictures ---------------------------------------------------------------------------
write_png("ui/button.png", 100, 50)
write_png("ui/add.png", 40, 40)
write_png("ui/lock.png", 50, 50, (60, 60, 60, 255))
write_png("ui/digits.png", 140, 20, (255, 255, 255, 255))
write_png("ui/picture.png", 120, 80)
write_png("LoadingScene_1/bar.png", 400, 20)
write_png("mapScene_1/map.png", 800, 480, (40, 90, 40, 255))
write_png("mapScene_1/tollgateLocked.png", 40, 40, (80, 80, 80, 255))
write_png("skipButton.png", 60, 30)
for name in ["heroPortrait1.png", "heroPortrait2.png", "heroPortrait3.png", "darts.png"] + [
        f"map/map{a}_{b}.png" for a in (1, 2) for b in (1, 2, 3, 4)]:
    write_png(name, 8, 8)
for k in range(1, 53):
    write_jpeg(f"StoryShow/StoryShow_0{k}.jpg", 40 + k * 4)

# --- sounds: the tests play through the recording backend, which only asks that the file is
# there, so each sound is a short stand-in rather than real audio.
for name in ["music/MainBg.MP3", "music/storyBg.mp3", "music/dartsAnim.mp3"]:
    with open(out(name), "wb") as f:
        f.write(b"stand-in sound for the recording backend\n")

# --- sheets ------------------------------------------------------------------------------
write_container("normal.pvr.ccz", 128, 128)
write_plist("normal.plist", "normal.pvr.ccz", (128, 128), {
    "dartsShow.png": (0, 0, 30, 10), "swordFly.png": (0, 16, 60, 12),
    "music.png": (0, 32, 40, 40), "music_ban.png": (40, 32, 40, 40),
    "sound.png": (80, 32, 40, 40), "sound_ban.png": (0, 80, 40, 40)})
write_container("map/map.pvr.ccz", 32, 32)
write_plist("map/map.plist", "map.pvr.ccz", (32, 32), {"mapMark.png": (0, 0, 16, 16)})
write_json("manifest.json", {"textureKey": ""})

# --- animation files -----------------------------------------------------------------------
ANIMATIONS = [
    "enemy/enemy1/enemy1", "enemy/enemy2/enemy2", "enemy/zhizhu/zhizhu", "enemy/BOSS1/BOSS1",
    "enemy/BOSS2/BOSS2", "enemy/BOSS3/BOSS3", "enemy/enemy7/enemy7", "enemy/enemy8/enemy8",
    "hero/hero"] + [f"effect/{n}/{n}" for n in [
        "enemyBeenHitBlood1", "enemyBeenHitBlood2", "enemyBeenHitBlood3", "enemyBeenHitBlood4",
        "enemyBeenHitBlood5", "enemyBeenHitBlood6", "enemyShowAir", "explosionHit", "explosionHitHero",
        "HeroBeenHitEffect", "JumpDown", "JumpUp", "swordLight", "TiaoXiaKan", "enemyShowLand",
        "daggerAnimation", "spiderSilk", "BossPortraitAnimation"]]
BROKEN = "enemy/enemy8/enemy8"
# Armatures whose size the tests need carry one picture.
PICTURES = {"hero/hero": ("hero.png", 60, 100), "effect/daggerAnimation/daggerAnimation": ("dagger.png", 60, 60),
            "effect/BossPortraitAnimation/BossPortraitAnimation": ("boss.png", 80, 80)}
HERO_MOVEMENTS = ["zhunbei"] + [f"kan{n}" for n in range(1, 13)] + [
    "runkan", "feralswipe", "lunarpounce", "savagefang", "soultempest", "rabidcyclone", "risingmoonslash",
    "kongzhongkan1", "kongzhongkan2", "kongzhongkan3", "kongzhongkan4", "run", "tiao", "jizhong", "dao"]

for stem in ANIMATIONS:
    name = os.path.basename(stem)
    if stem == BROKEN:
        with open(out(stem + ".ExportJson"), "w") as f:
            f.write('{"armatures": [{"name": "enemy8", "bones": [\n')  # cut off: not valid JSON
        continue
    bone = {"name": "body"}
    textures = []
    if stem in PICTURES:
        picture, w, h = PICTURES[stem]
        write_png(os.path.join(os.path.dirname(stem), picture), w, h)
        bone["displays"] = [{"picture": picture}]
        textures = [picture]
    movements = HERO_MOVEMENTS if stem == "hero/hero" else ["idle"]
    write_json(stem + ".ExportJson", {"version": 1, "textures": textures, "armatures": [{
        "name": name, "bones": [bone],
        "movements": [{"name": m, "duration": 10, "loop": m in ("zhunbei", "idle", "run")} for m in movements]}]})

# --- layouts -------------------------------------------------------------------------------
layout("LoadingScene_1/LoadingScene_1.ExportJson", [
    image("LoadingLogo", 400, 300, "ui/picture.png"),
    {"type": "LoadingBar", "name": "LoadingBar", "position": [400, 100],
     "picture": {"name": "LoadingScene_1/bar.png"}, "percent": 100}])

layout("MainMenu_1/MainMenu_1.ExportJson", [
    image("logo", 400, 330, "ui/picture.png"), button("play", 400, 150),
    image("music", 700, 420, "music.png", sheet=True), image("sound", 760, 420, "sound.png", sheet=True)])


def tollgate_position(n):
    return 40 + (n - 1) % 11 * 70, 60 + (n - 1) // 11 * 90


layout("mapScene_1/mapScene_1.ExportJson", [
    image("map", 400, 240, "mapScene_1/map.png", children=[
        image(f"tollgate{n}", *tollgate_position(n), "mapScene_1/tollgateLocked.png") for n in range(1, 45)]),
    button("return", 60, 440), button("skillButton", 300, 440), button("statusButton", 420, 440),
    button("mapButton", 540, 440)])

layout("AttributeScene_1/AttributeScene_1.ExportJson", [
    button("back", 60, 440), button("statusButton", 300, 440), button("skillButton", 420, 440),
    button("mapButton", 540, 440),
    digits("life", 600, 300), digits("blood", 600, 250), digits("atk", 600, 200), digits("soul", 600, 120),
    image("statusLan", 200, 400, "ui/picture.png"), image("heroShow", 200, 200, "ui/picture.png"),
    button("lifeAddButton", 700, 300, "ui/add.png"), button("bloodAddButton", 700, 250, "ui/add.png"),
    button("atkAddButton", 700, 200, "ui/add.png")])

skill_rows = []
for n in range(1, 7):
    y = 380 - (n - 1) * 55
    skill_rows += [button(f"skill{n}Button", 60, y, "ui/add.png"), digits(f"levellabel{n}", 130, y),
                   button(f"levelupButton{n}", 200, y, "ui/add.png")]
combo = []
for n in range(1, 13):
    x, y = 330 + (n - 1) % 4 * 60, 330 - (n - 1) // 4 * 60
    combo.append(button(f"comboButton{n}", x, y, "ui/add.png"))
for n in range(6, 13):
    x, y = 330 + (n - 1) % 4 * 60, 330 - (n - 1) // 4 * 60
    combo.append(button(f"comboLock{n}", x, y, "ui/lock.png"))
layout("SkillScene_1/SkillScene_1.ExportJson", [
    button("backButton", 60, 440), button("statusButton", 300, 440), button("skillButtonUI", 420, 440),
    button("mapButton", 540, 440), digits("soulNum", 700, 440)] + skill_rows + combo)

layout("LevelUpScene_1/LevelUpScene_1.ExportJson", [
    digits("levelNumLeft", 250, 300), digits("damageNumLeft", 250, 250), digits("cdNumLeft", 250, 200),
    digits("levelNumright", 550, 300), digits("damageNumRight", 550, 250), digits("cdNumRight", 550, 200),
    digits("costNum", 400, 150), image("lvRight", 550, 350, "ui/picture.png"),
    image("next", 400, 380, "ui/picture.png"), button("yesButton", 300, 60), button("noButton", 500, 60)])

layout("ComboUnLockScene_1/ComboUnLockScene_1.ExportJson", [
    digits("comboNum", 400, 300), digits("costNum", 400, 200), button("yesButton", 300, 60),
    button("noButton", 500, 60)])
