#!/usr/bin/python3
"""Makes the seeds of SheetBookFuzzer from the tests' workbooks (tests/fixtures).

The fixtures' large books (about 115 KB each: 1,200 shared strings, 3,600 cells) made every input of the fuzzer
that large, and libFuzzer's own work per input (copying, hashing, the allocator's poisoning) and the reader's grow
with the input. The seeds keep what those books reach with a few rows:
  - plate-*.xls: the small books of both writers whole (their containers, formats, formulas, booleans);
  - layout-*.stream: the large books' workbook streams (bare: the fuzzer wraps a stream that starts with a BOF
    record in a container of its own) with the first rows of the first sheet, its last row (past row 1,000) and
    the whole second sheet; the shared strings cut to the ones those rows use, split over CONTINUE records once
    inside a string's characters (with the option byte that restates their width) and once between strings;
    the sheets' offsets in the BOUNDSHEET records follow.
Run it after changing the fixtures: python3 make_seeds.py (from any folder).
"""
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "fixtures")
OUT = os.path.join(HERE, "SheetBookFuzzer")

FIRST_ROWS = 12          # data rows of the first sheet kept (after its first used row)
SST, CONTINUE, EXTSST, BOUNDSHEET, BOF, EOF = 0x00FC, 0x003C, 0x00FF, 0x0085, 0x0809, 0x000A
LABELSST = 0x00FD
ROW_RECORDS = {0x0006, 0x00BD, 0x00BE, LABELSST, 0x0201, 0x0203, 0x0204, 0x0205, 0x027E, 0x0208, 0x00D6}


def workbook_stream(path):
    """The Workbook stream of a compound file (version 3, the stream in regular sectors)."""
    d = open(path, "rb").read()
    ssz = 1 << struct.unpack_from("<H", d, 0x1E)[0]
    nfat = struct.unpack_from("<I", d, 0x2C)[0]
    dirstart = struct.unpack_from("<I", d, 0x30)[0]
    fat = []
    for s in struct.unpack_from("<109I", d, 0x4C)[:nfat]:
        fat += struct.unpack_from("<%dI" % (ssz // 4), d, 512 + s * ssz)

    def chain(s):
        out = b""
        while s < 0xFFFFFFFA:
            out += d[512 + s * ssz:512 + (s + 1) * ssz]
            s = fat[s]
        return out

    dirb = chain(dirstart)
    for i in range(len(dirb) // 128):
        e = dirb[i * 128:(i + 1) * 128]
        n = struct.unpack_from("<H", e, 0x40)[0]
        if e[:max(n - 2, 0)].decode("utf-16-le") in ("Workbook", "Book"):
            start, size = struct.unpack_from("<II", e, 0x74)
            return chain(start)[:size]
    raise SystemExit("%s: no workbook stream" % path)


def records(s):
    p = 0
    while p + 4 <= len(s):
        t, n = struct.unpack_from("<HH", s, p)
        yield t, s[p + 4:p + 4 + n]
        p += 4 + n


def read_sst(parts):
    """The shared strings of an SST record and its CONTINUE records: (flags, chars, runs, ext) each."""
    segs = list(parts)
    seg, off = 0, 8
    unique = struct.unpack_from("<I", segs[0], 4)[0]

    def take(n):
        nonlocal seg, off
        out = b""
        while n:
            if off == len(segs[seg]):
                seg, off = seg + 1, 0
            k = min(n, len(segs[seg]) - off)
            out += segs[seg][off:off + k]
            off += k
            n -= k
        return out

    strings = []
    for _ in range(unique):
        cch, flags = struct.unpack("<HB", take(3))
        runs = struct.unpack("<H", take(2))[0] if flags & 8 else 0
        ext = struct.unpack("<I", take(4))[0] if flags & 4 else 0
        wide = flags & 1
        chars = b""
        left = cch
        while left:
            if off == len(segs[seg]):   # characters continue in the next record behind an option byte
                seg, off = seg + 1, 0
                wide = segs[seg][0] & 1
                off = 1
            k = min(left, (len(segs[seg]) - off) // (2 if wide else 1))
            chars += segs[seg][off:off + k * (2 if wide else 1)]
            off += k * (2 if wide else 1)
            left -= k
        if wide != (flags & 1):
            raise SystemExit("a string that changes its width is not kept")
        strings.append((flags, cch, chars, take(runs * 4), take(ext)))
    return strings


def write_sst(strings, total_refs):
    """SST and CONTINUE records: the first break inside the last string's characters, the second between
    strings (before the last)."""
    body = struct.pack("<II", total_refs, len(strings))
    pieces = [body]
    for flags, cch, chars, runs, ext in strings:
        head = struct.pack("<HB", cch, flags)
        if flags & 8:
            head += struct.pack("<H", len(runs) // 4)
        if flags & 4:
            head += struct.pack("<I", len(ext))
        pieces.append((head, chars, runs + ext, flags & 1))
    recs = []
    cur = body
    n = len(pieces) - 1
    for i, (head, chars, tail, wide) in enumerate(pieces[1:]):
        if i == n - 2:             # a break between two strings
            recs.append(cur)
            cur = b""
        if i == n - 1 and len(chars) >= 4:
            half = (len(chars) // 2) & ~1 if wide else len(chars) // 2
            recs.append(cur + head + chars[:half])
            cur = bytes([wide]) + chars[half:] + tail
        else:
            cur += head + chars + tail
    recs.append(cur)
    return [(SST, recs[0])] + [(CONTINUE, r) for r in recs[1:]]


def trim(stream):
    recs = list(records(stream))
    # The substreams: globals, then one per sheet.
    subs, cur = [], None
    for t, b in recs:
        if t == BOF:
            cur = []
            subs.append(cur)
        cur.append((t, b))
    globals_, sheets = subs[0], subs[1:]
    # The first sheet: its first rows and its last one.
    first = sheets[0]
    rows = [struct.unpack_from("<H", b)[0] for t, b in first if t in ROW_RECORDS]
    top, bottom = min(rows), max(rows)
    keep = lambda r: r < top + FIRST_ROWS or r == bottom
    sheets[0] = [(t, b) for t, b in first if t not in ROW_RECORDS or keep(struct.unpack_from("<H", b)[0])]
    # The shared strings the kept cells use, renumbered in their order.
    used = sorted({struct.unpack_from("<I", b, 6)[0] for s in sheets for t, b in s if t == LABELSST})
    at = next(i for i, (t, _) in enumerate(globals_) if t == SST)
    end = at + 1
    while globals_[end][0] == CONTINUE:
        end += 1
    strings = read_sst(b for _, b in globals_[at:end])
    index = {old: new for new, old in enumerate(used)}
    refs = sum(1 for s in sheets for t, _ in s if t == LABELSST)
    new_sst = write_sst([strings[i] for i in used], refs)
    globals_ = globals_[:at] + new_sst + [(t, b) for t, b in globals_[end:] if t != EXTSST]
    for s in sheets:
        for i, (t, b) in enumerate(s):
            if t == LABELSST:
                s[i] = (t, b[:6] + struct.pack("<I", index[struct.unpack_from("<I", b, 6)[0]]) + b[10:])
    # The sheets' offsets in the globals' BOUNDSHEET records.
    size = lambda rs: sum(4 + len(b) for _, b in rs)
    offset = size(globals_)
    sheet_at = []
    for s in sheets:
        sheet_at.append(offset)
        offset += size(s)
    k = 0
    for i, (t, b) in enumerate(globals_):
        if t == BOUNDSHEET:
            globals_[i] = (t, struct.pack("<I", sheet_at[k]) + b[4:])
            k += 1
    return b"".join(struct.pack("<HH", t, len(b)) + b for s in [globals_] + sheets for t, b in s)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name in ("plate-xlwt.xls", "plate-gnumeric.xls"):
        shutil.copyfile(os.path.join(FIXTURES, name), os.path.join(OUT, name))
    for writer in ("xlwt", "gnumeric"):
        data = trim(workbook_stream(os.path.join(FIXTURES, "layout-%s.xls" % writer)))
        with open(os.path.join(OUT, "layout-%s.stream" % writer), "wb") as f:
            f.write(data)
    for name in sorted(os.listdir(OUT)):
        print("%6d  %s" % (os.path.getsize(os.path.join(OUT, name)), name))


if __name__ == "__main__":
    main()
