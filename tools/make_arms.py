#!/usr/bin/env python3
"""Writes assets/models/arms.gltf: the first-person arms, a low-poly pair of sleeved arms and hands.

The skeleton, per side (.R right, .L left): shoulder, upperarm, forearm, hand, and three finger bones
(thumb, index, and one for the other three fingers, which the model draws as a mitten), all under "arms".
Every bone rests with no rotation, placed by translation only, in a pose that holds a gun at the lower
right of the view: the right hand on the grip, the left under the fore-end. Upper arm and forearm are
sleeved tubes; the hands and fingers are bare boxes. The two vertex rings at the elbow share their weight
between the two bones, so the sleeve bends smoothly there; everything else follows one bone.

One clip, "Idle", breathes: the shoulders rise and fall slightly over 3 s, looping.

The model is built in the engine's axes (left-handed: +X right, +Y up, +Z forward, the camera at the origin
looking along +Z) and written in glTF's right-handed axes: x turns round, rotations keep x and flip y and
z, and each triangle's winding is reversed, which the engine's importer undoes.

Made by the project for this game; the output is under CC0 1.0 (assets/models/LICENSE.md).
Usage: tools/make_arms.py [output path]
"""
import base64
import json
import math
import os
import struct
import sys

SIDES = 8  # tube sides

SLEEVE = 0
SKIN = 1


def add(a, b):
    return [a[0] + b[0], a[1] + b[1], a[2] + b[2]]


def sub(a, b):
    return [a[0] - b[0], a[1] - b[1], a[2] - b[2]]


def scale(a, s):
    return [a[0] * s, a[1] * s, a[2] * s]


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def norm(a):
    n = math.sqrt(dot(a, a))
    return [a[0] / n, a[1] / n, a[2] / n] if n > 1e-12 else [0.0, 1.0, 0.0]


def frame(direction):
    """An orthonormal frame around a direction: (along, side, up)."""
    d = norm(direction)
    side = norm(cross([0.0, 1.0, 0.0], d))
    up = cross(d, side)
    return d, side, up


# ---- the skeleton (positions in the engine's axes, relative to the arms' root) ----

def skeleton():
    bones = [("arms", None, [0.0, 0.0, 0.0])]
    hands = {}
    for suffix, sx, elbow, wrist in (
        (".R", 1.0, [0.25, -0.32, 0.12], [0.12, -0.20, 0.38]),
        (".L", -1.0, [-0.20, -0.32, 0.26], [-0.02, -0.17, 0.56]),
    ):
        shoulder = [0.14 * sx, -0.16, -0.14]
        upper = [0.20 * sx, -0.20, -0.12]
        d, side, up = frame(sub(wrist, elbow))
        # The thumb sits on the side of the hand toward the body's middle.
        inward = scale(side, -1.0) if dot(side, [sx, 0.0, 0.0]) > 0 else side
        world = {
            "shoulder" + suffix: shoulder,
            "upperarm" + suffix: upper,
            "forearm" + suffix: elbow,
            "hand" + suffix: wrist,
            "thumb" + suffix: add(add(wrist, scale(d, 0.025)), add(scale(inward, 0.035), scale(up, 0.008))),
            "index" + suffix: add(add(wrist, scale(d, 0.09)), scale(inward, 0.022)),
            "fingers" + suffix: add(add(wrist, scale(d, 0.09)), scale(inward, -0.012)),
        }
        parents = {
            "shoulder" + suffix: "arms",
            "upperarm" + suffix: "shoulder" + suffix,
            "forearm" + suffix: "upperarm" + suffix,
            "hand" + suffix: "forearm" + suffix,
            "thumb" + suffix: "hand" + suffix,
            "index" + suffix: "hand" + suffix,
            "fingers" + suffix: "hand" + suffix,
        }
        for name in ("shoulder", "upperarm", "forearm", "hand", "thumb", "index", "fingers"):
            bones.append((name + suffix, parents[name + suffix], world[name + suffix]))
        hands[suffix] = (d, side, up, inward)
    return bones, hands


class MeshBuilder:
    def __init__(self, joint_index):
        self.joint = joint_index
        self.prims = {SLEEVE: [], SKIN: []}  # per material: list of (pos, normal, joints, weights) triangles

    def tri(self, material, a, b, c, outward):
        """Adds a flat triangle facing `outward`: in the engine, cross(b - a, c - a) points out."""
        n = cross(sub(b[0], a[0]), sub(c[0], a[0]))
        if dot(n, outward) < 0:
            b, c = c, b
            n = scale(n, -1.0)
        n = norm(n)
        self.prims[material].append([(v[0], n, v[1]) for v in (a, b, c)])

    def quad(self, material, a, b, c, d, outward):
        self.tri(material, a, b, c, outward)
        self.tri(material, a, c, d, outward)

    def tube(self, material, p0, p1, r0, r1, w0, w1):
        """A tube of SIDES flat faces from p0 to p1; rings weighted w0 and w1 ({bone: weight})."""
        d, side, up = frame(sub(p1, p0))
        ring0, ring1 = [], []
        for i in range(SIDES):
            t = 2 * math.pi * i / SIDES
            off = add(scale(side, math.cos(t)), scale(up, math.sin(t)))
            ring0.append((add(p0, scale(off, r0)), w0))
            ring1.append((add(p1, scale(off, r1)), w1))
        mid = scale(add(p0, p1), 0.5)
        for i in range(SIDES):
            j = (i + 1) % SIDES
            face_mid = scale(add(add(ring0[i][0], ring0[j][0]), add(ring1[i][0], ring1[j][0])), 0.25)
            self.quad(material, ring0[i], ring0[j], ring1[j], ring1[i], sub(face_mid, mid))
        # Caps, so the ends are closed.
        for ring, p, out in ((ring0, p0, scale(d, -1.0)), (ring1, p1, d)):
            centre = (p, ring[0][1])
            for i in range(SIDES):
                self.tri(material, centre, ring[i], ring[(i + 1) % SIDES], out)

    def box(self, material, centre, axes, half, weights):
        """A box about `centre` with half sizes `half` along the three axes, following `weights`."""
        corners = {}
        for sx in (-1, 1):
            for sy in (-1, 1):
                for sz in (-1, 1):
                    p = centre
                    for axis, s, h in zip(axes, (sx, sy, sz), half):
                        p = add(p, scale(axis, s * h))
                    corners[(sx, sy, sz)] = (p, weights)
        for k in range(3):
            for s in (-1, 1):
                face = []
                for u in (-1, 1):
                    for v in (-1, 1):
                        key = [0, 0, 0]
                        key[k] = s
                        key[(k + 1) % 3] = u
                        key[(k + 2) % 3] = v if u < 0 else -v
                        face.append(corners[tuple(key)])
                self.quad(material, face[0], face[1], face[2], face[3], scale(axes[k], s))


def build():
    bones, hands = skeleton()
    names = [b[0] for b in bones]
    index = {n: i for i, n in enumerate(names)}
    world = {b[0]: b[2] for b in bones}
    mb = MeshBuilder(index)
    for suffix in (".R", ".L"):
        up_p, el, wr = world["upperarm" + suffix], world["forearm" + suffix], world["hand" + suffix]
        upper, fore, hand = "upperarm" + suffix, "forearm" + suffix, "hand" + suffix
        elbow_w = {upper: 0.5, fore: 0.5}
        mb.tube(SLEEVE, up_p, el, 0.05, 0.043, {upper: 1.0}, elbow_w)
        cuff = add(wr, scale(norm(sub(el, wr)), 0.015))
        mb.tube(SLEEVE, el, cuff, 0.043, 0.036, elbow_w, {fore: 1.0})
        d, side, upv, inward = hands[suffix]
        # The wrist, bare between the cuff and the palm.
        mb.tube(SKIN, cuff, add(wr, scale(d, 0.01)), 0.026, 0.026, {fore: 0.5, hand: 0.5}, {hand: 1.0})
        mb.box(SKIN, add(wr, scale(d, 0.045)), [d, side, upv], [0.045, 0.036, 0.014], {hand: 1.0})
        for finger, length, half_w in (("index", 0.055, 0.009), ("fingers", 0.05, 0.024)):
            base = world[finger + suffix]
            mb.box(SKIN, add(base, scale(d, length * 0.5)), [d, side, upv], [length * 0.5, half_w, 0.011],
                   {finger + suffix: 1.0})
        thumb_dir = norm(add(scale(d, 0.8), scale(inward, 0.6)))
        td, ts, tu = frame(thumb_dir)
        base = world["thumb" + suffix]
        mb.box(SKIN, add(base, scale(td, 0.025)), [td, ts, tu], [0.025, 0.01, 0.01], {"thumb" + suffix: 1.0})
    return bones, mb


# ---- glTF output ----

def to_gltf_pos(p):
    return [-p[0], p[1], p[2]]


def to_gltf_quat(q):
    """An engine quaternion (x, y, z, w) in glTF's axes."""
    return [q[0], -q[1], -q[2], q[3]]


def axis_angle(axis, deg):
    a = norm(axis)
    h = math.radians(deg) * 0.5
    s = math.sin(h)
    return [a[0] * s, a[1] * s, a[2] * s, math.cos(h)]


class Buffer:
    def __init__(self):
        self.data = bytearray()
        self.views = []
        self.accessors = []

    def add(self, fmt, values, component, gltf_type, count, target=None, minmax=None):
        while len(self.data) % 4:
            self.data.append(0)
        offset = len(self.data)
        self.data += struct.pack("<" + fmt * len(values), *values)
        view = {"buffer": 0, "byteOffset": offset, "byteLength": len(self.data) - offset}
        if target:
            view["target"] = target
        self.views.append(view)
        acc = {"bufferView": len(self.views) - 1, "componentType": component, "count": count, "type": gltf_type}
        if minmax:
            acc["min"], acc["max"] = minmax
        self.accessors.append(acc)
        return len(self.accessors) - 1


def rounded(values, digits=6):
    return [round(v, digits) + 0.0 for v in values]


def write(path):
    bones, mb = build()
    names = [b[0] for b in bones]
    index = {n: i for i, n in enumerate(names)}
    world = {b[0]: b[2] for b in bones}
    buf = Buffer()

    primitives = []
    for material in (SLEEVE, SKIN):
        tris = mb.prims[material]
        pos, nrm, jnt, wgt, idx = [], [], [], [], []
        for tri in tris:
            # Reversed winding: the mirror of x turns it back to counter-clockwise, as glTF wants.
            for v in (tri[0], tri[2], tri[1]):
                p, n, weights = v
                pos += rounded(to_gltf_pos(p))
                nrm += rounded(to_gltf_pos(n))
                items = sorted(weights.items(), key=lambda kv: -kv[1])[:4]
                total = sum(w for _, w in items)
                js = [index[b] for b, _ in items] + [0] * (4 - len(items))
                ws = [w / total for _, w in items] + [0.0] * (4 - len(items))
                jnt += js
                wgt += ws
                idx.append(len(idx))
        count = len(pos) // 3
        lo = [min(pos[i::3]) for i in range(3)]
        hi = [max(pos[i::3]) for i in range(3)]
        attrs = {
            "POSITION": buf.add("f", pos, 5126, "VEC3", count, 34962, (lo, hi)),
            "NORMAL": buf.add("f", nrm, 5126, "VEC3", count, 34962),
            "JOINTS_0": buf.add("H", jnt, 5123, "VEC4", count, 34962),
            "WEIGHTS_0": buf.add("f", wgt, 5126, "VEC4", count, 34962),
        }
        primitives.append({"attributes": attrs, "indices": buf.add("H", idx, 5123, "SCALAR", len(idx), 34963),
                           "material": material})

    # Bones rest unrotated, so each inverse bind matrix undoes the bone's place in glTF's axes.
    ibm = []
    for n in names:
        p = to_gltf_pos(world[n])
        ibm += [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -p[0], -p[1], -p[2], 1]
    ibm_acc = buf.add("f", rounded(ibm), 5126, "MAT4", len(names))

    nodes = []
    for name, parent, p in bones:
        local = sub(p, world[parent]) if parent else p
        node = {"name": name}
        if any(abs(c) > 0 for c in local):
            node["translation"] = rounded(to_gltf_pos(local))
        kids = [index[b[0]] for b in bones if b[1] == name]
        if kids:
            node["children"] = kids
        nodes.append(node)
    mesh_node = len(nodes)
    nodes.append({"name": "arms_mesh", "mesh": 0, "skin": 0})

    # "Idle": both shoulders rise 3 mm and roll in by a degree halfway through, and back.
    times = [0.0, 1.5, 3.0]
    channels, samplers = [], []
    time_acc = buf.add("f", times, 5126, "SCALAR", len(times), None, ([0.0], [3.0]))
    for suffix, sx in ((".R", 1.0), (".L", -1.0)):
        shoulder = "shoulder" + suffix
        rest = sub(world[shoulder], world["arms"])
        lifted = add(rest, [0.0, 0.003, 0.0])
        t_vals = []
        for p in (rest, lifted, rest):
            t_vals += rounded(to_gltf_pos(p))
        r_vals = []
        for deg in (0.0, 1.0, 0.0):
            r_vals += rounded(to_gltf_quat(axis_angle([0.0, 0.0, 1.0], -deg * sx)))
        samplers.append({"input": time_acc, "output": buf.add("f", t_vals, 5126, "VEC3", 3)})
        channels.append({"sampler": len(samplers) - 1, "target": {"node": index[shoulder], "path": "translation"}})
        samplers.append({"input": time_acc, "output": buf.add("f", r_vals, 5126, "VEC4", 3)})
        channels.append({"sampler": len(samplers) - 1, "target": {"node": index[shoulder], "path": "rotation"}})

    doc = {
        "asset": {"version": "2.0", "generator": "tools/make_arms.py", "copyright": "CC0 1.0"},
        "scene": 0,
        "scenes": [{"name": "Arms", "nodes": [index["arms"], mesh_node]}],
        "nodes": nodes,
        "meshes": [{"name": "arms", "primitives": primitives}],
        "materials": [
            {"name": "Sleeve", "pbrMetallicRoughness": {"baseColorFactor": [0.23, 0.27, 0.19, 1.0],
                                                        "metallicFactor": 0.0, "roughnessFactor": 0.9}},
            {"name": "Skin", "pbrMetallicRoughness": {"baseColorFactor": [0.76, 0.57, 0.45, 1.0],
                                                      "metallicFactor": 0.0, "roughnessFactor": 0.7}},
        ],
        "skins": [{"name": "arms", "joints": list(range(len(names))), "inverseBindMatrices": ibm_acc,
                   "skeleton": index["arms"]}],
        "animations": [{"name": "Idle", "channels": channels, "samplers": samplers}],
        "buffers": [{"byteLength": len(buf.data),
                     "uri": "data:application/octet-stream;base64," + base64.b64encode(bytes(buf.data)).decode()}],
        "bufferViews": buf.views,
        "accessors": buf.accessors,
    }
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")
    print("wrote %s: %d bones, %d triangles" % (path, len(names), sum(len(mb.prims[m]) for m in mb.prims)))


if __name__ == "__main__":
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    write(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "models", "arms.gltf"))
