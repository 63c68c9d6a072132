#!/usr/bin/env python3
"""Merge Qt .ts catalogues by context and message: tsmerge.py BASE OURS THEIRS [OUT]
(OUT defaults to OURS, as a git merge driver wants). Contexts and messages of both
sides are kept; a message present on both sides keeps ours unless ours equals base."""
import sys, xml.etree.ElementTree as ET
from xml.sax.saxutils import escape

def load(p):
    try:
        root = ET.parse(p).getroot()
    except Exception:
        return None, []
    ctxs = []
    for c in root.findall('context'):
        name = c.findtext('name') or ''
        msgs = []
        for m in c.findall('message'):
            msgs.append(m)
        ctxs.append((name, msgs))
    return root, ctxs

def key(m):
    return (m.findtext('source') or '', m.findtext('comment') or '')

def main():
    base, ours, theirs = sys.argv[1:4]
    out = sys.argv[4] if len(sys.argv) > 4 else ours
    _, b = load(base)
    oroot, o = load(ours)
    troot, t = load(theirs)
    if oroot is None or troot is None:
        sys.exit(1)
    bmap = {(n, key(m)): ET.tostring(m) for n, ms in b for m in ms}
    order = []
    merged = {}
    for side in (o, t):
        for n, ms in side:
            if n not in merged:
                merged[n] = {}
                order.append(n)
            for m in ms:
                k = key(m)
                if k not in merged[n]:
                    merged[n][k] = m
                elif side is t and ET.tostring(merged[n][k]) == bmap.get((n, k)):
                    merged[n][k] = m
    attrs = ' '.join(f'{k}="{v}"' for k, v in oroot.attrib.items())
    lines = ['<?xml version="1.0" encoding="utf-8"?>', '<!DOCTYPE TS>', f'<TS {attrs}>']
    for n in order:
        lines.append('<context>')
        lines.append(f'    <name>{escape(n)}</name>')
        for m in merged[n].values():
            # Each child is written whole, so that texts that run over several lines
            # keep their own line breaks and spaces; only the file's indentation
            # between elements is ours (message at 4, children at 8).
            mattrs = ''.join(f' {k}="{escape(v, {chr(34): "&quot;"})}"' for k, v in m.attrib.items())
            lines.append(f'    <message{mattrs}>')
            for child in m:
                child.tail = None
                lines.append('        ' + ET.tostring(child, encoding='unicode'))
            lines.append('    </message>')
        lines.append('</context>')
    lines.append('</TS>')
    open(out, 'w', encoding='utf-8').write('\n'.join(lines) + '\n')

main()
