"""The DLLs each Windows program imports, read from the built programs, against the table in
docs/security.md ("What the Windows programs load"). Both ways: a DLL the programs import
that the table leaves out fails, and so does a row the programs do not bear out.

  check_imports.py SECURITY_MD NAME=PROGRAM.exe ...

Static imports come from the import directory. GNU ld leaves the delay-import directory
empty, so the delay-load descriptors that dlltool's libraries put into the image are found
by their shape: attributes 1 (RVAs), a DLL name, a handle slot, and name and address tables
whose first entry names a function.
"""
import re
import struct
import sys

import pefile


def delay_loaded(pe):
    image = pe.get_memory_mapped_image()
    size = len(image)

    def text_at(rva, limit=260):
        if not 0 < rva < size:
            return None
        end = image.find(b"\0", rva, rva + limit)
        if end <= rva:
            return None
        text = image[rva:end]
        return text.decode("ascii") if all(0x20 < b < 0x7F for b in text) else None

    names = set()
    for section in pe.sections:
        start = section.VirtualAddress
        data = image[start:start + section.Misc_VirtualSize]
        for offset in range(0, len(data) - 32 + 1, 4):
            attrs, name, module, iat, int_, bound, unload, stamp = struct.unpack_from(
                "<8I", data, offset)
            if attrs != 1 or stamp != 0 or not all(0 < r < size for r in (name, module, iat, int_)):
                continue
            dll = text_at(name)
            if dll is None or not dll.lower().endswith(".dll"):
                continue
            (first,) = struct.unpack_from("<Q", image, int_)
            if first >> 63 or not 0 < first < size or text_at(first + 2) is None:
                continue
            names.add(dll.lower())
    return names


def read_programs(arguments):
    found = {}
    for argument in arguments:
        name, path = argument.split("=", 1)
        pe = pefile.PE(path)
        static = {entry.dll.decode().lower() for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])}
        for dll in static:
            found[(dll, name)] = "imported"
        for dll in delay_loaded(pe):
            if (dll, name) in found:
                sys.exit(f"FAIL: {name}: {dll} is imported both ways")
            found[(dll, name)] = "delay-loaded"
    return found


def read_table(path, programs):
    text = open(path, encoding="utf-8").read()
    section = text.split("## What the Windows programs load", 1)
    if len(section) != 2:
        sys.exit(f"FAIL: {path} has no section 'What the Windows programs load'")
    section = section[1].split("\n## ", 1)[0]
    rows = [line for line in section.splitlines() if line.startswith("|")]
    header = [cell.strip().strip("`") for cell in rows[0].strip("|").split("|")]
    columns = {program: header.index(program) for program in programs if program in header}
    missing = [program for program in programs if program not in columns]
    if missing:
        sys.exit(f"FAIL: the table has no column for {', '.join(missing)}: {header}")
    listed = {}
    for row in rows[2:]:
        cells = [cell.strip() for cell in row.strip("|").split("|")]
        # "IPHLPAPI (the adapter list)", "KERNEL32, msvcrt": the names before any remark.
        for dll in re.sub(r"\([^)]*\)", "", cells[0]).split(","):
            dll = dll.strip().strip("`").lower()
            if not dll:
                continue
            dll = dll if dll.endswith(".dll") else dll + ".dll"
            for program, column in columns.items():
                kind = cells[column]
                if kind:
                    listed[(dll, program)] = kind
    return listed


def main():
    security_md, arguments = sys.argv[1], sys.argv[2:]
    programs = [argument.split("=", 1)[0] for argument in arguments]
    found = read_programs(arguments)
    listed = read_table(security_md, programs)
    failures = []
    for (dll, program), kind in sorted(found.items()):
        if listed.get((dll, program)) != kind:
            failures.append(f"{program} has {dll} {kind}; the table says "
                            f"'{listed.get((dll, program), '')}'")
    for (dll, program), kind in sorted(listed.items()):
        if (dll, program) not in found:
            failures.append(f"the table says {program} has {dll} {kind}; it does not")
    for (dll, program), kind in sorted(found.items()):
        print(f"{program}: {dll} {kind}")
    for failure in failures:
        print(f"FAIL: {failure}")
    if failures:
        sys.exit(1)
    print("the table matches the programs")


if __name__ == "__main__":
    main()
