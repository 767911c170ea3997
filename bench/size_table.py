#!/usr/bin/env python3
"""What each part of the setup program costs in its executable, from the
linker's map: the release link done again (the same objects, the same
link-time optimisation) with each function and each named piece of data in
a section of its own (-ffunction-sections -fdata-sections), and a map of
the link (-Wl,-Map). The map gives every section's exact size, the unwind
data of a function (.pdata$name, .xdata$name) included; the optimiser's
output is one object, so each section is given to the part whose objects
define its name (their ordinary COFF symbol tables, static functions among
them, read with objdump; a clone such as name.isra.0 is name's).
Sections from the C and C++ runtime's own archives are its; the embedded
data are cut by their begin and end symbols.

    bench/size_table.py [--build build] [--out bench/sizes.md]

Functions inlined into another are counted with it. Sections apart cost
some alignment, so the map's link is a little larger than the shipped
executable; both totals are given.
"""

import argparse
import collections
import os
import re
import shlex
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
OBJDUMP = "x86_64-w64-mingw32-objdump"
NM = "x86_64-w64-mingw32-nm"
STRIP = "x86_64-w64-mingw32-strip"
EXE = "VelmoraDpsMeter-Setup.exe"
TOOLKIT = "Dear ImGui (toolkit, its Win32 and OpenGL backends, its FreeType builder)"
ARCHIVES = {  # archive or object: the part it is, or None for setup_core (by module)
    "setup/libsetup_core.a": None,
    "setup/CMakeFiles/setup.dir/src/main.cpp.obj": "our code: main",
    "setup/CMakeFiles/setup.dir/src/terminate.cpp.obj": "our code: terminate",
    "libimgui.a": TOOLKIT,
    "libfreetype.a": "FreeType",
    "liblibdeflate_inflate.a": "libdeflate (inflate, CRC-32)",
}
RUNTIME = "C and C++ runtime (libstdc++, libgcc, MinGW)"
SYSTEM = "import tables and delay-load stubs of the system's DLLs"
UNNAMED = "constants the optimiser did not name (string literals, jump tables)"
UNPLACED = "functions the optimiser made that no object names"
STD = "C++ library templates made for our types (containers, std::function, threads)"
FONTS = "fonts: Noto Sans Regular (compressed, embedded)"
DEFAULT_FACE = "fonts: the toolkit's default face (ProggyClean, compressed)"
EMBEDDED = {  # begin symbol: part
    "velmora_noto_sans_begin": FONTS,
    "velmora_banner_begin": "banner picture (embedded)",
    "velmora_payload_begin": "payload (the application, compressed)",
}
SYMBOL_PARTS = {"_ZL39proggy_clean_ttf_compressed_data_base85": DEFAULT_FACE}
# C names by their library's prefixes, for functions only the optimiser made
# (a static function the ordinary code inlined everywhere).
C_PREFIXES = [(re.compile(r"^(FT_|ft_|TT_|tt_|cff_|cf2_|CFF_|ps_|PS_|psh_|ps_|af_|gray_|sfnt_|T1_|t1_|"
                          r"load_truetype|TT|tt|Load_|Ins_|Compute_|Direct_|Move_|Round_)"), "FreeType"),
              (re.compile(r"^(stbi_|stbi__)"), "our code: stb_image"),
              (re.compile(r"^(deflate_|libdeflate_|crc32_)"), "libdeflate (inflate, CRC-32)")]


def mapped_link(build, out, map_file):
    command = subprocess.run(["ninja", "-C", build, "-t", "commands", EXE], capture_output=True, text=True,
                             check=True).stdout.strip().splitlines()[-1]
    command = command.split("&&", 1)[1].rsplit("&&", 1)[0]
    args = [a for a in shlex.split(command) if a != "-s"]
    args[args.index("-o") + 1] = out
    args += ["-ffunction-sections", "-fdata-sections", "-Wl,-Map=" + map_file]
    subprocess.run(args, cwd=build, check=True)


def module_of(member):
    return "our code: " + re.sub(r"\.(cpp|c|S)$", "", member.rsplit(".obj", 1)[0])


def owners(build):
    """Symbol name: part, from the archives' ordinary symbol tables."""
    owner = {}
    for archive, part in ARCHIVES.items():
        member = None
        out = subprocess.run([OBJDUMP, "-t", os.path.join(build, archive)], capture_output=True, text=True).stdout
        for line in out.splitlines():
            m = re.match(r"^(?:In archive \S+:\s*)?(\S+\.obj):\s+file format", line)
            if m:
                member = m.group(1)
                continue
            m = re.match(r"^\[\s*\d+\]\(sec\s+(\d+)\).*\(scl\s+(\d+)\).*0x[0-9a-f]+ (\S+)$", line)
            if m and member and int(m.group(1)) > 0 and m.group(2) in ("2", "3"):
                owner.setdefault(m.group(3), SYMBOL_PARTS.get(m.group(3), part or module_of(member)))
        # Objects of link-time code only: the names their plugin symbol table gives.
        out = subprocess.run([NM, "--defined-only", os.path.join(build, archive)], capture_output=True,
                             text=True).stdout
        member = os.path.basename(archive)
        for line in out.splitlines():
            if line.endswith(":") and not line.startswith(" "):
                member = line[:-1]
                continue
            fields = line.split()
            if len(fields) == 3:
                owner.setdefault(fields[2], part or module_of(member))
    return owner


def identifiers(mangled):
    """The length-prefixed identifiers of an Itanium-mangled name."""
    out, i = [], 0
    while i < len(mangled):
        m = re.match(r"(\d+)", mangled[i:])
        if not m:
            i += 1
            continue
        n, start = int(m.group(1)), i + len(m.group(1))
        if n and start + n <= len(mangled) and re.match(r"[A-Za-z_]", mangled[start]):
            out.append(mangled[start:start + n])
            i = start + n
        else:
            i = start
    return out


# Templates of ours that wrap the function of another module (its lambda).
WRAPPERS = {"without_exceptions", "without_failing"}


def identifier_parts(owner):
    """Identifier: the one part whose symbols use it, for names the objects do not define."""
    parts = collections.defaultdict(set)
    for symbol, part in owner.items():
        for word in identifiers(symbol) if symbol.startswith("_Z") else []:
            if word not in WRAPPERS:
                parts[word].add(part)
    return {word: next(iter(p)) for word, p in parts.items() if len(p) == 1}


def guessed_part(symbol, by_identifier):
    if re.match(r"^_ZN?K?St|^_ZNSt|^_ZNKSt|^_ZSt", symbol):
        return STD
    if symbol.startswith("_Z"):
        for word in identifiers(symbol):
            if word in by_identifier:
                return by_identifier[word]
        return "our code: module not known" if symbol.startswith("_ZN5setup") else None
    for pattern, part in C_PREFIXES:
        if pattern.match(symbol):
            return part
    return None


def base_name(name):
    while True:
        stripped = re.sub(r"\.(lto_priv|part|isra|constprop|cold)(\.\d+)?$", "", name)
        if stripped == name:
            return name
        name = stripped


def sections(map_file):
    """(output section, input section name, size, file, [(address, symbol)]) of the map."""
    out = []
    lines = open(map_file).read().splitlines()
    start = next(i for i, l in enumerate(lines) if l.startswith("Linker script and memory map"))
    output = None
    entry = None
    pending = None
    for line in lines[start:]:
        m = re.match(r"^(\.\w+)\s+0x[0-9a-f]+\s+0x[0-9a-f]+", line)
        if m:
            output = m.group(1)
            continue
        m = re.match(r"^ (\.\S+)\s+(0x[0-9a-f]+)\s+(0x[0-9a-f]+)\s+(\S.*)$", line)
        if m:
            entry = [output, m.group(1), int(m.group(3), 16), m.group(4), [], int(m.group(2), 16)]
            out.append(entry)
            pending = None
            continue
        m = re.match(r"^ (\.\S+)$", line)
        if m:
            pending = m.group(1)
            continue
        m = re.match(r"^\s+(0x[0-9a-f]+)\s+(0x[0-9a-f]+)\s+(\S.*)$", line)
        if m and pending:
            entry = [output, pending, int(m.group(2), 16), m.group(3), [], int(m.group(1), 16)]
            out.append(entry)
            pending = None
            continue
        m = re.match(r"^\s+(0x[0-9a-f]+)\s+(\S+)$", line)
        if m and entry:
            entry[4].append((int(m.group(1), 16), m.group(2)))
    return out


def part_of(section, owner, by_identifier):
    output, name, size, file, symbols, address = section
    if "ltrans" in file:
        if "$" not in name:
            return UNNAMED
        symbol = base_name(name.split("$", 1)[1])
        if symbol.startswith(".refptr."):
            symbol = symbol[len(".refptr."):]
        if symbol in owner:
            return owner[symbol]
        if symbol.startswith("."):
            return UNNAMED
        return guessed_part(symbol, by_identifier) or UNPLACED
    if "/delay-load/" in file or re.search(r"/lib(kernel32|user32|gdi32|shell32|ole32|oleaut32|advapi32|comdlg32|"
                                           r"imm32|uuid|winspool|opengl32|dwmapi|uxtheme|comctl32|ntdll)\.a\(", file):
        return SYSTEM
    if file.endswith(".res"):
        return "resources (icon, manifest, version information)"
    return RUNTIME


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--out", default=os.path.join(HERE, "sizes.md"))
    a = parser.parse_args()
    linked = os.path.join(a.build, "size-table.exe")
    map_file = os.path.join(a.build, "size-table.map")
    mapped_link(a.build, linked, map_file)
    subprocess.run([STRIP, linked], check=True)
    owner = owners(a.build)
    by_identifier = identifier_parts(owner)
    sizes = collections.Counter()
    for section in sections(map_file):
        output, name, size, file, symbols, address = section
        if size == 0 or output in (".debug_info",) or name.startswith(".debug"):
            continue
        embedded = [(at, s) for at, s in symbols if s in EMBEDDED]
        if embedded:
            ends = {s: at for at, s in symbols if s.endswith("_end")}
            for at, s in embedded:
                part_size = ends[s[:-len("_begin")] + "_end"] - at
                sizes[EMBEDDED[s]] += part_size
                size -= part_size
            sizes["alignment"] += size
            continue
        sizes[part_of(section, owner, by_identifier)] += size
    total = os.path.getsize(os.path.join(a.build, EXE))
    linked_total = os.path.getsize(linked)
    headers = linked_total - sum(sizes.values())
    payload = sizes["payload (the application, compressed)"]
    ours = sum(v for k, v in sizes.items() if k.startswith("our code"))
    lines = ["# What each part of the setup program costs", "",
             "From `bench/size_table.py`: the release link again with a section for each function and each "
             "named piece of data, and the linker's map of it (see the script). That link is %d bytes stripped; "
             "the shipped executable is %d bytes, %d without its payload." % (linked_total, total, total - payload),
             "", "| part | bytes |", "| --- | ---: |"]
    order = [k for k, _ in sizes.most_common() if not k.startswith("our code") and k != "alignment"]
    for part in order:
        lines.append("| %s | %d |" % (part, sizes[part]))
    lines.append("| our code, all modules | %d |" % ours)
    for part, size in sizes.most_common():
        if part.startswith("our code"):
            lines.append("| &nbsp;&nbsp;%s | %d |" % (part[len("our code: "):], size))
    lines.append("| headers, relocations, section and alignment padding | %d |"
                 % (headers + sizes["alignment"]))
    text = "\n".join(lines) + "\n"
    with open(a.out, "w") as f:
        f.write(text)
    print(text)


if __name__ == "__main__":
    main()
