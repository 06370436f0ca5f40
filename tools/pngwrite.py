"""The one PNG writer of the asset tools: 8-bit RGBA rows, no dependencies beyond the standard library."""
import os
import struct
import zlib


def rgba_png(width, height, rows):
    """rows: `height` sequences of width * 4 byte values (R, G, B, A per pixel, top row first)."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def save_rgba_png(path, width, height, rows):
    """Writes rgba_png(width, height, rows) to path, making its folder when needed."""
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "wb") as f:
        f.write(rgba_png(width, height, rows))
