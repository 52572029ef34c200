#!/usr/bin/env python3
"""Compares two folders of PNG pictures of the same names, channel by channel,
and says for each picture whether the change is one the eye cannot tell on a
moving picture: at least 99 % of channels within 4 levels and a mean
difference of at most 0.5 levels. Writes old | new | difference (x4) beside
each other for every picture that changed, when --sheets FOLDER is given.

Usage: compare-pictures.py OLD_FOLDER NEW_FOLDER [--sheets FOLDER]
Exits 1 if any picture is missing, of another size, or beyond the allowance.

Plain Python without packages, so it runs wherever the tests run; it reads
only the 8-bit RGBA PNGs the project writes.
"""

import os
import struct
import sys
import zlib

LEVELS = 4
SHARE = 0.99
MEAN = 0.5


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour != 6:
                raise ValueError(f"{path}: only 8-bit RGBA is read")
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    bpp, stride = 4, width * 4
    out, prev, i = bytearray(), bytearray(stride), 0
    for _ in range(height):
        kind = raw[i]
        i += 1
        line = bytearray(raw[i:i + stride])
        i += stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + ((a + b) >> 1)) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else (b if pb <= pc else c))) & 255
        out += line
        prev = line
    return width, height, out


def write_png(path, width, height, rgba):
    raw = b"".join(b"\x00" + bytes(rgba[y * width * 4:(y + 1) * width * 4]) for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def sheet(path, width, height, old, new):
    """old | new | difference x4, each over dark grey so coverage shows."""
    total = width * 3
    out = bytearray(total * height * 4)
    for y in range(height):
        for x in range(width):
            i = (y * width + x) * 4
            for k, src in enumerate((old, new)):
                j = (y * total + x + k * width) * 4
                under = int(40 * (1 - src[i + 3] / 255.0))
                for c in range(3):
                    out[j + c] = min(255, src[i + c] + under)
                out[j + 3] = 255
            d = max(abs(old[i + c] - new[i + c]) for c in range(4))
            j = (y * total + x + 2 * width) * 4
            out[j:j + 4] = bytes((min(255, 4 * d),) * 3 + (255,))
    write_png(path, total, height, out)


def main(argv):
    args = [a for a in argv[1:] if a != "--sheets"]
    sheets = None
    if "--sheets" in argv:
        sheets = argv[argv.index("--sheets") + 1]
        args.remove(sheets)
        os.makedirs(sheets, exist_ok=True)
    if len(args) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    old_folder, new_folder = args
    names = sorted(n for n in os.listdir(old_folder) if n.endswith(".png"))
    if not names:
        print(f"compare-pictures: no PNG in {old_folder}", file=sys.stderr)
        return 2
    failed = False
    print(f"{'picture':40} {'changed':>8} {'within 4':>9} {'mean':>7} {'largest':>7}")
    for name in names:
        new_path = os.path.join(new_folder, name)
        if not os.path.exists(new_path):
            print(f"{name:40} missing in {new_folder}")
            failed = True
            continue
        w, h, old = read_png(os.path.join(old_folder, name))
        w2, h2, new = read_png(new_path)
        if (w, h) != (w2, h2):
            print(f"{name:40} is {w2}x{h2}, was {w}x{h}")
            failed = True
            continue
        diffs = [abs(a - b) for a, b in zip(old, new)]
        n = len(diffs)
        changed = sum(1 for d in diffs if d > 0)
        within = sum(1 for d in diffs if d <= LEVELS) / n
        mean = sum(diffs) / n
        largest = max(diffs)
        verdict = "" if within >= SHARE and mean <= MEAN else "  BEYOND THE ALLOWANCE"
        failed = failed or bool(verdict)
        print(f"{name:40} {changed:8d} {100 * within:8.3f}% {mean:7.3f} {largest:7d}{verdict}")
        if sheets and changed:
            sheet(os.path.join(sheets, name), w, h, old, new)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
