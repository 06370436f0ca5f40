#!/usr/bin/env python3
"""Writes the button pictures of the prompts under assets/data/glyphs/: one PNG atlas and one SpriteSet
per controller kind (keyboard and mouse, Xbox-style gamepad, PlayStation-style gamepad).

Every picture is drawn here from simple shapes (key caps, round face buttons, a mouse, a d-pad) with
labels set in the game's own DejaVu font through stb_truetype, so the project owns them outright
(CC0, see assets/data/glyphs/LICENSE.md). Sprite names are the control names that bindings produce once
"<Keyboard>/" and "<Gamepad>/" are taken off; mouse sprites keep their whole path.

Run it again after changing a picture: tools/make_glyphs.py [output folder]
"""
import ctypes
import json
import math
import os
import sys

from pngwrite import rgba_png

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FONT = os.path.join(ROOT, "assets", "fonts", "DejaVuSans-Bold.ttf")
H = 64          # every sprite is this tall; wide keys are wider
ATLAS_W = 1024


# ---------------------------------------------------------------- text through stb_truetype

class Font:
    def __init__(self, path):
        self.lib = ctypes.CDLL("libstb.so")
        self.data = open(path, "rb").read()
        self.buf = ctypes.create_string_buffer(self.data, len(self.data))
        self.info = ctypes.create_string_buffer(1024)   # stbtt_fontinfo is far smaller
        lib = self.lib
        lib.stbtt_InitFont.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int]
        lib.stbtt_ScaleForPixelHeight.argtypes = [ctypes.c_void_p, ctypes.c_float]
        lib.stbtt_ScaleForPixelHeight.restype = ctypes.c_float
        lib.stbtt_GetCodepointBitmap.argtypes = [ctypes.c_void_p, ctypes.c_float, ctypes.c_float, ctypes.c_int,
                                                 ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                                 ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
        lib.stbtt_GetCodepointBitmap.restype = ctypes.POINTER(ctypes.c_ubyte)
        lib.stbtt_FreeBitmap.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        lib.stbtt_GetCodepointHMetrics.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.POINTER(ctypes.c_int),
                                                   ctypes.POINTER(ctypes.c_int)]
        lib.stbtt_GetFontVMetrics.argtypes = [ctypes.c_void_p] + [ctypes.POINTER(ctypes.c_int)] * 3
        if not lib.stbtt_InitFont(self.info, self.buf, 0):
            raise SystemExit("cannot read " + path)

    def width(self, text, px):
        s = self.lib.stbtt_ScaleForPixelHeight(self.info, px)
        adv, lsb = ctypes.c_int(), ctypes.c_int()
        w = 0.0
        for ch in text:
            self.lib.stbtt_GetCodepointHMetrics(self.info, ord(ch), ctypes.byref(adv), ctypes.byref(lsb))
            w += adv.value * s
        return w

    def draw(self, img, text, px, cx, cy, color):
        """Centred on (cx, cy): horizontally by advance, vertically by the cap height."""
        s = self.lib.stbtt_ScaleForPixelHeight(self.info, px)
        asc, desc, gap = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
        self.lib.stbtt_GetFontVMetrics(self.info, ctypes.byref(asc), ctypes.byref(desc), ctypes.byref(gap))
        cap = 0.72 * px   # DejaVu's capitals are about 0.72 of the pixel height
        baseline = cy + cap / 2
        x = cx - self.width(text, px) / 2
        adv, lsb = ctypes.c_int(), ctypes.c_int()
        for ch in text:
            w, h, xo, yo = ctypes.c_int(), ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
            bmp = self.lib.stbtt_GetCodepointBitmap(self.info, s, s, ord(ch), ctypes.byref(w), ctypes.byref(h),
                                                    ctypes.byref(xo), ctypes.byref(yo))
            if bmp:
                ox, oy = int(round(x)) + xo.value, int(round(baseline)) + yo.value
                for j in range(h.value):
                    for i in range(w.value):
                        a = bmp[j * w.value + i] / 255.0
                        if a > 0:
                            img.blend(ox + i, oy + j, color, a)
                self.lib.stbtt_FreeBitmap(bmp, None)
            self.lib.stbtt_GetCodepointHMetrics(self.info, ord(ch), ctypes.byref(adv), ctypes.byref(lsb))
            x += adv.value * s


# ---------------------------------------------------------------- a tiny RGBA canvas with SDF shapes

class Image:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]

    def blend(self, x, y, color, a):
        if not (0 <= x < self.w and 0 <= y < self.h):
            return
        a *= color[3] if len(color) > 3 else 1.0
        p = self.px[y * self.w + x]
        out_a = a + p[3] * (1 - a)
        if out_a <= 0:
            return
        for k in range(3):
            p[k] = (color[k] * a + p[k] * p[3] * (1 - a)) / out_a
        p[3] = out_a

    def fill(self, sdf, color, box=None):
        """Fills where the signed distance is below 0, with a one-pixel soft edge."""
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        for y in range(max(0, int(y0) - 1), min(self.h, int(y1) + 2)):
            for x in range(max(0, int(x0) - 1), min(self.w, int(x1) + 2)):
                d = sdf(x + 0.5, y + 0.5)
                a = min(1.0, max(0.0, 0.5 - d))
                if a > 0:
                    self.blend(x, y, color, a)

    def paste(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                self.px[(oy + y) * self.w + ox + x] = list(other.px[y * other.w + x])

    def png(self):
        rows = []
        for y in range(self.h):
            row = bytearray()
            for x in range(self.w):
                row += bytes(int(round(max(0.0, min(1.0, v)) * 255)) for v in self.px[y * self.w + x])
            rows.append(row)
        return rgba_png(self.w, self.h, rows)


def rbox(cx, cy, hw, hh, r):
    def f(x, y):
        qx, qy = abs(x - cx) - hw + r, abs(y - cy) - hh + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return f


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(sdf, width):
    return lambda x, y: abs(sdf(x, y)) - width / 2


def segment(ax, ay, bx, by, r):
    def f(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - vx * t, py - vy * t) - r
    return f


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def hexc(s, a=1.0):
    s = s.lstrip("#")
    return (int(s[0:2], 16) / 255, int(s[2:4], 16) / 255, int(s[4:6], 16) / 255, a)


INK = hexc("#1E1E24")
WHITE = hexc("#F4F4F4")
SHADE = hexc("#000000", 0.35)


# ---------------------------------------------------------------- the pictures

def label_px(font, text, max_w):
    px = 34 if len(text) == 1 else 24
    while px > 12 and font.width(text, px) > max_w:
        px -= 1
    return px


def key_cap(font, label):
    px = 34 if len(label) == 1 else 22
    w = 64 if font.width(label, px) <= 40 else int(math.ceil((font.width(label, px) + 28) / 16.0)) * 16
    img = Image(w, H)
    img.fill(rbox(w / 2, H / 2 + 2, w / 2 - 3, H / 2 - 5, 9), SHADE)
    img.fill(rbox(w / 2, H / 2, w / 2 - 3, H / 2 - 5, 9), hexc("#5A5A66"))
    img.fill(rbox(w / 2, H / 2 - 2, w / 2 - 6, H / 2 - 9, 7), hexc("#ECECEF"))
    font.draw(img, label, label_px(font, label, w - 16), w / 2, H / 2 - 2, INK)
    return img


def mouse(font, part):
    img = Image(H, H)
    cx, cy = 32, 33
    body = rbox(cx, cy, 17, 25, 15)
    img.fill(rbox(cx, cy + 2, 17, 25, 15), SHADE)
    img.fill(body, hexc("#ECECEF"))
    img.fill(ring(body, 3), hexc("#5A5A66"))
    accent = hexc("#E8A33A")
    # The two buttons are the upper corners of the body; the wheel sits between them.
    left = lambda x, y: max(body(x, y), x - (cx - 1.5), y - (cy - 5))
    right = lambda x, y: max(body(x, y), (cx + 1.5) - x, y - (cy - 5))
    if part == "leftButton":
        img.fill(left, accent)
    elif part == "rightButton":
        img.fill(right, accent)
    img.fill(segment(cx, cy - 24, cx, cy - 5, 1.2), hexc("#5A5A66"))
    img.fill(segment(cx - 16, cy - 5, cx + 16, cy - 5, 1.2), hexc("#5A5A66"))
    wheel = rbox(cx, cy - 15, 3.5, 6, 3)
    img.fill(wheel, accent if part in ("middleButton", "scroll", "scroll/y", "scroll/x") else hexc("#9A9AA6"))
    if part in ("scroll", "scroll/y"):
        img.fill(union(segment(cx + 10, cy + 4, cx + 10, cy + 16, 1.6)), INK)
        img.fill(lambda x, y: max(abs(x - (cx + 10)) - (y - (cy - 1)) * 0.8, (cy - 1) - y, y - (cy + 5)), INK)
        img.fill(lambda x, y: max(abs(x - (cx + 10)) - ((cy + 21) - y) * 0.8, y - (cy + 21), (cy + 15) - y), INK)
    if part == "scroll/x":
        img.fill(segment(cx - 8, cy + 12, cx + 8, cy + 12, 1.6), INK)
    if part == "delta" or part == "position":
        for dx, dy in ((0, -1), (0, 1), (-1, 0), (1, 0)):
            img.fill(segment(cx, cy + 10, cx + dx * 9, cy + 10 + dy * 9, 1.5), INK)
    if part in ("backButton", "forwardButton"):
        side = -1 if part == "backButton" else 1
        img.fill(rbox(cx + side * 15, cy + 4, 3, 6, 2), accent)
    return img


def round_button(font, fill, label, label_color=WHITE, shape=None):
    img = Image(H, H)
    img.fill(circle(32, 34, 27), SHADE)
    img.fill(circle(32, 32, 27), hexc("#2A2A32"))
    img.fill(circle(32, 32, 24), fill)
    if shape:
        shape(img)
    else:
        font.draw(img, label, label_px(font, label, 36), 32, 32, label_color)
    return img


def pill(font, label, w=None):
    px = 24
    w = w or max(64, int(math.ceil((font.width(label, px) + 28) / 16.0)) * 16)
    img = Image(w, H)
    img.fill(rbox(w / 2, 34, w / 2 - 3, 18, 14), SHADE)
    img.fill(rbox(w / 2, 32, w / 2 - 3, 18, 14), hexc("#2A2A32"))
    img.fill(rbox(w / 2, 32, w / 2 - 6, 15, 11), hexc("#4A4A56"))
    font.draw(img, label, label_px(font, label, w - 18), w / 2, 32, WHITE)
    return img


def trigger(font, label):
    img = Image(H, H)
    shape = lambda x, y: max(rbox(32, 36, 22, 20, 8)(x, y), circle(32, 60, 44)(x, y))
    img.fill(lambda x, y: shape(x, y - 2), SHADE)
    img.fill(shape, hexc("#2A2A32"))
    img.fill(lambda x, y: shape(x, y) + 3, hexc("#4A4A56"))
    font.draw(img, label, label_px(font, label, 36), 32, 32, WHITE)
    return img


def stick(font, label, pressed):
    img = Image(H, H)
    img.fill(circle(32, 34, 27), SHADE)
    img.fill(circle(32, 32, 27), hexc("#2A2A32"))
    img.fill(circle(32, 32, 20), hexc("#4A4A56") if not pressed else hexc("#6A6A78"))
    img.fill(ring(circle(32, 32, 15), 2), hexc("#8A8A96"))
    font.draw(img, label, label_px(font, label, 28), 32, 32, WHITE)
    return img


def dpad(font, arm):
    img = Image(H, H)
    cross = union(rbox(32, 32, 9, 26, 3), rbox(32, 32, 26, 9, 3))
    img.fill(lambda x, y: cross(x, y - 2), SHADE)
    img.fill(cross, hexc("#2A2A32"))
    img.fill(lambda x, y: cross(x, y) + 3, hexc("#4A4A56"))
    arms = {"up": rbox(32, 15, 6, 9, 2), "down": rbox(32, 49, 6, 9, 2),
            "left": rbox(15, 32, 9, 6, 2), "right": rbox(49, 32, 9, 6, 2)}
    if arm in arms:
        img.fill(arms[arm], hexc("#E8A33A"))
    elif arm == "all":
        img.fill(circle(32, 32, 5), hexc("#E8A33A"))
    return img


# ---------------------------------------------------------------- the sets

KEY_LABELS = {
    "enter": "Enter", "escape": "Esc", "backspace": "Back", "tab": "Tab", "space": "Space", "minus": "-",
    "equals": "=", "leftBracket": "[", "rightBracket": "]", "backslash": "\\", "semicolon": ";", "quote": "'",
    "backquote": "`", "comma": ",", "period": ".", "slash": "/", "capsLock": "Caps", "printScreen": "PrtSc",
    "scrollLock": "ScrLk", "pause": "Pause", "insert": "Ins", "home": "Home", "pageUp": "PgUp", "delete": "Del",
    "end": "End", "pageDown": "PgDn", "rightArrow": "\u2192", "leftArrow": "\u2190", "downArrow": "\u2193",
    "upArrow": "\u2191", "numLock": "Num", "numpadDivide": "Num /", "numpadMultiply": "Num *",
    "numpadMinus": "Num -", "numpadPlus": "Num +", "numpadEnter": "Num Enter", "numpadPeriod": "Num .",
    "contextMenu": "Menu", "leftCtrl": "Ctrl", "leftShift": "Shift", "leftAlt": "Alt", "leftMeta": "Meta",
    "rightCtrl": "R Ctrl", "rightShift": "R Shift", "rightAlt": "R Alt", "rightMeta": "R Meta",
}


def keyboard_mouse(font):
    out = []
    for c in "abcdefghijklmnopqrstuvwxyz":
        out.append((c, key_cap(font, c.upper())))
    for d in "0123456789":
        out.append((d, key_cap(font, d)))
        out.append(("numpad" + d, key_cap(font, "Num " + d)))
    for i in range(1, 13):
        out.append(("f%d" % i, key_cap(font, "F%d" % i)))
    for name, label in KEY_LABELS.items():
        out.append((name, key_cap(font, label)))
    for part in ("leftButton", "rightButton", "middleButton", "backButton", "forwardButton", "scroll", "scroll/y",
                 "scroll/x", "delta", "position"):
        out.append(("<Mouse>/" + part, mouse(font, part)))
    return out


def gamepad_common(font, labels):
    out = [
        ("leftShoulder", pill(font, labels["leftShoulder"])), ("rightShoulder", pill(font, labels["rightShoulder"])),
        ("leftTrigger", trigger(font, labels["leftTrigger"])), ("rightTrigger", trigger(font, labels["rightTrigger"])),
        ("start", pill(font, labels["start"])), ("select", pill(font, labels["select"])),
        ("systemButton", round_button(font, hexc("#4A4A56"), labels["systemButton"])),
        ("touchpadButton", pill(font, "Pad", 96)),
        ("leftStickPress", stick(font, labels["leftStickPress"], True)),
        ("rightStickPress", stick(font, labels["rightStickPress"], True)),
        ("leftStick", stick(font, "L", False)), ("rightStick", stick(font, "R", False)),
        ("dpad", dpad(font, "all")),
    ]
    for arm in ("up", "down", "left", "right"):
        out.append(("dpad/" + arm, dpad(font, arm)))
    return out


def xbox(font):
    out = [
        ("buttonSouth", round_button(font, hexc("#3C9A46"), "A")),
        ("buttonEast", round_button(font, hexc("#C8383A"), "B")),
        ("buttonWest", round_button(font, hexc("#2F6FC4"), "X")),
        ("buttonNorth", round_button(font, hexc("#D9A825"), "Y", INK)),
    ]
    return out + gamepad_common(font, {
        "leftShoulder": "LB", "rightShoulder": "RB", "leftTrigger": "LT", "rightTrigger": "RT", "start": "Menu",
        "select": "View", "systemButton": "\u2302", "leftStickPress": "LS", "rightStickPress": "RS"})


def playstation(font):
    face = hexc("#2A2A32")

    def cross(img):
        img.fill(union(segment(22, 22, 42, 42, 2.6), segment(42, 22, 22, 42, 2.6)), hexc("#7FA7E8"))

    def circ(img):
        img.fill(ring(circle(32, 32, 11), 4.5), hexc("#E87F8A"))

    def square(img):
        img.fill(ring(rbox(32, 32, 10, 10, 1.5), 4.5), hexc("#D99AD6"))

    def tri(img):
        a, b, c = (32, 19), (44.5, 40), (19.5, 40)
        img.fill(union(segment(*a, *b, 2.3), segment(*b, *c, 2.3), segment(*c, *a, 2.3)), hexc("#5FC9B0"))

    out = [
        ("buttonSouth", round_button(font, face, "", shape=cross)),
        ("buttonEast", round_button(font, face, "", shape=circ)),
        ("buttonWest", round_button(font, face, "", shape=square)),
        ("buttonNorth", round_button(font, face, "", shape=tri)),
    ]
    return out + gamepad_common(font, {
        "leftShoulder": "L1", "rightShoulder": "R1", "leftTrigger": "L2", "rightTrigger": "R2", "start": "Options",
        "select": "Create", "systemButton": "\u2302", "leftStickPress": "L3", "rightStickPress": "R3"})


def pack(sprites):
    """Rows of height H, left to right; returns the atlas and each sprite's [x, y, w, h]."""
    x = y = 0
    rects = []
    for name, img in sprites:
        if x + img.w > ATLAS_W:
            x, y = 0, y + H
        rects.append((name, [x, y, img.w, img.h]))
        x += img.w
    atlas = Image(ATLAS_W, y + H)
    for (name, r), (_, img) in zip(rects, sprites):
        atlas.paste(img, r[0], r[1])
    return atlas, rects


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets", "data", "glyphs")
    os.makedirs(out_dir, exist_ok=True)
    font = Font(FONT)
    for set_name, make in (("keyboard_mouse", keyboard_mouse), ("xbox", xbox), ("playstation", playstation)):
        atlas, rects = pack(make(font))
        png = set_name + "_sprites.png"
        with open(os.path.join(out_dir, png), "wb") as f:
            f.write(atlas.png())
        doc = {"type": "SpriteSet", "fields": {
            "texture": "data/glyphs/" + png, "scale": 1.5,
            "sprites": [{"name": n, "rect": r} for n, r in rects]}}
        with open(os.path.join(out_dir, set_name + ".json"), "w") as f:
            json.dump(doc, f, indent=1)
            f.write("\n")
        print("%s: %d sprites, %dx%d" % (set_name, len(rects), atlas.w, atlas.h))


if __name__ == "__main__":
    main()
