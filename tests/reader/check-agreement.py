#!/usr/bin/python3
"""The example reader and quorvin-open read the same files the same way:
    check-agreement.py QUORVIN-OPEN PRIVATE.pem FIXTURES-FOLDER FUZZ-CORPUS-FOLDER

Over one set of sealed files (the test vectors and fixtures, the fuzz corpora's sealed
files and documents, documents that are JSON but not the program's, among them the deep
ones, the damaged-block sweep, and Base64 texts mutated at their padding and elsewhere) both
give each file the same status and the same error,
and for an opened file the same members. The example never ends in a traceback.
"""
import base64
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'reader', 'examples'))
import open_sealed  # noqa: E402

PUBLIC_EXPONENT = 65537  # docs/format.md: every sealing key's


def seal(n, document):
    """document sealed as the program seals it, or None where sealing cannot (a block not
    below n, an empty or too long text)."""
    document = document.split(b"\0")[0]
    if not document or len(document) > 58 * 128:
        return None
    padded = document + b"\0" * (-len(document) % 128)
    out = b""
    for at in range(0, len(padded), 128):
        block = int.from_bytes(padded[at:at + 128], "big")
        if block >= n:
            return None
        out += pow(block, PUBLIC_EXPONENT, n).to_bytes(128, "big")
    return base64.b64encode(out)


def faulty_documents(machine):
    """Documents that open with the key but are not JSON as the program writes it, and a few
    that JSON allows and the program reads."""
    deep = b"[" * 1001 + b"]" * 1001
    objects = b'{"a":' * 1001 + b'"x"' + b"}" * 1001
    inner_at = machine.index(b'\\"cpuModel\\"')
    platform_at = machine.index(b'   "platform"')

    def inner(text):
        return machine[:inner_at] + text + machine[inner_at:]

    def outer(text):
        return machine[:platform_at] + text + machine[platform_at:]

    return {
        "deep-outer": outer(b'   "deep" : ' + deep + b",\n"),
        "deep-objects": outer(b'   "deep" : ' + objects + b",\n"),
        "deep-inner": inner(b'\\"deep\\" : ' + deep + b",\\n   "),
        "deep-990": outer(b'   "deep" : ' + b"[" * 990 + b"]" * 990 + b",\n"),
        "duplicate-outer": outer(b'   "platform" : "linux_arm64",\n'),
        "duplicate-inner": machine.replace(b'\\"osVersion\\"', b'\\"macAddress\\" : '
                                           b'\\"00-00-00-00-00-01\\",\\n   \\"osVersion\\"'),
        "comment": outer(b"   /* edited */\n"),
        "line-comment": machine + b"// edited\n",
        "trailing-comma": machine.replace(b'"Lumetra"\n', b'"Lumetra",\n'),
        "bom-inner": machine.replace(b'"deviceInfo" : "{', b'"deviceInfo" : "\xef\xbb\xbf{'),
        "raw-control": machine.replace(b"Intel", b"In\x1btel"),
        "raw-tab": machine.replace(b"Intel", b"In\ttel"),
        "number": machine.replace(b'"1.0"', b"1e400"),
        "true": machine.replace(b'"1.0"', b"true"),
        "null": machine.replace(b'"1.0"', b"null"),
        "object": machine.replace(b'"1.0"', b"{}"),
        "lone-surrogate": machine.replace(b"Lumetra", b"\\uD800"),
        "high-escape": machine.replace(b"Lumetra", b"\\u00e9"),
        "zero-escape": machine.replace(b"Lumetra", b"\\u0000"),
        "bad-escape": machine.replace(b"Lumetra", b"\\q"),
        "short-escape": machine.replace(b"Lumetra", b"\\u12"),
        "after": machine + b"{}",
        "array": b"[" + machine + b"]",
        "not-json": b"this is no JSON object",
        "empty-inner": b'{"deviceInfo" : ""}',
        "array-inner": b'{"deviceInfo" : "[]"}',
        "cr-lines": b'{\r"a" : "b",\r\n"a" : "c"}',
        "cut-inside": machine[:300],
        # Text in a code page, high bytes and no control byte, in a later block of a document
        # that is not the program's: refused as such, no block named.
        "codepage-foreign": machine.replace(b"Intel", b"\xca\xb5\xd1\xe9\xca\xd2" * 20)
                                   .replace(b'"Lumetra"', b"16"),
        # What JSON allows and the program reads; --check would name the printing.
        "blanks": b'\t{ "a" : "\\u0041\\/" }\r\n',
        "crlf": machine.replace(b"\n", b"\r\n"),
        "empty": b"{}",
        "escaped-inner": machine.replace(b"Intel", b"\\\\u001B"),
    }


def base64_mutations(texts):
    """Base64 texts that are almost a file's: padding whose dropped bits are not zero (what
    a decoder that does not re-encode takes), padding moved, added or removed, characters
    from outside the alphabet, blanks and line breaks inside, and every character of the
    text's last groups changed in turn. One set for each of two paddings: texts[k] ends in
    k "=" signs."""
    alphabet = b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
    outsiders = b"=-_ .\t\n\r\0\x7f\x80\xff"
    for padding, text in texts.items():
        body = text.rstrip(b"=")
        last = body[-1:]
        # Every character in place of the last one before the padding: most keep bits that
        # the padding drops ("QR==" for "QQ==").
        for c in alphabet:
            yield "b64-pad%d-last-%02x" % (padding, c), body[:-1] + bytes([c]) + text[len(body):]
        yield "b64-pad%d-no-padding" % padding, body
        yield "b64-pad%d-short-padding" % padding, text[:-1]
        yield "b64-pad%d-more-padding" % padding, text + b"="
        yield "b64-pad%d-padding-group" % padding, text + b"===="
        yield "b64-pad%d-padding-inside" % padding, text[:8] + b"=" + text[9:]
        yield "b64-pad%d-padding-first" % padding, b"=" + text[1:]
        yield "b64-pad%d-url-safe" % padding, text.replace(b"+", b"-").replace(b"/", b"_")
        yield "b64-pad%d-line-breaks" % padding, b"\n".join(
            text[at:at + 76] for at in range(0, len(text), 76))
        yield "b64-pad%d-crlf-end" % padding, text + b"\r\n\r\n"
        yield "b64-pad%d-blank-end" % padding, text + b" "
        yield "b64-pad%d-blank-start" % padding, b" " + text
        yield "b64-pad%d-bom" % padding, b"\xef\xbb\xbf" + text
        yield "b64-pad%d-last-doubled" % padding, body + last + text[len(body):]
        # Each of the last eight characters, and a few along the text, replaced by each
        # byte from outside the alphabet.
        places = list(range(len(text) - 8, len(text))) + [0, 1, 2, 3, len(text) // 2]
        for at in places:
            for c in outsiders:
                yield ("b64-pad%d-at%04d-%02x" % (padding, at, c),
                       text[:at] + bytes([c]) + text[at + 1:])


def sweep(sealed_text):
    """The machine's file with one bit changed in every fourth byte of each later block."""
    blocks = base64.b64decode(sealed_text)
    for block in range(1, len(blocks) // 128):
        for at in range(0, 128, 4):
            changed = bytearray(blocks)
            changed[block * 128 + at] ^= 1 << (at // 4 % 8)
            yield "sweep-%d-%03d" % (block + 1, at), base64.b64encode(bytes(changed)), block + 1


def main(argv):
    opener, key, fixtures, corpus = argv[1:5]
    fixtures, corpus = pathlib.Path(fixtures), pathlib.Path(corpus)
    n, d = open_sealed.load_key(key)
    failures = []
    work = pathlib.Path(tempfile.mkdtemp())
    try:
        uploads = work / "uploads"
        uploads.mkdir()
        for path in (list((fixtures / "vectors").glob("*.sealed"))
                     + list((fixtures / "sealed").glob("*.sealed"))):
            shutil.copy(path, uploads / ("fixture-" + path.name))
        for path in (corpus / "sealed_file").iterdir():
            shutil.copy(path, uploads / ("corpus-" + path.name))
        documents = {}
        for folder in ("sealed_plaintext", "document_text"):
            for path in (corpus / folder).iterdir():
                documents["%s-%s" % (folder, path.name)] = path.read_bytes()
        machine = (fixtures / "vectors" / "machine.json").read_bytes()
        documents.update(faulty_documents(machine))
        for name, document in documents.items():
            sealed = seal(n, document)
            if sealed is not None:
                (uploads / name).write_bytes(sealed)
        # Two paddings: the machine's five blocks end in "==", its first four in "=".
        machine_text = (fixtures / "vectors" / "machine.sealed").read_bytes()
        machine_blocks = base64.b64decode(machine_text)
        mutated = {2: machine_text, 1: base64.b64encode(machine_blocks[:4 * 128])}
        assert mutated[2].endswith(b"==") and mutated[1].endswith(b"=") \
            and not mutated[1].endswith(b"==")
        for name, text in base64_mutations(mutated):
            (uploads / name).write_bytes(text)
        changed_block = {}
        for name, sealed, block in sweep((fixtures / "vectors" / "machine.sealed").read_bytes()):
            (uploads / name).write_bytes(sealed)
            changed_block[name] = block

        run = subprocess.run([opener, "--key", key, "--json", "--jobs", "2", str(uploads)],
                             capture_output=True, timeout=300)
        lines = [json.loads(line) for line in run.stdout.splitlines()]
        if run.returncode not in (0, 14) or len(lines) != len(list(uploads.iterdir())):
            failures.append("quorvin-open --json exits %d with %d lines: %s"
                            % (run.returncode, len(lines), run.stderr[:500]))
        for line in lines:
            name = pathlib.Path(line["file"]).name
            try:
                document, members = open_sealed.open_sealed(
                    n, d, pathlib.Path(line["file"]).read_bytes())
                mine = json.loads(open_sealed.json_line(line["file"], 0, None, members))
            except open_sealed.Refusal as refusal:
                mine = {"status": refusal.code, "error": str(refusal), "document": None}
            except Exception as error:  # any other is a fault of the example
                failures.append("%s: the example raises %r" % (name, error))
                continue
            for member in ("status", "error", "document"):
                if mine[member] != line[member]:
                    failures.append("%s: %s %r from the example, %r from quorvin-open"
                                    % (name, member, mine[member], line[member]))
            if name in changed_block:
                want = "block %d of 5 does not open" % changed_block[name]
                if line["status"] != 15 or not (line["error"] or "").startswith(want):
                    failures.append("%s: %r, not damaged at block %d"
                                    % (name, line["error"], changed_block[name]))
            if name.startswith(("deep", "duplicate", "comment", "trailing", "bom", "raw-control",
                                 "codepage")):
                if line["status"] != 18:
                    failures.append("%s: status %d, not 18" % (name, line["status"]))

        # As a program: one line on stderr, no traceback, the reader's exit codes.
        for name in ("deep-outer", "deep-inner", "duplicate-inner"):
            run = subprocess.run([sys.executable, open_sealed.__file__, key, str(uploads / name)],
                                 capture_output=True, timeout=60)
            if run.returncode != 18 or run.stdout or len(run.stderr.splitlines()) != 1:
                failures.append("%s: the example exits %d: %r"
                                % (name, run.returncode, run.stderr[:300]))
    finally:
        shutil.rmtree(work)
    for failure in failures:
        print("FAIL: " + failure)
    if failures:
        return 1
    print("the example reader and quorvin-open agree on %d files" % len(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
