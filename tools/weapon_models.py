#!/usr/bin/env python3
"""Writes the visible parts of the long guns into their prefabs (content/prefabs/weapons).

Each gun is a list of primitive parts under its "Model" object; the other children of
Model (the muzzle with its flash and light, the shell ejection point) are kept, and the
muzzle moves to the end of the barrel. Run from the repository root after changing a part:
    python3 tools/weapon_models.py
The shapes are chosen to be told apart from the player's view, behind and above the gun:
the M4 black with a carry handle and tan furniture, the AK47 in wood with its curved
magazine, the pump shotgun with a steel receiver and a long tube, the sniper rifle in olive
under a large scope, the minigun with its ring of barrels.
"""
import json
import math
import pathlib

BLACK = [0.09, 0.09, 0.1, 1]
DARK = [0.2, 0.2, 0.22, 1]
STEEL = [0.42, 0.44, 0.47, 1]
WOOD = [0.45, 0.27, 0.13, 1]
TAN = [0.6, 0.5, 0.34, 1]
OLIVE = [0.3, 0.34, 0.2, 1]
BAKELITE = [0.5, 0.2, 0.09, 1]

ALONG_Z = [90, 0, 0]  # a cylinder (height along its Y) laid along the barrel


def part(name, mesh, position, scale, color, rotation=None):
    p = {"name": name, "position": position}
    if rotation:
        p["rotation"] = rotation
    p["scale"] = scale
    p["components"] = [{"type": "MeshRenderer", "mesh": mesh, "color": color}]
    return p


def tube(name, position, diameter, length, color):
    return part(name, "Cylinder", position, [diameter, length / 2, diameter], color, ALONG_Z)


GUNS = {
    "M4": {
        "muzzle": [0, 0.025, 0.43],
        "parts": [
            part("Receiver", "Cube", [0, 0.02, 0.02], [0.05, 0.065, 0.26], BLACK),
            tube("Handguard", [0, 0.025, 0.24], 0.055, 0.18, TAN),
            tube("Barrel", [0, 0.025, 0.37], 0.018, 0.12, BLACK),
            part("FrontSight", "Cube", [0, 0.07, 0.31], [0.012, 0.055, 0.012], BLACK),
            part("CarryHandle", "Cube", [0, 0.08, 0.0], [0.02, 0.025, 0.13], BLACK),
            part("Mag", "Cube", [0, -0.08, 0.08], [0.03, 0.13, 0.06], DARK),
            part("Grip", "Cube", [0, -0.06, -0.06], [0.035, 0.09, 0.04], BLACK, [-15, 0, 0]),
            tube("Buffer", [0, 0.02, -0.16], 0.03, 0.1, BLACK),
            part("Stock", "Cube", [0, 0.0, -0.25], [0.045, 0.08, 0.09], TAN),
        ],
    },
    "AK47": {
        "muzzle": [0, 0.02, 0.45],
        "parts": [
            part("Receiver", "Cube", [0, 0.02, 0.02], [0.05, 0.06, 0.26], DARK),
            part("Guard", "Cube", [0, 0.01, 0.22], [0.055, 0.05, 0.15], WOOD),
            tube("GasTube", [0, 0.055, 0.22], 0.028, 0.15, WOOD),
            tube("Barrel", [0, 0.02, 0.37], 0.018, 0.16, BLACK),
            part("FrontSight", "Cube", [0, 0.055, 0.42], [0.012, 0.045, 0.012], BLACK),
            part("RearSight", "Cube", [0, 0.06, 0.1], [0.03, 0.02, 0.03], BLACK),
            part("Mag", "Cube", [0, -0.08, 0.1], [0.035, 0.09, 0.06], BAKELITE, [-15, 0, 0]),
            part("MagCurve", "Cube", [0, -0.155, 0.13], [0.035, 0.08, 0.06], BAKELITE, [-38, 0, 0]),
            part("Grip", "Cube", [0, -0.06, -0.07], [0.035, 0.09, 0.04], WOOD, [-15, 0, 0]),
            part("Stock", "Cube", [0, -0.025, -0.24], [0.045, 0.075, 0.22], WOOD, [8, 0, 0]),
        ],
    },
    "Shotgun": {
        "muzzle": [0, 0.045, 0.52],
        "parts": [
            part("Receiver", "Cube", [0, 0.02, -0.02], [0.055, 0.075, 0.18], STEEL),
            tube("Barrel", [0, 0.045, 0.26], 0.035, 0.52, BLACK),
            tube("Tube", [0, 0.0, 0.22], 0.03, 0.4, BLACK),
            tube("Pump", [0, 0.0, 0.2], 0.055, 0.15, WOOD),
            part("Bead", "Cube", [0, 0.066, 0.5], [0.01, 0.01, 0.01], STEEL),
            part("Trigger", "Cube", [0, -0.03, -0.03], [0.02, 0.04, 0.05], BLACK),
            part("Stock", "Cube", [0, -0.035, -0.24], [0.05, 0.1, 0.26], WOOD, [10, 0, 0]),
        ],
    },
    "Sniper": {
        "muzzle": [0, 0.03, 0.6],
        "parts": [
            part("Stock", "Cube", [0, -0.015, -0.22], [0.05, 0.095, 0.28], OLIVE),
            part("Forend", "Cube", [0, 0.0, 0.2], [0.05, 0.05, 0.26], OLIVE),
            part("Receiver", "Cube", [0, 0.03, 0.0], [0.04, 0.05, 0.2], BLACK),
            tube("Barrel", [0, 0.03, 0.44], 0.02, 0.32, BLACK),
            tube("Scope", [0, 0.1, 0.02], 0.045, 0.26, BLACK),
            tube("ScopeBell", [0, 0.1, 0.17], 0.065, 0.06, BLACK),
            tube("ScopeEye", [0, 0.1, -0.12], 0.055, 0.05, BLACK),
            part("MountFront", "Cube", [0, 0.07, 0.07], [0.02, 0.03, 0.02], BLACK),
            part("MountRear", "Cube", [0, 0.07, -0.04], [0.02, 0.03, 0.02], BLACK),
            part("Bolt", "Cube", [0.04, 0.04, -0.05], [0.05, 0.012, 0.012], STEEL),
            part("BoltKnob", "Sphere", [0.068, 0.04, -0.05], [0.022, 0.022, 0.022], BLACK),
            part("BipodLeft", "Cube", [-0.025, -0.06, 0.3], [0.01, 0.11, 0.01], BLACK, [25, 0, -12]),
            part("BipodRight", "Cube", [0.025, -0.06, 0.3], [0.01, 0.11, 0.01], BLACK, [25, 0, 12]),
        ],
    },
}


def minigun_parts():
    parts = [
        part("Housing", "Cube", [0, 0, -0.05], [0.12, 0.12, 0.25], DARK),
        part("Handle", "Cube", [0, 0.09, -0.05], [0.03, 0.03, 0.16], BLACK),
        part("Drum", "Cube", [-0.09, -0.03, -0.05], [0.08, 0.12, 0.14], [0.3, 0.32, 0.2, 1]),
        tube("HubRear", [0, 0, 0.1], 0.1, 0.03, BLACK),
        tube("HubFront", [0, 0, 0.4], 0.1, 0.02, BLACK),
    ]
    for i in range(6):
        a = i * math.pi / 3
        parts.append(tube(f"Barrel{i + 1}", [round(0.032 * math.cos(a), 4), round(0.032 * math.sin(a), 4), 0.26],
                          0.02, 0.36, STEEL))
    return parts


GUNS["Minigun"] = {"muzzle": [0, 0, 0.46], "parts": minigun_parts()}


def main():
    root = pathlib.Path(__file__).resolve().parent.parent / "content" / "prefabs" / "weapons"
    for name, gun in GUNS.items():
        path = root / f"{name}.json"
        prefab = json.loads(path.read_text())
        model = next(c for c in prefab["children"] if c.get("name") == "Model")
        kept = [c for c in model.get("children", []) if c.get("name") in ("Muzzle", "Eject")]
        for c in kept:
            if c["name"] == "Muzzle":
                c["position"] = gun["muzzle"]
        model["children"] = gun["parts"] + kept
        path.write_text(json.dumps(prefab, indent=1, ensure_ascii=False) + "\n")


if __name__ == "__main__":
    main()
