#!/usr/bin/python3
"""Opens a Quorvin activation information file: open_sealed.py PRIVATE.pem FILE

A small reader in the Python standard library alone, for engineers who read these files in
another language (docs/format.md describes the format). It prints the sealed document's
bytes exactly, as quorvin-open does, and exits non-zero with one line on stderr when the
file or the key is not what it should be; the exit codes are quorvin-open's.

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


def open_sealed(n, d, text):
    """The document sealed in text (a whole file's bytes)."""
    if len(text) > MAX_FILE_SIZE:
        raise Refusal(13, "the sealed file is over 16,384 bytes")
    text = text.rstrip(b"\r\n")  # editors and upload forms add line endings at the end
    if not text:
        raise Refusal(3, "the sealed file is empty: nothing was sealed")
    try:
        sealed = base64.b64decode(text, validate=True)
    except binascii.Error:
        raise Refusal(4, "the sealed file is not Base64 text")
    if len(sealed) % BLOCK_SIZE:
        raise Refusal(5, "the sealed data is not a whole number of 128-byte blocks")

    plain = bytearray()
    for offset in range(0, len(sealed), BLOCK_SIZE):
        block = int.from_bytes(sealed[offset:offset + BLOCK_SIZE], "big")
        if block >= n:  # cannot come from this key's public half
            raise Refusal(8, "wrong key: the opened data is not a JSON object")
        plain += pow(block, d, n).to_bytes(BLOCK_SIZE, "big")

    # The document, then zero bytes to the end of its last block, and nothing else.
    end = plain.find(b"\0")
    end = len(plain) if end < 0 else end
    document = bytes(plain[:end])
    if len(plain) - end >= BLOCK_SIZE or any(plain[end:]):
        raise Refusal(8, "wrong key: the opened data is not a JSON object")
    try:
        # Bytes from 0x80 up are the machine's ANSI code page, not UTF-8: read them as
        # Latin-1, which maps every byte to one character.
        value = json.loads(document.decode("latin-1"), parse_constant=reject_constant)
    except ValueError:
        value = None
    if not isinstance(value, dict):
        raise Refusal(8, "wrong key: the opened data is not a JSON object")
    return document


def reject_constant(name):
    raise ValueError(name + " is not JSON")


def main(argv):
    if len(argv) != 3:
        print("usage: open_sealed.py PRIVATE.pem FILE", file=sys.stderr)
        return 64
    try:
        n, d = load_key(argv[1])
        try:
            with open(argv[2], "rb") as f:
                text = f.read(MAX_FILE_SIZE + 1)
        except OSError:
            raise Refusal(2, "cannot read the sealed file")
        sys.stdout.buffer.write(open_sealed(n, d, text))
        sys.stdout.buffer.flush()
    except Refusal as refusal:
        print("open_sealed.py: %s" % refusal, file=sys.stderr)
        return refusal.code
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
