#!/usr/bin/python3
"""Opens Quorvin activation information files: open_sealed.py [--json] PRIVATE.pem FILE...

A small reader in the Python standard library alone, for engineers who read these files in
another language (docs/format.md describes the format). It takes exactly what quorvin-open
takes, and refuses the rest for the same reasons. For one FILE it prints the sealed
document's bytes exactly, as quorvin-open does, and exits non-zero with one line on stderr
when the file or the key is not what it should be; the exit codes are quorvin-open's. With
--json it prints for each FILE one line {"file", "status", "error", "document"} as the
members of the same names in quorvin-open's --json lines (no "sameDeviceAs" and the others).

Python's pow() is not constant-time and nothing here blinds the private-key operation:
use this to learn the format and to check files, not as a service that opens uploads.
"""
import base64
import binascii
import json
import re
import sys

BLOCK_SIZE = 128            # RSA-1024: the modulus has 128 bytes
MAX_FILE_SIZE = 16384       # the largest file the program writes has 9,900 characters
RSA_ENCRYPTION = bytes.fromhex("2a864886f70d010101")  # OID 1.2.840.113549.1.1.1


class Refusal(Exception):
    def __init__(self, code, message):
        super().__init__(message)
        self.code = code


def read_der(data, pos, tag):
    """The contents of the DER element of the given tag at pos, and the position after it."""
    if pos + 2 > len(data) or data[pos] != tag:
        raise ValueError("unexpected DER element")
    length, pos = data[pos + 1], pos + 2
    if length & 0x80:
        count = length & 0x7F
        if count == 0 or count > 4 or pos + count > len(data):
            raise ValueError("bad DER length")
        length, pos = int.from_bytes(data[pos:pos + count], "big"), pos + count
    if pos + length > len(data):
        raise ValueError("DER element runs past its end")
    return data[pos:pos + length], pos + length


def read_integer(data, pos):
    contents, pos = read_der(data, pos, 0x02)
    return int.from_bytes(contents, "big", signed=True), pos


def rsa_private_key(der):
    """(n, d) from an RSAPrivateKey (PKCS #1) or a PrivateKeyInfo (PKCS #8) holding one."""
    body, _ = read_der(der, 0, 0x30)
    _, pos = read_integer(body, 0)  # version
    if pos < len(body) and body[pos] == 0x30:  # PKCS #8: the algorithm, then the key
        algorithm, pos = read_der(body, pos, 0x30)
        oid, _ = read_der(algorithm, 0, 0x06)
        if oid != RSA_ENCRYPTION:
            raise Refusal(7, "the private key is not a 1024-bit RSA key")
        inner, _ = read_der(body, pos, 0x04)
        return rsa_private_key(inner)
    n, pos = read_integer(body, pos)
    _, pos = read_integer(body, pos)  # e
    d, _ = read_integer(body, pos)
    return n, d


def load_key(path):
    try:
        with open(path, "rb") as f:
            text = f.read().decode("ascii")
        pem = re.search(r"-----BEGIN ((?:RSA )?PRIVATE) KEY-----(.*?)-----END \1 KEY-----",
                        text, re.S)
        if pem is None:
            raise ValueError("no unencrypted PEM private key")
        n, d = rsa_private_key(base64.b64decode("".join(pem.group(2).split()), validate=True))
    except (OSError, UnicodeDecodeError, ValueError, binascii.Error):
        raise Refusal(6, "cannot read or parse the private key")
    if n.bit_length() != 8 * BLOCK_SIZE:
        raise Refusal(7, "the private key is not a 1024-bit RSA key")
    return n, d


DOCUMENT_OPENING = b'{\n   "assistantVersion" : "'
BLANKS = b" \t\n\r"
SIMPLE_ESCAPES = {ord('"'): 0x22, ord("\\"): 0x5C, ord("/"): 0x2F, ord("b"): 0x08,
                  ord("f"): 0x0C, ord("n"): 0x0A, ord("r"): 0x0D, ord("t"): 0x09}


class Fault(Exception):
    """What is wrong with a text, at which byte; at_end when it ends before its object."""
    def __init__(self, offset, what, at_end=False):
        super().__init__(what)
        self.offset, self.what, self.at_end = offset, what, at_end


def quote(text):
    """A string quoted as quorvin-open's lines quote it: printable ASCII."""
    out = ['"']
    for byte in text:
        if byte == 0x22:
            out.append('\\"')
        elif byte == 0x5C:
            out.append("\\\\")
        elif byte in (0x08, 0x0C, 0x0A, 0x0D, 0x09):
            out.append("\\" + "bfnrt"[(0x08, 0x0C, 0x0A, 0x0D, 0x09).index(byte)])
        elif byte < 0x20 or byte >= 0x7F:
            out.append("\\u%04X" % byte)
        else:
            out.append(chr(byte))
    return "".join(out) + '"'


def scan_flat_object(text):
    """The members of text, one flat JSON object of string members as the program writes
    them (bytes to bytes, in order); Fault at the first thing that is not. Without
    recursion: the shape allows no nesting."""
    at, size = 0, len(text)

    def skip_blanks(at):
        while at < size and text[at] in BLANKS:
            at += 1
        return at

    def unexpected(at, before=""):
        c = text[at]
        if c == ord("/"):
            return Fault(at, before + "a comment")
        if c < 0x20:
            return Fault(at, before + "a raw byte 0x%02X outside a string" % c)
        if c >= 0x7F:
            return Fault(at, before + "an unexpected byte 0x%02X" % c)
        return Fault(at, before + 'an unexpected "%s"' % chr(c))

    def ends(at, what="the text ends before the object does"):
        return Fault(at, what, True)

    def read_string(at):
        at += 1
        value = bytearray()
        while True:
            if at >= size:
                raise ends(at, "the text ends inside a string")
            c = text[at]
            if c == 0x22:
                return bytes(value), at + 1
            if c < 0x20:
                raise Fault(at, "a raw byte 0x%02X inside a string" % c)
            if c != 0x5C:
                value.append(c)
                at += 1
                continue
            if at + 1 >= size:
                raise ends(at + 1, "the text ends inside a string")
            escaped = text[at + 1]
            if escaped in SIMPLE_ESCAPES:
                value.append(SIMPLE_ESCAPES[escaped])
                at += 2
                continue
            if escaped != ord("u"):
                raise Fault(at, 'an escape "\\%s that JSON does not have'
                            % quote(bytes([escaped]))[1:])
            digits = text[at + 2:at + 6]
            if len(digits) < 4 or any(chr(d) not in "0123456789abcdefABCDEF" for d in digits):
                raise Fault(at, "a \\u escape without four hexadecimal digits")
            code = int(digits, 16)
            if code == 0 or code > 0x7F:
                raise Fault(at, "an escape \\u%s, which this program never writes"
                            % digits.decode("ascii"))
            value.append(code)
            at += 6

    if text.startswith(b"\xEF\xBB\xBF"):
        raise Fault(0, "a byte-order mark before the object")
    at = skip_blanks(at)
    if at >= size:
        raise ends(at, "no object: the text holds only blanks")
    if text[at] != ord("{"):
        raise unexpected(at, "not a JSON object: ")
    at = skip_blanks(at + 1)
    members = {}
    if at < size and text[at] == ord("}"):
        at = skip_blanks(at + 1)
        if at < size:
            raise Fault(at, "something after the object")
        return members
    while True:
        if at >= size:
            raise ends(at)
        if text[at] != 0x22:
            raise unexpected(at)
        name_at = at
        name, at = read_string(at)
        at = skip_blanks(at)
        if at >= size:
            raise ends(at)
        if text[at] != ord(":"):
            raise unexpected(at)
        at = skip_blanks(at + 1)
        if at >= size:
            raise ends(at)
        c = text[at]
        member = "member " + quote(name)
        if c == 0x22:
            value, at = read_string(at)
        elif c in b"{[":
            raise Fault(at, member + " nested deeper than a document can be")
        elif c in b"-0123456789":
            raise Fault(at, member + " is a number, not a string")
        elif c in b"tf":
            raise Fault(at, member + " is true or false, not a string")
        elif c == ord("n"):
            raise Fault(at, member + " is null, not a string")
        else:
            raise unexpected(at)
        if name in members:
            raise Fault(name_at, member + " appears twice")
        members[name] = value
        at = skip_blanks(at)
        if at >= size:
            raise ends(at)
        if text[at] == ord("}"):
            at = skip_blanks(at + 1)
            if at < size:
                raise Fault(at, "something after the object")
            return members
        if text[at] != ord(","):
            raise unexpected(at)
        at = skip_blanks(at + 1)
        if at < size and text[at] == ord("}"):
            raise Fault(at, "a comma after the last member")


def text_position(text, offset):
    """"line L, column C" of offset, lines counted as jsoncpp counts them: a line feed, a
    carriage return and the pair each end one."""
    offset = min(offset, len(text))
    line, line_start, at = 1, 0, 0
    while at < offset:
        c = text[at]
        at += 1
        if c == 0x0D:
            if at < len(text) and text[at] == 0x0A:
                at += 1
            line_start, line = at, line + 1
        elif c == 0x0A:
            line_start, line = at, line + 1
    return "line %d, column %d" % (line, offset - line_start + 1 if offset >= line_start else 1)


def read_flat_object(text):
    try:
        return scan_flat_object(text), None
    except Fault as fault:
        return None, fault


def read_document(document):
    """(outer members, inner members or None), or Fault-like (what, at_end)."""
    outer, fault = read_flat_object(document)
    if fault is not None:
        return None, (text_position(document, fault.offset) + ": " + fault.what, fault.at_end)
    inner = None
    if b"deviceInfo" in outer:
        text = outer[b"deviceInfo"]
        inner, fault = read_flat_object(text)
        if fault is not None:
            return None, ("deviceInfo, " + text_position(text, fault.offset) + ": "
                          + fault.what, False)
    return (outer, inner), None


def count_noise(plain, block, end):
    """Bytes from 0x01 to 0x1F other than tab, line feed and carriage return, zero bytes,
    and bytes from 0x80 up, in one block (the fill from end on is not counted)."""
    chunk = plain[block * BLOCK_SIZE:min(end, (block + 1) * BLOCK_SIZE)]
    controls = sum(1 for c in chunk if 0 < c < 0x20 and c not in (0x09, 0x0A, 0x0D))
    high = sum(1 for c in chunk if c >= 0x80)
    return controls, chunk.count(0), high


def is_noise(plain, block, end):
    """A later block that opened to noise, not to a text that someone sealed: four control
    bytes, or one beside 32 high bytes. Text holds no raw control byte, so a code page's
    text is never noise (quorvin-open's rule)."""
    controls, _, high = count_noise(plain, block, end)
    return controls >= 4 or (controls >= 1 and high >= 32)


def first_block_is_text(plain, end):
    """A first block that opened to text, not the noise a wrong key gives: fewer than four
    control bytes, zero bytes among them, and fewer than 32 high ones unless it begins as an
    object (quorvin-open's rule)."""
    controls, zeros, high = count_noise(plain, 0, end)
    stripped = plain[:min(end, BLOCK_SIZE)].lstrip(BLANKS)
    return controls + zeros < 4 and (high < 32 or stripped[:1] == b"{")


def damaged(block, blocks):
    return Refusal(15, "block %d of %d does not open: the file was damaged or cut after "
                   "sealing" % (block + 1, blocks))


def read_plaintext(plain):
    """The document's members from the plaintext of this key's file, or the refusal. Only a
    block that opened to noise is named as one that does not open: text, however foreign
    (a code page's bytes, a zero byte), is refused for what it is."""
    blocks = len(plain) // BLOCK_SIZE
    end = len(plain.rstrip(b"\0"))
    if len(plain) - end >= BLOCK_SIZE:  # the fill is the last block's, under 128 bytes
        raise damaged(end // BLOCK_SIZE, blocks)
    members, fault = read_document(bytes(plain[:end]))
    if fault is None:
        return bytes(plain[:end]), members
    for block in range(1, blocks):
        if is_noise(plain, block, end):
            raise damaged(block, blocks)
    if fault[1] and end == len(plain):  # stops inside its object, no fill: cut after a block
        raise Refusal(15, "the text stops at the end of block %d of %d, inside its object: "
                      "the file was damaged or cut after sealing" % (blocks, blocks))
    raise Refusal(18, "the document is not JSON as this program writes it: " + fault[0])


def decode_base64(text):
    """The bytes of text as the program encodes them, or None. b64decode with validate
    takes padding whose dropped bits are not zero ("QR=="), which no encoder writes and
    quorvin-open refuses: the bytes must encode back to the text itself."""
    try:
        sealed = base64.b64decode(text, validate=True)
    except binascii.Error:
        return None
    return sealed if base64.b64encode(sealed) == text else None


def open_sealed(n, d, text):
    """The document sealed in text (a whole file's bytes) and its members (outer, inner)."""
    if len(text) > MAX_FILE_SIZE:
        raise Refusal(13, "the sealed file is over 16,384 bytes, more than any activation "
                      "information file")
    text = text.rstrip(b"\r\n")  # editors and upload forms add line endings at the end
    if not text:
        raise Refusal(3, "the sealed file is empty: nothing was sealed")
    sealed = decode_base64(text)
    if sealed is None:
        raise Refusal(4, "the sealed file is not Base64 text")
    if len(sealed) % BLOCK_SIZE:
        raise Refusal(5, "the sealed data is not a whole number of 128-byte blocks")

    blocks = len(sealed) // BLOCK_SIZE
    wrong_key = Refusal(8, "wrong key: the opened data is not a JSON object")
    plain = bytearray()
    for index in range(blocks):
        block = int.from_bytes(sealed[index * BLOCK_SIZE:(index + 1) * BLOCK_SIZE], "big")
        if block >= n:  # cannot come from this key's public half
            raise wrong_key if index == 0 else damaged(index, blocks)
        plain += pow(block, d, n).to_bytes(BLOCK_SIZE, "big")
        if index == 0 and not plain.startswith(DOCUMENT_OPENING):
            # Not begun as the program begins documents: this key's file only when its
            # first block is text, not the noise a wrong key gives.
            first_end = len(plain.rstrip(b"\0")) if blocks == 1 else len(plain)
            if not first_block_is_text(plain, first_end):
                raise wrong_key
    return read_plaintext(plain)


def json_line(path, status, error, members):
    document = None
    if members is not None:
        outer, inner = members
        document = {k.decode("latin-1"): v.decode("latin-1") for k, v in outer.items()}
        document["deviceInfo"] = None if inner is None else {
            k.decode("latin-1"): v.decode("latin-1") for k, v in inner.items()}
    return json.dumps({"file": path, "status": status, "error": error, "document": document},
                      ensure_ascii=True)


def read_file(path):
    try:
        with open(path, "rb") as f:
            return f.read(MAX_FILE_SIZE + 1)
    except OSError as error:
        raise Refusal(2, "cannot read the sealed file: " + (error.strerror or str(error)))


def main(argv):
    as_json = len(argv) > 1 and argv[1] == "--json"
    files = argv[3:] if as_json else argv[2:]
    if len(files) < 1 or (not as_json and len(files) != 1):
        print("usage: open_sealed.py [--json] PRIVATE.pem FILE...", file=sys.stderr)
        return 64
    try:
        n, d = load_key(argv[2] if as_json else argv[1])
    except Refusal as refusal:
        print("open_sealed.py: %s" % refusal, file=sys.stderr)
        return refusal.code
    worst = 0
    for path in files:
        try:
            document, members = open_sealed(n, d, read_file(path))
            status, error = 0, None
        except Refusal as refusal:
            document, members, status, error = None, None, refusal.code, str(refusal)
        if as_json:
            print(json_line(path, status, error, members))
            worst = worst or (14 if status else 0)
        elif status:
            print("open_sealed.py: %s" % error, file=sys.stderr)
            return status
        else:
            sys.stdout.buffer.write(document)
    sys.stdout.flush()
    return worst


if __name__ == "__main__":
    sys.exit(main(sys.argv))
