#!/usr/bin/env python3
"""Writes an SBOM, CycloneDX 1.6 JSON, from what was built.

    release-sbom.py release --out FILE ...   the Windows release's (scripts/release.sh)
    release-sbom.py deb PACKAGE.deb FILE     the reader's Debian package: the Debian packages
                                             it depends on (its packaging calls this)

scripts/release.sh calls it with the release's facts; everything about a component (its
Debian package and version, the Debian release it comes from, its licences, the mbed TLS
version and modules compiled in) is read from this machine's packages, the cross-built prefix
and the repository's LICENSE, never typed in here. The advisories of the bundled libraries
are not in the SBOM: they change after a release, which the SBOM does not.
"""
import argparse
import fnmatch
import hashlib
import json
import os
import re
import subprocess
import sys
import urllib.parse
import uuid
from datetime import datetime, timezone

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


def purl(package, version, arch, distro):
    """A Debian package's purl; the version percent-encoded as the purl form asks ('+')."""
    return (f"pkg:deb/debian/{package}@{urllib.parse.quote(version, safe=':~')}"
            f"?arch={arch}&distro={distro}")


def machine_distro():
    """This machine's Debian release as purls name it (debian-12)."""
    with open("/etc/os-release", encoding="utf-8") as f:
        fields = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
    return "debian-" + fields.get("VERSION_ID", "").strip('"')


def installed_package(path):
    """The Debian package that installed a file, and its version and architecture."""
    package = run("dpkg-query", "-S", os.path.realpath(path)).split(":")[0]
    version, arch = run("dpkg-query", "-W", "-f=${Version} ${Architecture}", package).split()
    return package, version, arch


def project_licence(path):
    """The project's own licence, as an SPDX id, from its LICENSE file."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    if re.search(r"Apache License\s+Version 2\.0, January 2004", text):
        return [{"license": {"id": "Apache-2.0"}}]
    sys.exit(f"release-sbom: {path} is not a licence this script knows")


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
                 "compiler", "compiler-package", "manufacturer"):
        parser.add_argument("--" + name, required=True)
    args = parser.parse_args()

    prefix = os.path.join(args.windeps, "prefix")
    docs = os.path.join(prefix, "share", "doc")
    # Each source package the prefix was built from: version, Debian release, .dsc SHA-256.
    sources = {}
    with open(os.path.join(prefix, "share", "quorvin", "sources.txt"), encoding="utf-8") as f:
        for line in f:
            package, version, distro, dsc_sha256 = line.split()
            sources[package] = {"version": version, "distro": distro, "dsc": dsc_sha256}
    # The mbed TLS the programs were compiled against, as its headers say; it must be the
    # upstream version of the source package recorded.
    with open(os.path.join(prefix, "include", "mbedtls", "build_info.h"), encoding="utf-8") as f:
        match = re.search(r'^#define MBEDTLS_VERSION_STRING\s+"([^"]+)"', f.read(), re.M)
    if not match or sources["mbedtls"]["version"].split("-")[0] != match.group(1):
        sys.exit(f"release-sbom: the prefix's mbed TLS headers say "
                 f"{match.group(1) if match else 'no version'}, its source package is "
                 f"{sources['mbedtls']['version']}")
    mbedtls_built = match.group(1)
    modules = open(os.path.join(prefix, "share", "quorvin", "mbedtls-modules.txt"),
                   encoding="utf-8").read().split()
    licence = project_licence(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                           "LICENSE"))
    maker = {"name": args.manufacturer}
    distro = machine_distro()

    def built_from_source(ref, name, version, package, licences, description, properties=()):
        """A library cross-built here from a Debian source package, named with its .dsc."""
        source = sources[package]
        component = {"type": "library", "bom-ref": ref, "name": name, "version": version,
                     "description": description, "licenses": licences,
                     "purl": purl(package, source["version"], "source", source["distro"]),
                     "externalReferences": [{
                         "type": "source-distribution",
                         "url": f"{package}_{source['version']}.dsc",
                         "comment": f"the Debian source package's .dsc ({source['distro']}), "
                                    "which lists its tarballs' hashes",
                         "hashes": [{"alg": "SHA-256", "content": source["dsc"]}]}]}
        if properties:
            component["properties"] = [{"name": k, "value": v} for k, v in properties]
        return component

    def runtime(ref, name, library_file, licences, description):
        """A runtime the compiler links in, named after the Debian package that holds it."""
        path = run(args.compiler, f"-print-file-name={library_file}").strip()
        package, version, arch = installed_package(path)
        return {"type": "library", "bom-ref": ref, "name": name, "version": version,
                "description": f"{description} (from the Debian package {package})",
                "licenses": licences(f"/usr/share/doc/{package}/copyright"),
                "purl": purl(package, version, arch, distro)}

    programs = []
    for program in ("Quorvin.exe", "QuorvinCli.exe"):
        programs.append({"type": "application", "bom-ref": program, "name": program,
                         "version": args.version, "supplier": maker, "licenses": licence,
                         "hashes": hashes(os.path.join(args.stage, program))})
    libraries = [
        built_from_source("jsoncpp", "jsoncpp", sources["libjsoncpp"]["version"].split("-")[0],
                          "libjsoncpp",
                          dep5_licences(os.path.join(docs, "libjsoncpp", "copyright"), "src/x"),
                          "JSON writer, statically linked"),
        built_from_source("mbedtls", "mbedtls", mbedtls_built, "mbedtls",
                          dep5_licences(os.path.join(docs, "mbedtls", "copyright"), "library/x"),
                          "Mbed TLS crypto library, statically linked, built with only the "
                          "modules listed in quorvin:mbedtls-modules (no TLS, X.509 or PSA)",
                          [("quorvin:mbedtls-modules", " ".join(modules))]),
        runtime("mingw-w64-crt", "mingw-w64-crt", "crt2.o",
                lambda copyright: dep5_licences(copyright, "mingw-w64-crt/x"),
                "mingw-w64 C runtime start-up code and import libraries, statically linked"),
        runtime("winpthreads", "winpthreads", "libwinpthread.a",
                lambda copyright: dep5_licences(copyright, "mingw-w64-libraries/winpthreads/x"),
                "POSIX threads for Windows, statically linked"),
        runtime("libstdc++", "libstdc++", "libstdc++.a", gcc_runtime_licences,
                "GNU C++ library, statically linked"),
        runtime("libgcc", "libgcc", "libgcc.a", gcc_runtime_licences,
                "GCC runtime support library, statically linked"),
    ]
    library_refs = [c["bom-ref"] for c in libraries]
    packages = [
        {"type": "file", "bom-ref": os.path.basename(path), "name": os.path.basename(path),
         "version": args.version, "supplier": maker, "licenses": licence,
         "hashes": hashes(path)}
        for path in (args.zip, args.msi)
    ]

    def tool(name, package):
        version, arch = run("dpkg-query", "-W", "-f=${Version} ${Architecture}",
                            package).split()
        return {"type": "application", "name": name, "version": version,
                "purl": purl(package, version, arch, distro)}

    tools = [tool(os.path.basename(args.compiler), args.compiler_package),
             tool("wixl", "wixl"), tool("osslsigncode", "osslsigncode")]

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
            # The maker releases what it makes: supplier and manufacturer are the one
            # the MSI names.
            "supplier": maker,
            "manufacturer": maker,
            "component": {"type": "application", "bom-ref": release_ref, "name": "Quorvin",
                          "version": args.version, "supplier": maker, "licenses": licence,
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
    }
    with open(args.out, "w", encoding="utf-8") as f:
        json.dump(bom, f, indent=2, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    main()
