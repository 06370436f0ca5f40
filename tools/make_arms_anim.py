#!/usr/bin/env python3
"""Writes the first-person arms' animator controller and its clips under assets/data/arms/.

Every layer blends additively, so each clip keys changes from the bind pose of the arms model (its first
key is the pose as modelled) and the model's own rest pose stays whatever its script makes it. Curves are
changes too: "Alpha IK Hand Right" rests at 1 (the right hand on the grip) and a clip lowers it by keying
a negative change. Each one-handed action has a clip per arm layer, the curves on the right arm's only, so
that the two layers playing the same state do not add them twice.

Run it again after changing a pose: tools/make_arms_anim.py
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "data", "arms")
ARMS = "data/arms/clips/"

SIDES = {"L": 1.0, "R": -1.0}   # mirrored yaw and roll for the left arm


def rot(bone, keys, side=None):
    """A rotation track from (time, [pitch, yaw, roll]) keys in degrees; yaw and roll mirror per side."""
    s = SIDES[side] if side else 1.0
    return {"bone": bone, "rotation": [{"time": t, "euler": [e[0], e[1] * s, e[2] * s]} for t, e in keys]}


def curve(parameter, keys):
    return {"parameter": parameter, "curve": [{"time": t, "value": v} for t, v in keys]}


def arm(side, upper=None, fore=None, hand=None):
    tracks = []
    for bone, keys in (("upperarm", upper), ("forearm", fore), ("hand", hand)):
        if keys:
            tracks.append(rot(f"{bone}.{side}", keys, side))
    return tracks


def both(upper=None, fore=None, hand=None):
    return arm("L", upper, fore, hand) + arm("R", upper, fore, hand)


def clip(name, length, loop, tracks=(), curves=(), events=()):
    return name, {"type": "AnimationClip",
                  "fields": {"name": name, "length": length, "loop": loop, "tracks": list(tracks),
                             "curves": list(curves), "events": list(events)}}


def still(name, length=1.0):
    # Holds the pose; keeps both curves at rest, so the base layer writes them every frame.
    return clip(name, length, True, [], [curve("Alpha IK Hand Right", [(0, 0)]), curve("Alpha Action Offset", [(0, 0)])])


def event(t, name, int_arg=0):
    return {"time": t, "name": name, "intArg": int_arg}


Z = [0, 0, 0]
IK_OFF = -1.0


def clips():
    out = []
    # ---- base layer: locomotion and death ----
    # It keys every arm bone, so the animator poses all of them each frame and the hand IK starts from the
    # animated pose rather than from the last frame's solve.
    out.append(clip("idle_breathe", 2.0, True,
                    both(upper=[(0, Z), (1.0, [1.5, 0, 0]), (2.0, Z)], fore=[(0, Z)], hand=[(0, Z)]),
                    [curve("Alpha IK Hand Right", [(0, 0)]), curve("Alpha Action Offset", [(0, 0)])]))
    out.append(clip("walk", 1.0, True,
                    both(upper=[(0, Z), (0.25, [2, 1, 0]), (0.5, Z), (0.75, [2, -1, 0]), (1.0, Z)]),
                    [curve("Alpha IK Hand Right", [(0, 0)]), curve("Alpha Action Offset", [(0, 0)])]))
    out.append(clip("run", 0.6, True,
                    both(upper=[(0, Z), (0.15, [6, 4, 3]), (0.3, Z), (0.45, [6, -4, -3]), (0.6, Z)]),
                    [curve("Alpha IK Hand Right", [(0, 0)]), curve("Alpha Action Offset", [(0, 0)])]))
    out.append(clip("crouch", 1.2, True,
                    both(upper=[(0, Z), (0.6, [1, 0, 1]), (1.2, Z)]),
                    [curve("Alpha IK Hand Right", [(0, 0)]), curve("Alpha Action Offset", [(0, 0)])]))
    out.append(still("aim", 1.0))
    out.append(clip("die", 1.0, False, both(upper=[(0, Z), (0.8, [60, 10, 0])], fore=[(0, Z), (0.8, [20, 0, 0])]),
                    [curve("Alpha IK Hand Right", [(0, 0), (0.3, IK_OFF)]), curve("Alpha Action Offset", [(0, 0)])]))

    # ---- holster: down and held; back up from down (the pose jumps down within its first frame) ----
    out.append(clip("holster", 0.3, False, both(upper=[(0, Z), (0.3, [40, 0, 0])]),
                    [curve("Alpha IK Hand Right", [(0, 0), (0.1, IK_OFF)])]))
    out.append(clip("unholster", 0.35, False, both(upper=[(0, Z), (0.01, [40, 0, 0]), (0.35, Z)]),
                    [curve("Alpha IK Hand Right", [(0, 0), (0.01, IK_OFF), (0.25, IK_OFF), (0.35, 0)])]))

    # ---- reloads (Layer Actions): the left arm works the magazine, the item tips towards the hand ----
    def reload(name, length, drop):
        return clip(name, length, False,
                    arm("L", upper=[(0, Z), (0.3 * length, [drop, 0, 0]), (0.7 * length, [drop, 0, 0]), (length, Z)],
                        fore=[(0, Z), (0.5 * length, [-drop, 0, 0]), (length, Z)]),
                    [curve("Alpha Action Offset", [(0, 0), (0.2 * length, 1), (0.8 * length, 1), (length, 0)])])

    out.append(reload("reload", 2.0, 25))
    out.append(reload("reload_empty", 2.5, 30))
    out.append(clip("reload_open", 0.5, False, arm("L", upper=[(0, Z), (0.5, [15, 0, 0])]),
                    [curve("Alpha Action Offset", [(0, 0), (0.5, 1)])]))
    # Picks up where the open pose left off (the open state has faded out by then).
    out.append(clip("reload_close", 0.5, False, arm("L", upper=[(0, Z), (0.01, [15, 0, 0]), (0.5, Z)]),
                    [curve("Alpha Action Offset", [(0, 0), (0.01, 1), (0.5, 0)])]))

    # ---- overlay: the shot's kick and the bolt ----
    out.append(clip("fire", 0.12, False, arm("R", hand=[(0, Z), (0.04, [-4, 0, 0]), (0.12, Z)])))
    out.append(clip("bolt_action", 0.8, False,
                    arm("R", upper=[(0, Z), (0.3, [5, 8, 0]), (0.8, Z)], hand=[(0, Z), (0.3, [0, 0, 30]), (0.8, Z)])))

    # ---- one-handed actions, one clip per arm layer ----
    def action(name, length, left, right, ik=None, events=()):
        l_name, l = clip(name + "_l", length, False, arm("L", **left), [], events)
        r_curves = [curve("Alpha IK Hand Right", ik)] if ik else []
        r_name, r = clip(name + "_r", length, False, arm("R", **right), r_curves)
        return [(l_name, l), (r_name, r)]

    wave = {"upper": [(0, Z), (0.25, [-30, 20, 0]), (0.55, [-30, 20, 0]), (0.7, Z)],
            "fore": [(0, Z), (0.25, [-40, 0, 0]), (0.55, [-40, 0, 0]), (0.7, Z)]}
    out += action("knife_attack", 0.7, wave,
                  {"upper": [(0, Z), (0.2, [-20, -30, 0]), (0.4, [10, 30, 0]), (0.7, Z)]},
                  ik=[(0, 0), (0.1, IK_OFF), (0.55, IK_OFF), (0.7, 0)],
                  events=[event(0.05, "ShowMelee", 1), event(0.65, "ShowMelee", 0)])
    out += action("grenade_throw", 0.7, {"upper": [(0, Z), (0.3, [-60, 10, 0]), (0.5, [20, 0, 0]), (0.7, Z)]}, {})
    out += action("interact", 0.7, wave, {})
    out += action("inject", 2.5,
                  {"upper": [(0, Z), (0.4, [-35, 25, 0]), (2.1, [-35, 25, 0]), (2.5, Z)],
                   "fore": [(0, Z), (0.4, [-60, 0, 0]), (2.1, [-60, 0, 0]), (2.5, Z)]},
                  {}, events=[event(0.3, "ShowSyringe"), event(2.2, "HideSyringe")])
    out += action("goofy", 1.75, {"upper": [(0, Z), (0.4, [-80, 40, 20]), (1.3, [-80, -40, -20]), (1.75, Z)]}, {})
    out += action("elemental_rock_smash", 3.5,
                  {"upper": [(0, Z), (0.5, [-40, 20, 0]), (1.8, [-40, 20, 0]), (2.0, [10, 0, 0]), (3.5, Z)],
                   "fore": [(0, Z), (0.5, [-50, 0, 0]), (1.8, [-50, 0, 0]), (2.0, Z)]},
                  {}, events=[event(0.4, "ShowElementalRock"), event(2.0, "ElementalRockBurst"),
                              event(2.05, "HideElementalRock")])
    return out


def state(name, clip_name=None, **extra):
    s = {"name": name}
    if clip_name:
        s["clip"] = {"asset": ARMS + clip_name}
    s.update(extra)
    return s


def when(src, dst, parameter=None, mode="If", duration=0.15, **extra):
    t = {"from": src, "to": dst, "duration": duration, "fixedDuration": True}
    if parameter:
        t["conditions"] = [{"parameter": parameter, "mode": mode}]
    t.update(extra)
    return t


def at_end(src, dst="Default", duration=0.1):
    return when(src, dst, None, duration=duration, hasExitTime=True, exitTime=1.0)


def controller():
    floats = {"Aiming": 0, "Movement": 0, "Leaning Forward": 0, "Aiming Speed Multiplier": 1, "Horizontal": 0,
              "Vertical": 0, "Play Rate Locomotion": 1, "Play Rate Locomotion Forward": 1,
              "Play Rate Locomotion Sideways": 1, "Play Rate Locomotion Backwards": 1, "Play Rate Reload": 1,
              "Alpha IK Hand Right": 1, "Alpha IK Hand Left": 1, "Alpha Action Offset": 0, "Leaning": 0,
              "Leaning Input": 0, "Turning": 0}
    bools = ["Aim", "Running", "Crouching", "Reloading", "Holstered", "Stop", "Inspecting", "Meleeing", "Grenading",
             "Bolt Action", "Holstering", "Lowered"]
    params = [{"name": n, "type": "Float", "defaultFloat": v} for n, v in floats.items()]
    params += [{"name": n, "type": "Bool", "defaultBool": False} for n in bools]

    def layer(name, states, transitions, mask=None):
        l = {"name": name, "blending": "Additive", "defaultState": states[0]["name"], "states": states,
             "transitions": transitions}
        if mask:
            l["mask"] = mask
        return l

    base = layer("Base Layer", [
        state("Locomotion", speedParameter="Play Rate Locomotion",
              blend={"parameter": "Movement", "children": [{"clip": {"asset": ARMS + "idle_breathe"}, "threshold": 0},
                                                           {"clip": {"asset": ARMS + "walk"}, "threshold": 1}]}),
        state("Run", "run", speedParameter="Play Rate Locomotion"),
        state("Crouch", "crouch"),
        state("Aim", "aim"),
        state("Die", "die", loop="Once"),
    ], [
        when("Locomotion", "Aim", "Aim"), when("Run", "Aim", "Aim"), when("Crouch", "Aim", "Aim"),
        when("Aim", "Locomotion", "Aim", "IfNot", 0.2),
        when("Locomotion", "Run", "Running", duration=0.2), when("Run", "Locomotion", "Running", "IfNot", 0.2),
        when("Locomotion", "Crouch", "Crouching", duration=0.2),
        when("Crouch", "Locomotion", "Crouching", "IfNot", 0.2),
    ])
    holster = layer("Layer Holster", [state("Default"), state("Holster", "holster", loop="Once"),
                                      state("Unholster", "unholster", loop="Once")], [at_end("Unholster")])
    reloads = ["Reload", "Reload Empty", "Reload Open", "Reload Close"]
    actions = layer("Layer Actions", [state("Default")] + [
        state(n, n.lower().replace(" ", "_"), loop="Once", speedParameter="Play Rate Reload") for n in reloads], [
        when("Reload", "Default", "Reloading", "IfNot"), when("Reload Empty", "Default", "Reloading", "IfNot"),
        when("Reload Open", "Reload Close", "Reloading", "IfNot", 0.05), at_end("Reload Close")])
    overlay = layer("Layer Overlay", [state("Default"), state("Fire", "fire", loop="Once"),
                                      state("Bolt Action", "bolt_action", loop="Once")],
                    [at_end("Fire", duration=0.05), at_end("Bolt Action")])
    arm_states = ["Knife Attack", "Grenade Throw", "Interact", "Inject", "Goofy", "Elemental Rock Smash"]

    def arm_layer(side, suffix):
        return layer(f"Layer Actions Arm {side}",
                     [state("Default")] + [state(n, n.lower().replace(" ", "_") + suffix, loop="Once") for n in arm_states],
                     [at_end(n) for n in arm_states],
                     mask=[f"upperarm.{side[0]}", f"forearm.{side[0]}", f"hand.{side[0]}"])

    return {"type": "AnimatorController",
            "fields": {"parameters": params,
                       "layers": [base, holster, actions, overlay, arm_layer("Left", "_l"), arm_layer("Right", "_r")]}}


def write(path, doc):
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def main():
    os.makedirs(os.path.join(ROOT, "clips"), exist_ok=True)
    for name, doc in clips():
        write(os.path.join(ROOT, "clips", name + ".json"), doc)
    write(os.path.join(ROOT, "arms.json"), controller())


if __name__ == "__main__":
    main()
