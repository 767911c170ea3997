#!/usr/bin/env python3
"""What each part of the setup program costs in its executable, from the
linker's own output: the release link done again without stripping (the
same objects, the same link-time optimisation), its symbols and their sizes
(nm), each symbol given to the archive member that defines it (the objects
carry ordinary code beside their link-time code, so their symbol tables
name what they define). Symbols no archive of the build defines are the C
and C++ runtime's. The embedded data (the payload, Noto Sans, the banner)
are the symbols of their assembler files.

    bench/size_table.py [--build build] [--out bench/sizes.md]

Functions inlined into another are counted with it. What symbols do not
cover (unwind tables, import tables, relocations, headers, alignment) is
listed as such.
"""

import argparse
import collections
import os
import re
import shlex
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
NM = "x86_64-w64-mingw32-nm"
EXE = "VelmoraDpsMeter-Setup.exe"
ARCHIVES = {  # archive: the part it is, or None for setup_core (by module)
    "setup/libsetup_core.a": None,
    "libimgui.a": "Dear ImGui (toolkit, its backends, its FreeType builder)",
    "libfreetype.a": "FreeType",
    "liblibdeflate_inflate.a": "libdeflate (inflate, CRC-32)",
}


def unstripped_link(build, out):
    command = subprocess.run(["ninja", "-C", build, "-t", "commands", EXE], capture_output=True, text=True,
                             check=True).stdout.strip().splitlines()[-1]
    command = command.split("&&", 1)[1].rsplit("&&", 1)[0]
    args = [a for a in shlex.split(command) if a != "-s"]
    args[args.index("-o") + 1] = out
    subprocess.run(args, cwd=build, check=True)


DATA = {"assets": "fonts and banner: Noto Sans Regular (compressed) and the banner picture, embedded",
        "payload": "payload (the application, compressed)"}


def module_of(member):
    base = re.sub(r"\.(cpp|c|S)$", "", member.rsplit(".obj", 1)[0])
    return DATA.get(base, "our code: " + base)


def owners(build):
    owner = {}
    for archive, part in ARCHIVES.items():
        member = None
        out = subprocess.run([NM, "--defined-only", os.path.join(build, archive)], capture_output=True,
                             text=True).stdout
        for line in out.splitlines():
            if line.endswith(":") and not line.startswith(" "):
                member = line[:-1]
                continue
            fields = line.split()
            if len(fields) == 3 and member:
                owner.setdefault(fields[2], part or module_of(member))
    return owner


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--out", default=os.path.join(HERE, "sizes.md"))
    a = parser.parse_args()
    unstripped = os.path.join(a.build, "size-table-unstripped.exe")
    unstripped_link(a.build, unstripped)
    owner = owners(a.build)
    sizes = collections.Counter()
    for line in subprocess.run([NM, "-S", "--size-sort", "--defined-only", unstripped], capture_output=True,
                               text=True, check=True).stdout.splitlines():
        fields = line.split()
        if len(fields) != 4 or fields[2].lower() not in "tdbr":
            continue
        size, name = int(fields[1], 16), re.sub(r"\.lto_priv\.\d+$|\.part\.\d+$|\.isra\.\d+$|\.constprop\.\d+$", "",
                                                fields[3])
        sizes[owner.get(name, "C and C++ runtime (libstdc++, libgcc, MinGW)")] += size
    total = os.path.getsize(os.path.join(a.build, EXE))
    rest = total - sum(sizes.values())
    payload = os.path.getsize(os.path.join(a.build, "payload", "payload.deflate"))
    ours = sum(v for k, v in sizes.items() if k.startswith("our code"))
    lines = ["# What each part of the setup program costs", "",
             "From `bench/size_table.py` (the release link's symbols; see the script). "
             "Bytes of the stripped executable of %d bytes, %d without its payload." % (total, total - payload), "",
             "| part | bytes |", "| --- | ---: |"]
    order = [k for k, _ in sizes.most_common() if not k.startswith("our code")]
    for part in order:
        lines.append("| %s | %d |" % (part, sizes[part]))
    lines.append("| our code, all modules | %d |" % ours)
    for part, size in sizes.most_common():
        if part.startswith("our code"):
            lines.append("| &nbsp;&nbsp;%s | %d |" % (part[len("our code: "):], size))
    lines.append("| unwind and import tables, relocations, resources, headers, alignment | %d |" % rest)
    text = "\n".join(lines) + "\n"
    with open(a.out, "w") as f:
        f.write(text)
    print(text)


if __name__ == "__main__":
    main()
