"""Generates the benchmark trees: many small files and some large ones, half of the
bytes compressible text and half random.

  gen_tree.py tree DIR TOTAL_MB SMALL_FILES   small files in DIR/dNNN/eNN, the rest
                                              of TOTAL_MB as 64 MB files in DIR/big
  gen_tree.py home DIR TOTAL_MB FILES         like a user's home folder: all of
                                              TOTAL_MB in FILES files of 1-100 KiB,
                                              log-uniform, half random and half text
  gen_tree.py file PATH BYTES                 one file: random first half, text after
  gen_tree.py pieces PATH BYTES PIECE_MIB KINDS
                                              one file of PIECE_MIB pieces, their kinds
                                              taken in turn from KINDS (r random, t text,
                                              z zeros), e.g. 64 rt or 16 rtz
  gen_tree.py wide DIR FILES PER_FOLDER       FILES tiny files (16-1,024 B, half text
                                              and half random) in folders of PER_FOLDER
                                              right under DIR
  gen_tree.py deep DIR FILES PER_FOLDER LEVELS
                                              the same files in folders of PER_FOLDER,
                                              LEVELS folders below DIR, spread evenly
Every tree of the same arguments is the same, byte for byte.
"""
import math
import os
import random
import sys

rnd = random.Random(1)
words = [bytes(rnd.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(rnd.randint(2, 9))) for _ in range(5000)]


def compressible(n):
    # Words average five bytes with their space: a few more than needed, then cut.
    return b" ".join(rnd.choices(words, k=n // 5 + 16))[:n]


def write_half_and_half(f, n):
    half = n // 2
    left = half
    while left > 0:
        k = min(left, 8 << 20)
        f.write(os.urandom(k))
        left -= k
    left = n - half
    while left > 0:
        k = min(left, 8 << 20)
        f.write(compressible(k))
        left -= k


def tree(src, total_mb, small):
    small_bytes = 0
    for i in range(small):
        d = os.path.join(src, "d%03d" % (i % 500), "e%02d" % (i % 37))
        os.makedirs(d, exist_ok=True)
        n = rnd.randint(100, 8000)
        data = compressible(n) if i % 2 else os.urandom(n)
        with open(os.path.join(d, "f%06d.txt" % i), "wb") as f:
            f.write(data)
        small_bytes += n
    left = max(0, total_mb * 1024 * 1024 - small_bytes)
    big = os.path.join(src, "big")
    os.makedirs(big, exist_ok=True)
    k = 0
    while left > 0:
        n = min(left, 64 * 1024 * 1024)
        with open(os.path.join(big, "large%03d.bin" % k), "wb") as f:
            write_half_and_half(f, n)
        left -= n
        k += 1


def pieces(path, n, piece_mib, kinds):
    piece = piece_mib << 20
    zeros = bytes(min(piece, 8 << 20))
    with open(path, "wb") as f:
        k = 0
        while n > 0:
            left = min(n, piece)
            n -= left
            kind = kinds[k % len(kinds)]
            k += 1
            while left > 0:
                m = min(left, 8 << 20)
                if kind == "r":
                    f.write(rnd.randbytes(m))
                elif kind == "t":
                    f.write(compressible(m))
                else:
                    f.write(zeros[:m])
                left -= m


def home(src, total_mb, files):
    lo, hi = 1024, 100 * 1024
    sizes = [math.exp(rnd.uniform(math.log(lo), math.log(hi))) for _ in range(files)]
    # Scaled to the total asked for, each size kept within the range.
    scale = total_mb * 1024 * 1024 / max(1.0, sum(sizes))
    for i, raw in enumerate(sizes):
        n = int(min(hi, max(lo, raw * scale)))
        d = os.path.join(src, "d%03d" % (i % 500), "e%02d" % (i % 37))
        os.makedirs(d, exist_ok=True)
        data = compressible(n) if i % 2 else os.urandom(n)
        with open(os.path.join(d, "f%06d.dat" % i), "wb") as f:
            f.write(data)


def tiny(src, files, per_folder, levels):
    """Files of 16-1,024 B in leaf folders of per_folder, levels folders deep."""
    leaves = (files + per_folder - 1) // per_folder
    fan = 1
    while fan ** levels < leaves:
        fan += 1
    for leaf in range(leaves):
        parts, k = [], leaf
        for _ in range(levels):
            parts.append("d%02d" % (k % fan) if levels > 1 else "d%06d" % k)
            k //= fan
        d = os.path.join(src, *reversed(parts))
        os.makedirs(d, exist_ok=True)
        for i in range(leaf * per_folder, min(files, (leaf + 1) * per_folder)):
            n = rnd.randint(16, 1024)
            data = compressible(n) if i % 2 else rnd.randbytes(n)
            with open(os.path.join(d, "f%07d" % i), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    if sys.argv[1] == "tree":
        tree(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    elif sys.argv[1] == "home":
        home(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    elif sys.argv[1] == "wide":
        tiny(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), 1)
    elif sys.argv[1] == "pieces":
        os.makedirs(os.path.dirname(sys.argv[2]) or ".", exist_ok=True)
        pieces(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5])
    elif sys.argv[1] == "deep":
        tiny(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]))
    else:
        os.makedirs(os.path.dirname(sys.argv[2]) or ".", exist_ok=True)
        with open(sys.argv[2], "wb") as f:
            write_half_and_half(f, int(sys.argv[3]))
