#!/usr/bin/env python3
"""An independent reader of item streams, for checking the game's writer.

usage: item_stream_reader.py FACTS.json STREAM.bin EXPECTED.json

FACTS gives what the data tables say about each base code and stat row. The stream is
decoded from its bits alone (fields least significant bit first, bytes filled from bit 0)
and every field named in EXPECTED is compared. Exit status 0 when all agree.
"""
import json
import sys


class Bits:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def get(self, n):
        value = 0
        for i in range(n):
            byte = self.data[self.pos // 8] if self.pos // 8 < len(self.data) else None
            if byte is None:
                raise EOFError("stream ends at bit %d" % self.pos)
            value |= ((byte >> (self.pos % 8)) & 1) << i
            self.pos += 1
        return value

    def name(self):
        text = ""
        while True:
            c = self.get(7)
            if c == 0:
                return text
            text += chr(c)


GROUPS = {17: [18], 48: [49], 50: [51], 52: [53], 54: [55, 56], 57: [58, 59]}


def decode(facts, data, save):
    b = Bits(data)
    out = {}
    if save:
        out["magic"] = b.get(16)
    flags = b.get(32)
    out["flags"] = flags
    out["version"] = b.get(10)
    mode = out["mode"] = b.get(3)
    if mode in (3, 5):
        out["x"], out["y"] = b.get(16), b.get(16)
    else:
        out["bodyloc"], out["x"], out["y"], out["page1"] = b.get(4), b.get(4), b.get(4), b.get(3)
    ear = flags & 0x10000
    if flags & 0x200000:
        if ear:
            out["earclass"], out["earlevel"], out["name"] = b.get(3), b.get(7), b.name()
            code = "ear "
        else:
            code = b.get(32).to_bytes(4, "little").decode("latin-1")
            out["code"] = code
            if facts["codes"][code]["gold"]:
                out["gold"] = b.get(32 if b.get(1) else 12)
        base = facts["codes"][code]
        if base["questdiff"]:
            bits, add, _, shift = facts["stats"]["356"]
            out["questdiff"] = b.get(bits) - add
        if save and b.get(1):
            out["savewords"] = [b.get(32), b.get(32)]
            b.get(32)
        return out, b.pos
    code = b.get(32).to_bytes(4, "little").decode("latin-1")
    out["code"] = code
    if flags & 0x2000000:
        return out, b.pos
    base = facts["codes"][code]
    out["inner"] = b.get(3)
    if save:
        out["seed"] = b.get(32)
    out["level"] = b.get(7)
    q = out["quality"] = b.get(4)
    if b.get(1):
        out["gfx"] = b.get(3)
    if b.get(1):
        out["auto"] = b.get(11)
    detailed = save or (flags & 0x10)
    qf = {}
    if q in (1, 3):
        qf["index"] = b.get(3)
    elif q == 2:
        if base["charm"] and detailed:
            qf["charmprefix"] = b.get(1)
            qf["charmaffix"] = b.get(11)
        if base["quest40"] and not base["ear7"]:
            qf["index"] = b.get(10)
        if base["scrollbook"]:
            qf["kind"] = b.get(5)
    elif q == 4 and detailed:
        qf["prefix"], qf["suffix"] = b.get(11), b.get(11)
    elif q in (5, 7) and detailed:
        qf["index"] = b.get(12)
    elif q in (6, 8) and detailed:
        qf["rare"] = [b.get(8), b.get(8)]
        slots = []
        for _ in range(3):
            p = b.get(11) if b.get(1) else 0
            s = b.get(11) if b.get(1) else 0
            slots += [p, s]
        qf["slots"] = slots
    elif q == 9 and detailed:
        qf["rare"] = [b.get(8), b.get(8)]
    out["qfields"] = qf
    if flags & 0x4000000:
        out["runeword"] = b.get(16)
    if ear:
        out["earclass"], out["earlevel"], out["name"] = b.get(3), b.get(7), b.name()
    elif flags & 0x1000000:
        out["name"] = b.name()
    if save and b.get(1):
        out["savewords"] = [b.get(32), b.get(32)]
        b.get(32)
    stats = facts["stats"]

    def saved(stat):
        bits, add, _, _ = stats[str(stat)]
        return b.get(bits) - add

    if base["armor"]:
        out["defense"] = saved(31)
    if base["armor"] or base["weapon"]:
        bits, add, _, _ = stats["73"]
        raw = b.get(bits)
        out["maxdur"] = raw - add
        if raw != add:
            out["dur"] = saved(72)
    elif base["gold"]:
        out["gold"] = b.get(32 if b.get(1) else 12)
    if base["stackable"]:
        out["quantity"] = b.get(9)
    if flags & 0x800:
        out["sockets"] = b.get(stats["194"][0])
    if not detailed:
        return out, b.pos
    lists = []
    order = [None]
    if q == 5:
        mask = out["mask"] = b.get(5)
        order += [i for i in range(5) if mask & (1 << i)]
    if flags & 0x4000000:
        order.append("runes")
    for _ in order:
        entries = {}
        while True:
            stat = b.get(9)
            if stat == 511:
                break
            bits, add, pbits, shift = stats[str(stat)]
            if stat in GROUPS:
                entries["%d:0" % stat] = b.get(bits) - add
                for m in GROUPS[stat]:
                    mbits, madd, _, _ = stats[str(m)]
                    entries["%d:0" % m] = b.get(mbits) - madd
                continue
            param = b.get(pbits) if pbits else 0
            raw = b.get(bits)
            if bits == 32 and raw >= 1 << 31:
                raw -= 1 << 32  # a full-width field holds the 32-bit value as it is
            entries["%d:%d" % (stat, param)] = raw - add
        lists.append(entries)
    out["lists"] = lists
    return out, b.pos


def main():
    facts = json.load(open(sys.argv[1]))
    data = open(sys.argv[2], "rb").read()
    expected = json.load(open(sys.argv[3]))
    try:
        got, bits = decode(facts, data, expected.get("save", 1))
    except (EOFError, KeyError) as e:
        print("decode failed:", e)
        return 1
    bad = 0
    for key, want in expected.items():
        if key == "save":
            continue
        if key == "bytes":
            if (bits + 7) // 8 != want:
                print("bytes: decoded %d, stream has %d" % ((bits + 7) // 8, want))
                bad += 1
            continue
        if got.get(key) != want:
            print("%s: stream has %r, item has %r" % (key, got.get(key), want))
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
