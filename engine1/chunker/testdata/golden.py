#!/usr/bin/env python3
"""Independent model of the chunker, for the golden values of chunker_test.cpp.

Written from the description of the algorithm alone: plain integer polynomials over
GF(2), the 64-byte sliding window, the two tables, and a byte-at-a-time loop. Prints the
polynomial derived from the test's byte source and the chunks of the test streams.

Stream: block i (i = 0, 1, ...) is SHA-256(seed + i as 8-byte little-endian).
"""
import hashlib
import sys

def deg(p):
    return p.bit_length() - 1

def pmod(a, p):
    dp = deg(p)
    while a and deg(a) >= dp:
        a ^= p << (deg(a) - dp)
    return a

def pmulmod(a, b, p):
    r = 0
    while b:
        if b & 1:
            r ^= a
        a <<= 1
        b >>= 1
    return pmod(r, p)

def pgcd(a, b):
    while b:
        a, b = b, pmod(a, b)
    return a

def irreducible(p):
    # Ben-Or: gcd(p, x^(2^i) - x mod p) == 1 for i = 1 .. deg/2
    x = 2
    xp = x
    for i in range(1, deg(p) // 2 + 1):
        xp = pmulmod(xp, xp, p)
        if pgcd(p, pmod(xp ^ x, p)) != 1:
            return False
    return True

def stream(seed, n):
    out = bytearray()
    i = 0
    while len(out) < n:
        out += hashlib.sha256(seed + i.to_bytes(8, "little")).digest()
        i += 1
    return bytes(out[:n])

def derive(source):
    off = 0
    while True:
        b = source[off:off + 8]
        off += 8
        v = int.from_bytes(b, "little") & ((1 << 54) - 1)
        v |= (1 << 53) | 1
        if irreducible(v):
            return v

def tables(p):
    k = deg(p)
    out = []
    for b in range(256):
        h = 0
        for c in [b] + [0] * 63:
            h = pmod((h << 8) | c, p)
        out.append(h)
    mod = [pmod(b << k, p) ^ (b << k) for b in range(256)]
    return out, mod

def chunks(data, p, minsize=512 * 1024, maxsize=8 * 1024 * 1024):
    out, mod = tables(p)
    shift = deg(p) - 8
    res = []
    pos = 0
    n = len(data)
    while pos < n:
        # reset
        window = [0] * 64
        wpos = 0
        f = 0
        def slide(b):
            nonlocal f, wpos
            o = window[wpos]
            window[wpos] = b
            f ^= out[o]
            wpos = (wpos + 1) % 64
            i = f >> shift
            f = ((f << 8) | b) ^ mod[i]
        slide(1)
        start = pos
        count = min(minsize - 64, n - pos)
        pos += count
        cut = None
        while pos < n:
            slide(data[pos])
            pos += 1
            count += 1
            if count >= minsize and ((f & 0xFFFFF) == 0 or count >= maxsize):
                cut = f
                break
        res.append((start, count, f))
    return res

if __name__ == "__main__":
    src = stream(b"quarn chunker polynomial", 8 * 4096)
    p = derive(src)
    print("pol 0x%x irreducible=%s" % (p, irreducible(p)))
    print("reducible x^53+1:", irreducible((1 << 53) | 1))
    data = stream(b"quarn chunker stream", 24 * 1024 * 1024)
    print("sha256 of stream", hashlib.sha256(data).hexdigest())
    for c in chunks(data, p):
        print("{%d, %d, 0x%x}," % c)
    print("small sizes (min 64 KiB, max 96 KiB) over the first 2 MiB:")
    for c in chunks(data[:2 * 1024 * 1024], p, 64 * 1024, 96 * 1024):
        print("{%d, %d, 0x%x}," % c)
