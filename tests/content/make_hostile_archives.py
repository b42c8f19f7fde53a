#!/usr/bin/env python3
"""Writes the hostile archives (audio packages and asset bundles) that the readers must refuse.

They live in the fuzz corpora, where the archive tests, the fuzz targets and the refusal benchmark
read them. Run from the repository root: python3 tests/content/make_hostile_archives.py
"""
import os
import struct
import zlib

PACKAGES = "tests/audio/fuzz/corpus/package"
BUNDLES = "tests/engine/fuzz/corpus/bundle"
GIB = 1 << 30
BANK = b'{"banks": "a bank"}\n'
INDEX = b'{"format": "ulo-bundle", "version": 1, "name": "hostile"}'
UNIX_SYMLINK = (0o120777 << 16)


def deflate_zeros(count):
    """Raw deflate of count zero bytes, and their CRC."""
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    chunk = bytes(1 << 20)
    out, crc, left = [], 0, count
    while left:
        piece = chunk[: min(left, len(chunk))]
        out.append(c.compress(piece))
        crc = zlib.crc32(piece, crc)
        left -= len(piece)
    out.append(c.flush())
    return b"".join(out), crc


def entry(name, data, size=None, crc=None, method=None, stored=None, attrs=0, made_by=0x0314):
    """One entry: the stored bytes and the fields the headers declare (defaults: the truth)."""
    if method is None:
        method = 8 if data else 0
    if stored is None:
        stored = data
        if method == 8:
            c = zlib.compressobj(9, zlib.DEFLATED, -15)
            stored = c.compress(data) + c.flush()
    return {
        "name": name,
        "stored": stored,
        "size": len(data) if size is None else size,
        "crc": zlib.crc32(data) if crc is None else crc,
        "method": method,
        "attrs": attrs,
        "made_by": made_by,
    }


def archive(entries):
    body, directory = b"", b""
    for e in entries:
        offset = len(body)
        local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, e["method"], 0, 0x2100, e["crc"],
                            len(e["stored"]), e["size"], len(e["name"]), 0)
        body += local + e["name"] + e["stored"]
        directory += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, e["made_by"], 20, 0, e["method"], 0,
                                 0x2100, e["crc"], len(e["stored"]), e["size"], len(e["name"]), 0, 0, 0, 0,
                                 e["attrs"], offset) + e["name"]
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(directory), len(body), 0)
    return body + directory + end


def flipped(e):
    """The same entry with one stored byte changed (its CRC no longer matches)."""
    data = bytearray(e["stored"])
    data[len(data) // 2] ^= 0x01
    e = dict(e)
    e["stored"] = bytes(data)
    e["method"] = 0
    e["size"] = len(data)
    return e


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
    print(f"{folder}/{name}: {len(data)} bytes")


def main():
    bomb, bomb_crc = deflate_zeros(GIB)
    small_bomb, small_crc = deflate_zeros(64 << 20)
    media = bytes(range(256)) * 4
    bank = entry(b"SoundBank_Hostile", BANK)
    index = entry(b"bundle.json", INDEX)

    def both(name, hostile):
        write(PACKAGES, name + ".pck", archive([bank, hostile]))
        write(BUNDLES, name + ".bundle", archive([index, hostile]))

    # A small file that declares a 1 GiB entry.
    both("declares_1gib", entry(b"media/big.ogg", media, size=GIB))
    # 1 GiB of zeros in about 1 MB, sizes told truthfully.
    both("deflate_bomb_1gib", entry(b"media/zeros.ogg", b"", size=GIB, crc=bomb_crc, method=8, stored=bomb))
    # 64 MiB of zeros that claim to be 8 MiB.
    both("deflate_bomb_lying", entry(b"media/zeros.ogg", b"", size=8 << 20, crc=small_crc, method=8,
                                     stored=small_bomb))
    # A damaged entry (CRC mismatch).
    both("crc_error", flipped(entry(b"media/a.ogg", media, method=0)))
    # A 4 GiB size field with no zip64 record behind it.
    both("size_4gib", entry(b"media/a.ogg", media, size=0xFFFFFFFF))
    # A NUL inside the stored name.
    both("nul_in_name", entry(b"media/a\x00.ogg", media))
    # A symbolic link entry.
    both("symlink", entry(b"media/link.ogg", b"/etc/passwd", method=0, attrs=UNIX_SYMLINK))
    # A bundle whose index declares far more than it holds (the 172-byte bundle of the report).
    write(BUNDLES, "lying_index_size.bundle", archive([entry(b"bundle.json", INDEX, size=200 << 20)]))
    write(BUNDLES, "index_shorter_than_declared.bundle", archive([entry(b"bundle.json", INDEX, size=4 << 20)]))


if __name__ == "__main__":
    main()
