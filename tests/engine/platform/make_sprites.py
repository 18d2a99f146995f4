#!/usr/bin/env python3
"""Writes the sprites of the RenderTest scene (our own, made by code):
content/resources/Sprites/RenderTestFill.png, a 64x64 orange square with a darker rim.
Run from the repository root; the output is committed."""
import struct
import zlib


def png(path, width, height, pixel):
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def fill(x, y):
    rim = x < 3 or y < 3 or x > 60 or y > 60
    return (170, 90, 0, 255) if rim else (255, 140, 0, 255)


png("content/resources/Sprites/RenderTestFill.png", 64, 64, fill)
