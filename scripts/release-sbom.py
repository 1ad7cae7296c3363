#!/usr/bin/env python3
"""Writes an SBOM, CycloneDX 1.6 JSON, from what was built.

    release-sbom.py release --out FILE ...   the Windows release's (scripts/release.sh)
    release-sbom.py deb PACKAGE.deb FILE     the reader's Debian package: the Debian packages
                                             it depends on (its packaging calls this)

scripts/release.sh calls it with the release's facts; everything about a component (its
Debian source package and version, its licences, the mbed TLS modules compiled in) is read
from this machine's packages and the cross-built prefix, never typed in here. Only the mbed
TLS advisories are listed here, with the module each lies in; whether that module is in the
built library is read from the library itself.
"""
import argparse
import fnmatch
import hashlib
import json
import os
import re
import subprocess
import sys
import uuid
from datetime import datetime, timezone

# Advisories of mbed TLS published after 2.28.3 that affect the 2.28 branch: id, the first
# 2.28 release with the fix (or None when the branch ended without one), a symbol of the
# code it lies in, what it is, and why it does not reach the shipped programs when that
# code is in the library.
MBEDTLS_ADVISORIES = [
    ("CVE-2023-43615", "2.28.5", "mbedtls_ssl_read",
     "Buffer overread or overflow in TLS stream and CBC cipher suites", None),
    ("CVE-2024-23170", "2.28.7", "mbedtls_rsa_private",
     "Timing side channel in RSA private-key operations",
     "The window and the front-end only encrypt with the built-in public key "
     "(mbedtls_rsa_public); the RSA private operation is linked in through the pk layer's "
     "function table but never called, and no attacker can time it there. Only the developer "
     "centre's reader decrypts, with its own key, on files opened locally."),
    ("CVE-2024-23775", "2.28.7", "mbedtls_x509_set_extns",
     "Integer overflow in mbedtls_x509_set_extns (X.509 writing)", None),
    ("CVE-2024-28960", "2.28.8", "psa_crypto_init",
     "PSA Crypto functions misbehave when input and output buffers are shared", None),
    ("CVE-2025-27809", "2.28.10", "mbedtls_ssl_set_hostname",
     "TLS clients accept any server name unless mbedtls_ssl_set_hostname is called", None),
    ("CVE-2025-27810", "2.28.10", "mbedtls_ssl_handshake",
     "TLS handshake may complete with a wrongly computed Finished message after a failure",
     None),
    ("CVE-2025-47917", None, "mbedtls_x509_string_to_names",
     "Misleading memory management in mbedtls_x509_string_to_names", None),
    ("CVE-2025-48965", None, "mbedtls_asn1_store_named_data",
     "NULL pointer dereference after mbedtls_asn1_store_named_data",
     "Only X.509 name writing calls mbedtls_asn1_store_named_data; no program calls it and "
     "the linker drops it from both programs."),
    ("CVE-2025-52496", None, "mbedtls_aesni_has_support",
     "Race condition in the AES-NI support detection", None),
    ("CVE-2025-52497", None, "mbedtls_pem_read_buffer",
     "One-byte heap buffer underflow in PEM parsing",
     "The programs parse only their built-in public keys, which are DER "
     "(mbedtls_pk_parse_public_key on fixed bytes); no outside PEM text reaches the parser."),
]


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def hashes(path):
    sha256, sha512 = hashlib.sha256(), hashlib.sha512()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            sha256.update(block)
            sha512.update(block)
    return [{"alg": "SHA-256", "content": sha256.hexdigest()},
            {"alg": "SHA-512", "content": sha512.hexdigest()}]


def source_package(binary):
    """The Debian source package and version a binary package was built from."""
    name, version = run("dpkg-query", "-W", "-f=${source:Package} ${source:Version}",
                        binary).split()
    return name, version


def purl(source, version):
    return f"pkg:deb/debian/{source}@{version}?arch=source"


def dep5_licences(copyright_path, path_in_source):
    """The licence of a file in the source package, as the DEP-5 copyright file gives it: the
    last stanza whose Files patterns match wins."""
    found = None
    with open(copyright_path, encoding="utf-8") as f:
        stanzas = f.read().split("\n\n")
    for stanza in stanzas:
        files = re.search(r"^Files:((?:.*\n?)(?:^[ \t].*\n?)*)", stanza, re.M)
        licence = re.search(r"^License: *(.+)$", stanza, re.M)
        if files and licence and any(fnmatch.fnmatch(path_in_source, pattern)
                                     for pattern in files.group(1).split()):
            found = licence.group(1).strip()
    if found is None:
        sys.exit(f"release-sbom: no licence for {path_in_source} in {copyright_path}")
    return [{"license": {"name": found}}]


def gcc_runtime_licences(copyright_path):
    """libstdc++ and libgcc: GPL 3 with the GCC runtime library exception, when the copyright
    file of the compiler package says so."""
    with open(copyright_path, encoding="utf-8") as f:
        text = f.read()
    if "GCC RUNTIME LIBRARY EXCEPTION" not in text or "Version 3" not in text:
        sys.exit(f"release-sbom: {copyright_path} does not give the GCC runtime exception")
    return [{"expression": "GPL-3.0-or-later WITH GCC-exception-3.1"}]


def library_symbols(archive):
    out = run("x86_64-w64-mingw32-nm", "--defined-only", "-g", archive)
    return {line.split()[-1] for line in out.splitlines() if len(line.split()) == 3}


def deb_sbom(deb, out):
    """The package, with its hash, and each Debian package its Depends names, at the version
    installed where it was built (dpkg-shlibdeps read the libraries there)."""
    fields = {name: run("dpkg-deb", "-f", deb, name).strip()
              for name in ("Package", "Version", "Architecture", "Depends")}
    components, refs = [], []
    for clause in fields["Depends"].split(","):
        # An alternative "a | b": the first one, which is what the build linked.
        first = clause.split("|")[0].strip()
        match = re.match(r"([a-z0-9][a-z0-9+.:-]*)(?:\s*\((.*)\))?$", first)
        if not match:
            sys.exit(f"release-sbom: cannot read the dependency '{clause}' of {deb}")
        name, constraint = match.group(1), match.group(2)
        package = name.split(":")[0]
        version = run("dpkg-query", "-W", "-f=${Version}", package)
        architecture = run("dpkg-query", "-W", "-f=${Architecture}", package)
        component = {"type": "library", "bom-ref": package, "name": package, "version": version,
                     "purl": f"pkg:deb/debian/{package}@{version}?arch={architecture}",
                     "properties": [{"name": "quorvin:depends",
                                     "value": f"{package} ({constraint})" if constraint
                                     else package}]}
        copyright_path = f"/usr/share/doc/{package}/copyright"
        try:
            component["licenses"] = dep5_licences(copyright_path, "x")
        except (OSError, SystemExit):
            pass  # not a machine-readable copyright file: no licence said rather than a guess
        components.append(component)
        refs.append(package)
    licences = dep5_licences(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                          "debian", "copyright"), "x")
    bom = {
        "bomFormat": "CycloneDX", "specVersion": "1.6",
        "serialNumber": "urn:uuid:" + str(uuid.uuid5(uuid.NAMESPACE_URL,
                                                     "quorvin-open:" + hashes(deb)[0]["content"])),
        "version": 1,
        "metadata": {"component": {
            "type": "application", "bom-ref": fields["Package"], "name": fields["Package"],
            "version": fields["Version"], "hashes": hashes(deb), "licenses": licences,
            "purl": f"pkg:deb/debian/{fields['Package']}@{fields['Version']}"
                    f"?arch={fields['Architecture']}"}},
        "components": components,
        "dependencies": [{"ref": fields["Package"], "dependsOn": refs}] +
                        [{"ref": ref} for ref in refs],
    }
    with open(out, "w", encoding="utf-8") as f:
        json.dump(bom, f, indent=2, ensure_ascii=False)
        f.write("\n")


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "deb":
        deb_sbom(sys.argv[2], sys.argv[3])
        return
    if sys.argv[1:2] != ["release"]:
        sys.exit("usage: release-sbom.py release --out FILE ... | deb PACKAGE.deb FILE")
    del sys.argv[1]
    parser = argparse.ArgumentParser()
    for name in ("out", "version", "epoch", "commit", "zip", "msi", "stage", "windeps",
                 "compiler", "compiler-package"):
        parser.add_argument("--" + name, required=True)
    args = parser.parse_args()

    prefix = os.path.join(args.windeps, "prefix")
    recipe = open(os.path.join(prefix, ".quorvin-recipe"), encoding="utf-8").read()
    sources = dict(re.findall(r"(\S+) (\S+)", recipe.split("sources:", 1)[1]))
    mbedtls_version = sources["mbedtls"]
    mbedtls_upstream = mbedtls_version.split("-")[0]
    docs = os.path.join(prefix, "share", "doc")

    crt_source, crt_version = source_package("mingw-w64-x86-64-dev")
    gcc_source, gcc_version = source_package(args.compiler_package)
    crt_copyright = "/usr/share/doc/mingw-w64-x86-64-dev/copyright"
    gcc_copyright = f"/usr/share/doc/{args.compiler_package}/copyright"
    mbedtls_lib = os.path.join(prefix, "lib", "libmbedcrypto.a")
    symbols = library_symbols(mbedtls_lib)
    modules = open(os.path.join(prefix, "share", "quorvin", "mbedtls-modules.txt"),
                   encoding="utf-8").read().split()

    def library(ref, name, version, source, source_version, licences, description,
                properties=()):
        component = {"type": "library", "bom-ref": ref, "name": name, "version": version,
                     "description": description, "licenses": licences,
                     "purl": purl(source, source_version)}
        if properties:
            component["properties"] = [{"name": k, "value": v} for k, v in properties]
        return component

    programs = []
    for program in ("Quorvin.exe", "QuorvinCli.exe"):
        programs.append({"type": "application", "bom-ref": program, "name": program,
                         "version": args.version,
                         "hashes": hashes(os.path.join(args.stage, program))})
    libraries = [
        library("jsoncpp", "jsoncpp", sources["libjsoncpp"].split("-")[0], "libjsoncpp",
                sources["libjsoncpp"],
                dep5_licences(os.path.join(docs, "libjsoncpp", "copyright"), "src/x"),
                "JSON writer, statically linked"),
        library("mbedtls", "mbedtls", mbedtls_upstream, "mbedtls", mbedtls_version,
                dep5_licences(os.path.join(docs, "mbedtls", "copyright"), "library/x"),
                "Mbed TLS crypto library, statically linked, built with only the modules "
                "listed in quorvin:mbedtls-modules (no TLS, X.509 or PSA)",
                [("quorvin:mbedtls-modules", " ".join(modules))]),
        library("mingw-w64-crt", "mingw-w64-crt", crt_version.split("-")[0], crt_source,
                crt_version, dep5_licences(crt_copyright, "mingw-w64-crt/x"),
                "mingw-w64 C runtime start-up code and import libraries, statically linked"),
        library("winpthreads", "winpthreads", crt_version.split("-")[0], crt_source,
                crt_version,
                dep5_licences(crt_copyright, "mingw-w64-libraries/winpthreads/x"),
                "POSIX threads for Windows, statically linked"),
        library("libstdc++", "libstdc++", run(args.compiler, "-dumpfullversion").strip(),
                gcc_source, gcc_version, gcc_runtime_licences(gcc_copyright),
                "GNU C++ library, statically linked"),
        library("libgcc", "libgcc", run(args.compiler, "-dumpfullversion").strip(),
                gcc_source, gcc_version, gcc_runtime_licences(gcc_copyright),
                "GCC runtime support library, statically linked"),
    ]
    library_refs = [c["bom-ref"] for c in libraries]
    packages = [
        {"type": "file", "bom-ref": os.path.basename(path), "name": os.path.basename(path),
         "version": args.version, "hashes": hashes(path)}
        for path in (args.zip, args.msi)
    ]

    def tool(name, package, version=None):
        source, source_version = source_package(package)
        return {"type": "application", "name": name,
                "version": version or run("dpkg-query", "-W", "-f=${Version}", package),
                "purl": purl(source, source_version)}

    tools = [tool(os.path.basename(args.compiler), args.compiler_package,
                  run(args.compiler, "-dumpfullversion").strip()),
             tool("wixl", "wixl"), tool("osslsigncode", "osslsigncode")]

    vulnerabilities = []
    for cve, fixed, symbol, what, unreached in MBEDTLS_ADVISORIES:
        if symbol not in symbols:
            analysis = {"state": "not_affected", "justification": "code_not_present",
                        "detail": f"code not present: {symbol} and its module are not "
                                  f"compiled into the bundled libmbedcrypto.a"}
        elif unreached:
            analysis = {"state": "not_affected", "justification": "code_not_reachable",
                        "detail": unreached}
        else:
            analysis = {"state": "in_triage",
                        "detail": f"{symbol} is in the bundled library; not yet analysed"}
        affects = {"ref": "mbedtls",
                   "versions": [{"version": mbedtls_upstream, "status": "affected"}]}
        if fixed:
            affects["versions"].append({"version": fixed, "status": "unaffected"})
        vulnerabilities.append({
            "bom-ref": cve, "id": cve,
            "source": {"name": "NVD", "url": f"https://nvd.nist.gov/vuln/detail/{cve}"},
            "description": what, "analysis": analysis, "affects": [affects]})

    when = datetime.fromtimestamp(int(args.epoch), timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
    release_ref = "Quorvin"
    bom = {
        "bomFormat": "CycloneDX",
        "specVersion": "1.6",
        # The same release gives the same document.
        "serialNumber": "urn:uuid:" + str(uuid.uuid5(uuid.NAMESPACE_URL,
                                                     f"quorvin:{args.version}:{args.commit}:"
                                                     + hashes(args.zip)[0]["content"])),
        "version": 1,
        "metadata": {
            "timestamp": when,
            "tools": {"components": tools},
            "component": {"type": "application", "bom-ref": release_ref, "name": "Quorvin",
                          "version": args.version,
                          "properties": [{"name": "quorvin:commit", "value": args.commit}]},
        },
        "components": packages + programs + libraries,
        "dependencies": [
            {"ref": release_ref, "dependsOn": [c["bom-ref"] for c in packages]},
            {"ref": os.path.basename(args.zip), "dependsOn": ["Quorvin.exe", "QuorvinCli.exe"]},
            {"ref": os.path.basename(args.msi), "dependsOn": ["Quorvin.exe", "QuorvinCli.exe"]},
            {"ref": "Quorvin.exe", "dependsOn": library_refs},
            {"ref": "QuorvinCli.exe", "dependsOn": library_refs},
        ] + [{"ref": ref} for ref in library_refs],
        "vulnerabilities": vulnerabilities,
    }
    with open(args.out, "w", encoding="utf-8") as f:
        json.dump(bom, f, indent=2, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    main()
