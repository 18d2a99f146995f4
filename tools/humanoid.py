#!/usr/bin/env python3
"""Writes the humanoid bodies of the enemy prefabs and the clips that move them.

Every humanoid enemy shares one eleven-part skeleton (pelvis, chest, head, upper and lower
arms, upper and lower legs). This tool builds that body from the table below and puts it in
place of the prefab's child named "Pelvis"; everything else in the prefab (the root's
components, the life bar, the gun, the scream) is kept as it is in the file, so the rest
of a prefab is edited by hand and the body is rebuilt from here.

Three builds of the body:
  ragdoll   each part: collider, kinematic Rigidbody, CharacterJoint to its parent part
            (the pelvis is the ragdoll's root and has no joint), LocationDamage
  compound  each part: collider and LocationDamage; the root's one Rigidbody carries them
            (an enemy with one body dies by replacement, not as a ragdoll)
  dead      each part: collider, dynamic Rigidbody, CharacterJoint; no LocationDamage
            (the dead model a replacement death leaves behind)

It also writes the legacy clips "idle", "walk", "run", "shoot" and "gshot" for the skeleton
into content/resources/Anim/Humanoid/.

  tools/humanoid.py            rewrite the bodies and clips
  tools/humanoid.py --check    exit 1 when a file differs from what would be written
"""
import argparse
import json
import math
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
PREFABS = os.path.join(ROOT, "content", "prefabs")
CLIPS = os.path.join(ROOT, "content", "resources", "Anim", "Humanoid")

ENEMY_LAYER = 13

# name, parent, pivot (offset from the parent's pivot, metres for a 1.8 m body whose root
# sits 1 m above the ground), collider, mass, damage multiplier, mesh, joint limits
# (low twist, high twist, swing1, swing2) and twist axis. The twist is the bend: about the
# part's X axis, a positive angle turns a limb that hangs down backwards (a knee bends
# positive, an elbow or a hip negative) and the chest or head forwards.
# Colliders: ("box", size, center) | ("sphere", radius, center) | ("capsule", radius, height, center)
PARTS = [
    ("Pelvis", None, (0, -0.05, 0), ("box", (0.34, 0.22, 0.22), (0, 0, 0)), 12, 1.0, "Cube", None, None),
    ("Chest", "Pelvis", (0, 0.11, 0), ("box", (0.4, 0.46, 0.24), (0, 0.25, 0)), 15, 1.0, "Cube",
     (-15, 30, 15, 15), (1, 0, 0)),
    ("Head", "Chest", (0, 0.5, 0), ("sphere", 0.12, (0, 0.13, 0)), 5, 2.5, "Sphere", (-30, 40, 20, 20), (1, 0, 0)),
    ("UpperArm_L", "Chest", (-0.28, 0.44, 0), ("capsule", 0.06, 0.32, (0, -0.15, 0)), 3, 0.6, "Capsule",
     (-100, 30, 50, 50), (1, 0, 0)),
    ("LowerArm_L", "UpperArm_L", (0, -0.3, 0), ("capsule", 0.05, 0.3, (0, -0.14, 0)), 2, 0.6, "Capsule",
     (-100, 0, 10, 10), (1, 0, 0)),
    ("UpperArm_R", "Chest", (0.28, 0.44, 0), ("capsule", 0.06, 0.32, (0, -0.15, 0)), 3, 0.6, "Capsule",
     (-100, 30, 50, 50), (1, 0, 0)),
    ("LowerArm_R", "UpperArm_R", (0, -0.3, 0), ("capsule", 0.05, 0.3, (0, -0.14, 0)), 2, 0.6, "Capsule",
     (-100, 0, 10, 10), (1, 0, 0)),
    ("UpperLeg_L", "Pelvis", (-0.1, -0.08, 0), ("capsule", 0.08, 0.44, (0, -0.21, 0)), 8, 0.75, "Capsule",
     (-80, 20, 30, 20), (1, 0, 0)),
    ("LowerLeg_L", "UpperLeg_L", (0, -0.43, 0), ("capsule", 0.065, 0.44, (0, -0.21, 0)), 4, 0.75, "Capsule",
     (0, 90, 10, 10), (1, 0, 0)),
    ("UpperLeg_R", "Pelvis", (0.1, -0.08, 0), ("capsule", 0.08, 0.44, (0, -0.21, 0)), 8, 0.75, "Capsule",
     (-80, 20, 30, 20), (1, 0, 0)),
    ("LowerLeg_R", "UpperLeg_R", (0, -0.43, 0), ("capsule", 0.065, 0.44, (0, -0.21, 0)), 4, 0.75, "Capsule",
     (0, 90, 10, 10), (1, 0, 0)),
]

# Which colour of the body's palette each part wears.
PALETTE_SLOT = {"Pelvis": "legs", "Chest": "torso", "Head": "skin", "UpperArm_L": "torso", "UpperArm_R": "torso",
                "LowerArm_L": "skin", "LowerArm_R": "skin", "UpperLeg_L": "legs", "UpperLeg_R": "legs",
                "LowerLeg_L": "legs", "LowerLeg_R": "legs"}

ZOMBIE = {"skin": [0.45, 0.6, 0.38, 1], "torso": [0.35, 0.3, 0.25, 1], "legs": [0.2, 0.22, 0.3, 1]}
RUNNER = {"skin": [0.55, 0.62, 0.45, 1], "torso": [0.55, 0.12, 0.1, 1], "legs": [0.25, 0.25, 0.25, 1]}
BRUTE = {"skin": [0.4, 0.5, 0.35, 1], "torso": [0.25, 0.35, 0.2, 1], "legs": [0.3, 0.25, 0.2, 1]}
MORVEK = {"skin": [0.5, 0.25, 0.55, 1], "torso": [0.3, 0.12, 0.35, 1], "legs": [0.22, 0.1, 0.25, 1]}
BRIAN = {"skin": [0.85, 0.7, 0.6, 1], "torso": [0.9, 0.9, 0.85, 1], "legs": [0.3, 0.3, 0.35, 1]}
FRIEND = {"skin": [0.85, 0.68, 0.55, 1], "torso": [0.2, 0.45, 0.75, 1], "legs": [0.3, 0.28, 0.25, 1]}

# prefab (under content/prefabs) -> how its body is built.
BODIES = {
    "enemies/Zombie": {"build": "ragdoll", "tag": "Flesh", "palette": ZOMBIE},
    "enemies/ZombieRunner": {"build": "ragdoll", "tag": "Flesh", "palette": RUNNER},
    "enemies/ZombieBrute": {"build": "compound", "tag": "Flesh", "palette": BRUTE, "size": 1.1},
    "enemies/ZombieDead": {"build": "dead", "tag": "Flesh", "palette": BRUTE, "size": 1.1},
    "enemies/Morvek": {"build": "compound", "tag": "Flesh", "palette": MORVEK, "size": 1.25},
    "enemies/MorvekDead": {"build": "dead", "tag": "Flesh", "palette": MORVEK, "size": 1.25},
    "enemies/Brian": {"build": "ragdoll", "tag": "Brian", "palette": BRIAN, "brian": True, "scream": "Scream"},
    "enemies/Friend": {"build": "ragdoll", "tag": "Flesh", "palette": FRIEND},
}


def r(x):
    """Rounds for stable, readable files."""
    v = round(float(x), 4)
    return 0 if v == 0 else (int(v) if v == int(v) else v)


def vec(v, k=1.0):
    return [r(c * k) for c in v]


def part_path(name):
    chain = []
    while name:
        chain.append(name)
        name = next(p[1] for p in PARTS if p[0] == name)
    return "/".join(reversed(chain))


def collider(spec, k):
    kind = spec[0]
    if kind == "box":
        return {"type": "BoxCollider", "size": vec(spec[1], k), "center": vec(spec[2], k)}
    if kind == "sphere":
        return {"type": "SphereCollider", "radius": r(spec[1] * k), "center": vec(spec[2], k)}
    return {"type": "CapsuleCollider", "radius": r(spec[1] * k), "height": r(spec[2] * k), "direction": 1,
            "center": vec(spec[3], k)}


def mesh(spec, k, primitive, colour):
    """The visible shape of a part, a child so the part itself keeps a unit scale."""
    kind = spec[0]
    if kind == "box":
        scale, center = spec[1], spec[2]
    elif kind == "sphere":
        scale, center = (spec[1] * 2,) * 3, spec[2]
    else:  # the built-in capsule is 2 tall and 1 wide
        scale, center = (spec[1] * 2, spec[2] / 2, spec[1] * 2), spec[3]
    return {"name": "Mesh", "position": vec(center, k), "scale": vec(scale, k),
            "components": [{"type": "MeshRenderer", "mesh": primitive, "color": colour}]}


def build_part(row, body):
    name, parent, pivot, col, mass, mult, primitive, limits, axis = row
    k = body.get("size", 1.0)
    build = body["build"]
    comps = [collider(col, k)]
    if build in ("ragdoll", "dead"):
        comps.append({"type": "Rigidbody", "mass": mass, "isKinematic": build == "ragdoll", "drag": 0.05,
                      "angularDrag": 0.5})
        if parent:
            comps.append({"type": "CharacterJoint", "connectedBody": {"ref": part_path(parent)},
                          "axis": list(axis), "swingAxis": [0, 1, 0],
                          "lowTwistLimit": limits[0], "highTwistLimit": limits[1],
                          "swing1Limit": limits[2], "swing2Limit": limits[3]})
    if build in ("ragdoll", "compound"):
        ld = {"type": "LocationDamage", "AIComponent": {"ref": ""}, "damageMultiplier": mult}
        if body.get("brian"):
            ld["brian"] = True
            if body.get("scream"):
                ld["scream"] = {"ref": body["scream"]}
        comps.append(ld)
    obj = {"name": name, "tag": body["tag"], "layer": ENEMY_LAYER, "position": vec(pivot, k), "components": comps,
           "children": [mesh(col, k, primitive, body["palette"][PALETTE_SLOT[name]])]}
    kids = [build_part(p, body) for p in PARTS if p[1] == name]
    obj["children"].extend(kids)
    return obj


def body_tree(body):
    return build_part(PARTS[0], body)


# ---------------------------------------------------------------- clips

def curve(path, prop, keys, tangents="smooth"):
    return {"path": path, "property": prop, "tangents": tangents, "keys": [[r(t), r(v)] for t, v in keys]}


def swing(path, prop, length, centre, amp, phase=0.0, steps=8):
    """A looping sway: centre + amp * sin over one period of `length`."""
    keys = []
    for i in range(steps + 1):
        t = length * i / steps
        keys.append((t, centre + amp * math.sin(2 * math.pi * (i / steps) + phase)))
    return curve(path, prop, keys)


def clips():
    p = part_path
    arms_forward = -80  # zombie reach: arms held out in front
    out = {}
    out["idle"] = {"name": "idle", "length": 2.0, "wrapMode": "Loop", "curves": [
        swing(p("Chest"), "localEulerAngles.x", 2.0, 8, 3),
        swing(p("Head"), "localEulerAngles.z", 2.0, 0, 6, 1.0),
        swing(p("UpperArm_L"), "localEulerAngles.x", 2.0, arms_forward + 20, 5),
        swing(p("UpperArm_R"), "localEulerAngles.x", 2.0, arms_forward + 20, 5, math.pi),
        curve(p("LowerArm_L"), "localEulerAngles.x", [(0, -10), (2.0, -10)]),
        curve(p("LowerArm_R"), "localEulerAngles.x", [(0, -10), (2.0, -10)]),
        curve(p("UpperLeg_L"), "localEulerAngles.x", [(0, 0), (2.0, 0)]),
        curve(p("UpperLeg_R"), "localEulerAngles.x", [(0, 0), (2.0, 0)]),
        curve(p("LowerLeg_L"), "localEulerAngles.x", [(0, 0), (2.0, 0)]),
        curve(p("LowerLeg_R"), "localEulerAngles.x", [(0, 0), (2.0, 0)]),
    ]}
    for name, length, stride, lift, lean, bob in (("walk", 1.2, 28, 35, 12, 0.03), ("run", 0.6, 45, 60, 22, 0.06)):
        out[name] = {"name": name, "length": length, "wrapMode": "Loop", "curves": [
            swing(p("UpperLeg_L"), "localEulerAngles.x", length, -stride * 0.2, stride),
            swing(p("UpperLeg_R"), "localEulerAngles.x", length, -stride * 0.2, stride, math.pi),
            swing(p("LowerLeg_L"), "localEulerAngles.x", length, lift / 2, lift / 2, -math.pi / 2),
            swing(p("LowerLeg_R"), "localEulerAngles.x", length, lift / 2, lift / 2, math.pi / 2),
            swing(p("UpperArm_L"), "localEulerAngles.x", length, arms_forward, stride * 0.3, math.pi),
            swing(p("UpperArm_R"), "localEulerAngles.x", length, arms_forward, stride * 0.3),
            curve(p("LowerArm_L"), "localEulerAngles.x", [(0, -15), (length, -15)]),
            curve(p("LowerArm_R"), "localEulerAngles.x", [(0, -15), (length, -15)]),
            swing(p("Chest"), "localEulerAngles.x", length / 2, lean, 3),
            swing(p("Head"), "localEulerAngles.z", length, 0, 8),
            swing("Pelvis", "localPosition.y", length / 2, -0.05 + bob / 2, bob / 2),
        ]}
    # The attack: both arms rise and slam down, the chest lunges (0.7 s, played once).
    out["shoot"] = {"name": "shoot", "length": 0.7, "wrapMode": "Once", "curves": [
        curve(p("UpperArm_L"), "localEulerAngles.x", [(0, -80), (0.25, -150), (0.45, -60), (0.7, -80)]),
        curve(p("UpperArm_R"), "localEulerAngles.x", [(0, -80), (0.3, -150), (0.5, -60), (0.7, -80)]),
        curve(p("LowerArm_L"), "localEulerAngles.x", [(0, -10), (0.25, -40), (0.45, 0), (0.7, -10)]),
        curve(p("LowerArm_R"), "localEulerAngles.x", [(0, -10), (0.3, -40), (0.5, 0), (0.7, -10)]),
        curve(p("Chest"), "localEulerAngles.x", [(0, 8), (0.25, -5), (0.45, 25), (0.7, 8)]),
        curve(p("Head"), "localEulerAngles.x", [(0, 0), (0.45, -15), (0.7, 0)]),
    ]}
    # A flinch: the chest and head snap back and recover (0.4 s, played once).
    out["gshot"] = {"name": "gshot", "length": 0.4, "wrapMode": "Once", "curves": [
        curve(p("Chest"), "localEulerAngles.x", [(0, 8), (0.08, -20), (0.4, 8)]),
        curve(p("Head"), "localEulerAngles.x", [(0, 0), (0.08, -25), (0.4, 0)]),
        curve(p("UpperArm_L"), "localEulerAngles.x", [(0, -80), (0.08, -40), (0.4, -80)]),
        curve(p("UpperArm_R"), "localEulerAngles.x", [(0, -80), (0.08, -40), (0.4, -80)]),
    ]}
    return out


# ---------------------------------------------------------------- files

def dump(obj):
    return json.dumps(obj, indent=1, ensure_ascii=False) + "\n"


def splice(prefab, body):
    children = prefab.setdefault("children", [])
    tree = body_tree(body)
    for i, c in enumerate(children):
        if c.get("name") == "Pelvis":
            children[i] = tree
            return prefab
    children.insert(0, tree)  # the body comes first: the Morvek's life bar must stay second
    return prefab


def wanted_files():
    files = {}
    for key, body in BODIES.items():
        path = os.path.join(PREFABS, key + ".json")
        with open(path, encoding="utf-8") as f:
            prefab = json.load(f)
        files[path] = dump(splice(prefab, body))
    for name, clip in clips().items():
        files[os.path.join(CLIPS, name + ".json")] = dump(clip)
    return files


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="report files that are out of date, write nothing")
    args = ap.parse_args()
    stale = []
    for path, text in wanted_files().items():
        try:
            with open(path, encoding="utf-8") as f:
                same = f.read() == text
        except FileNotFoundError:
            same = False
        if same:
            continue
        stale.append(os.path.relpath(path, ROOT))
        if not args.check:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
    if args.check and stale:
        print("out of date (run tools/humanoid.py):\n  " + "\n  ".join(stale))
        return 1
    for s in stale:
        print("wrote " + s)
    return 0


if __name__ == "__main__":
    sys.exit(main())
