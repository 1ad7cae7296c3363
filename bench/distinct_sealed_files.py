#!/usr/bin/env python3
"""Writes COUNT sealed four-block files into FOLDER, each of another machine.

Usage: distinct_sealed_files.py PUBLIC.pem FOLDER COUNT

The reader's many-file figures want files that share no "deviceFingerPrint": copies of one
file are one machine many times, and each line then names every other copy. Each document
is laid out as the program lays one out, with its number as both fingerprints (made up:
--check refuses them) and in the disk serial; it fills four 128-byte blocks, zero-filled,
each sealed with raw RSA (the public exponent alone, so Python's pow() is quick enough for
200,000 files).
"""
import base64
import os
import subprocess
import sys

BLOCK = 128
BLOCKS = 4

INFO = ('{\\n   \\"cpuModel\\" : \\"Intel(R) Core(TM) i7\\",\\n'
        '   \\"diskInfo\\" : \\"S3EV%06d\\",\\n'
        '   \\"firstMacAddress\\" : \\"00-11-22-33-44-55\\",\\n'
        '   \\"macAddress\\" : \\"66-77-88-99-AA-BB\\",\\n'
        '   \\"memoryInfo\\" : \\"15.93GB\\",\\n'
        '   \\"osVersion\\" : \\"Windows 10.0\\"\\n}\\n')
DOCUMENT = ('{\n   "assistantVersion" : "1.0",\n   "deviceFingerPrint" : "%032x",\n'
            '   "deviceInfo" : "%s",\n   "firstDeviceFinger" : "%032x",\n'
            '   "platform" : "windows_x64",\n   "sdkType" : "Lumetra"\n}\n')


def modulus(public_pem):
    out = subprocess.run(["openssl", "rsa", "-pubin", "-in", public_pem, "-noout", "-modulus"],
                         capture_output=True, text=True, check=True).stdout
    return int(out.strip().split("=", 1)[1], 16)


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    n, e = modulus(argv[1]), 65537
    folder, count = argv[2], int(argv[3])
    os.makedirs(folder, exist_ok=True)
    for i in range(count):
        document = (DOCUMENT % (i, INFO % (i % 1000000), i)).encode()
        assert (BLOCKS - 1) * BLOCK < len(document) <= BLOCKS * BLOCK
        plain = document.ljust(BLOCKS * BLOCK, b"\0")
        sealed = b"".join(
            pow(int.from_bytes(plain[k:k + BLOCK], "big"), e, n).to_bytes(BLOCK, "big")
            for k in range(0, len(plain), BLOCK))
        with open(os.path.join(folder, "%06d.txt" % i), "wb") as out:
            out.write(base64.b64encode(sealed))


if __name__ == "__main__":
    main(sys.argv)
