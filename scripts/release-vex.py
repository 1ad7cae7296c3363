#!/usr/bin/env python3
"""Writes the Windows release's VEX, CycloneDX 1.6 JSON: how each advisory of a bundled
library bears on the release, pointing at the release's SBOM components by BOM-Link
(urn:cdx:SERIAL/VERSION#BOM-REF).

    release-vex.py issue --sbom SBOM --out VEX [--advisories FILE] [--epoch SECONDS]
        the first VEX of a release (scripts/release.sh): version 1, its serial derived from
        the SBOM's, its time the release's fixed time
    release-vex.py reissue --sbom SBOM --previous VEX --out VEX [--advisories FILE]
                           [--epoch SECONDS]
        the next VEX of a published release, without rebuilding it: the same serial, the
        version one up, from the published SBOM and the advisory list as it stands now
    release-vex.py check --sbom SBOM --vex VEX
        the VEX points at this SBOM (its serial and version) and only at its components

The advisories are res/vex-advisories.json. The components, their bom-refs and versions are
read from the SBOM (matched by the Debian source package of their purl), so nothing here
depends on how the SBOM names them. Exit 0 done, 1 with the reason on stderr.
"""
import argparse
import json
import os
import re
import sys
import uuid
from datetime import datetime, timezone

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
DEFAULT_ADVISORIES = os.path.join(ROOT, "res", "vex-advisories.json")


def fail(message):
    sys.exit(f"release-vex: {message}")


def load(path, what):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except OSError as e:
        fail(f"{path}: cannot read the {what} ({e.strerror})")
    except ValueError as e:
        fail(f"{path}: the {what} is not JSON ({e})")


def version_key(text):
    """Upstream versions compared field by field as numbers: 3.6.10 comes after 3.6.9."""
    return [int(part) for part in re.findall(r"\d+", text.split("-")[0])] or [0]


def when(epoch):
    return datetime.fromtimestamp(int(epoch), timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")


def sbom_link(sbom):
    serial = sbom.get("serialNumber", "")
    if not serial.startswith("urn:uuid:") or "version" not in sbom:
        fail("the SBOM has no urn:uuid: serial number and version to point at")
    return f"urn:cdx:{serial[len('urn:uuid:'):]}/{sbom['version']}"


def source_package(component):
    """The Debian source package a component comes from, as its purl names it."""
    match = re.match(r"pkg:deb/debian/([^@?]+)@", component.get("purl", ""))
    return match.group(1) if match else None


def analyse(advisory, component, version, modules):
    """The state of one advisory for one bundled component at the version the SBOM gives."""
    name = component.get("name", advisory["library"])
    ranges = advisory.get("affected") or [{"introduced": "0", "fixed": None}]
    inside = [r for r in ranges
              if version_key(r["introduced"]) <= version_key(version) and
              (r["fixed"] is None or version_key(version) < version_key(r["fixed"]))]
    if not inside:
        fixed = [r["fixed"] for r in ranges
                 if r["fixed"] and version_key(r["fixed"]) <= version_key(version)]
        if fixed:
            return {"state": "resolved", "response": ["update"],
                    "detail": f"Fixed in {name} {max(fixed, key=version_key)}; this release "
                              f"carries {version}."}, "unaffected"
        return {"state": "not_affected", "justification": "code_not_present",
                "detail": f"{name} {version} predates the affected code (from "
                          f"{min((r['introduced'] for r in ranges), key=version_key)})."}, \
            "unaffected"
    named = advisory.get("modules") or []
    if named and modules is not None and not set(named) & modules:
        return {"state": "not_affected", "justification": "code_not_present",
                "detail": f"code not present: {' and '.join(named)} "
                          f"{'is' if len(named) == 1 else 'are'} not compiled into the bundled "
                          f"{name} (the SBOM lists the modules that are)."}, "affected"
    if "analysis" in advisory:
        return dict(advisory["analysis"]), "affected"
    return {"state": "in_triage",
            "detail": f"{name} {version} is in the affected range; the analysis is not done "
                      "yet."}, "affected"


def vulnerabilities(sbom, advisories, previous):
    link = sbom_link(sbom)
    by_package = {}
    for component in sbom.get("components", []):
        package = source_package(component)
        if package and "bom-ref" in component and "version" in component:
            by_package.setdefault(package, []).append(component)
    known = advisories.get("libraries", {})
    earlier = {v["id"]: v for v in (previous or {}).get("vulnerabilities", [])}
    found = []
    for advisory in advisories.get("advisories", []):
        library = advisory["library"]
        if library not in known:
            fail(f"advisory {advisory['id']} names the library '{library}', which the list's "
                 "libraries do not")
        components = by_package.get(library, [])
        if not components:
            print(f"release-vex: note: {advisory['id']}: no component of {library} in the "
                  "SBOM; left out", file=sys.stderr)
            continue
        affects, states = [], []
        for component in components:
            modules = None
            prop = known[library].get("modules_property")
            for p in component.get("properties", []):
                if p.get("name") == prop:
                    modules = set(p["value"].split())
            analysis, status = analyse(advisory, component, component["version"], modules)
            states.append(analysis)
            affects.append({"ref": f"{link}#{component['bom-ref']}",
                            "versions": [{"version": component["version"], "status": status}]})
        # One analysis per advisory: several components of one library (winpthreads and the
        # C runtime) share it; they differ only if the list is wrong about one of them.
        if any(s != states[0] for s in states):
            fail(f"advisory {advisory['id']}: the components of {library} come out differently")
        cve_source = advisories.get("cve_source")
        entry = {"bom-ref": advisory["id"], "id": advisory["id"],
                 "source": {"name": cve_source["name"], "url": cve_source["url"] + advisory["id"]}
                 if cve_source and advisory["id"].startswith("CVE-") else {"name": library},
                 "description": advisory["title"]}
        if advisory.get("cwes"):
            entry["cwes"] = advisory["cwes"]
        if advisory.get("published"):
            entry["published"] = advisory["published"] + "T00:00:00Z"
        if advisory.get("url"):
            entry["advisories"] = [{"url": advisory["url"]}]
        entry["analysis"] = states[0]
        entry["affects"] = affects
        found.append((entry, earlier.get(advisory["id"])))
    return found


def document(sbom, advisories, serial, version, epoch, previous=None):
    issued = when(epoch)
    vulns = []
    for entry, before in vulnerabilities(sbom, advisories, previous):
        # firstIssued stays what it was; lastUpdated moves only when the answer changes.
        first = last = issued
        if before:
            old = before.get("analysis", {})
            first = old.get("firstIssued", issued)
            unchanged = {k: v for k, v in old.items() if k not in ("firstIssued", "lastUpdated")}
            if unchanged == entry["analysis"] and before.get("affects") == entry["affects"]:
                last = old.get("lastUpdated", issued)
        entry["analysis"]["firstIssued"] = first
        entry["analysis"]["lastUpdated"] = last
        vulns.append(entry)
    product = sbom.get("metadata", {}).get("component", {})
    checked = []
    for library, about in advisories.get("libraries", {}).items():
        if any(a["library"] == library for a in advisories.get("advisories", [])):
            continue
        for component in sbom.get("components", []):
            if source_package(component) == library:
                checked.append(f"{component['name']} {component['version']}")
    properties = [{"name": "quorvin:sbom", "value": sbom_link(sbom)},
                  {"name": "quorvin:advisories-reviewed",
                   "value": advisories.get("reviewed", "unknown")}]
    if checked:
        properties.append({"name": "quorvin:no-known-advisories", "value": ", ".join(checked)})
    return {
        "bomFormat": "CycloneDX",
        "specVersion": "1.6",
        "serialNumber": serial,
        "version": version,
        "metadata": {
            "timestamp": issued,
            "component": {key: product[key] for key in ("type", "bom-ref", "name", "version")
                          if key in product},
            "properties": properties,
        },
        "vulnerabilities": vulns,
    }


def write(bom, out):
    # Written beside and renamed: a VEX is never left half-written.
    temporary = out + ".partial"
    with open(temporary, "w", encoding="utf-8") as f:
        json.dump(bom, f, indent=2, ensure_ascii=False)
        f.write("\n")
    os.replace(temporary, out)


def check(sbom, vex):
    """The reasons the VEX does not belong to the SBOM, or none."""
    link = sbom_link(sbom)
    refs = {c.get("bom-ref") for c in sbom.get("components", [])}
    bad = []
    if vex.get("bomFormat") != "CycloneDX" or not str(vex.get("serialNumber", "")).startswith("urn:uuid:"):
        bad.append("it is not a CycloneDX document with a serial number")
    for v in vex.get("vulnerabilities", []):
        for a in v.get("affects", []):
            target, _, ref = a.get("ref", "").partition("#")
            if target != link:
                bad.append(f"{v.get('id')} points at {target}, not at this SBOM ({link})")
            elif ref not in refs:
                bad.append(f"{v.get('id')} points at {ref}, which the SBOM does not hold")
    return bad


def main():
    parser = argparse.ArgumentParser(prog="release-vex.py")
    sub = parser.add_subparsers(dest="command", required=True)
    issue = sub.add_parser("issue")
    reissue = sub.add_parser("reissue")
    for p in (issue, reissue):
        p.add_argument("--sbom", required=True)
        p.add_argument("--out", required=True)
        p.add_argument("--advisories", default=DEFAULT_ADVISORIES)
        p.add_argument("--epoch", type=int)
    reissue.add_argument("--previous", required=True)
    checking = sub.add_parser("check")
    checking.add_argument("--sbom", required=True)
    checking.add_argument("--vex", required=True)
    args = parser.parse_args()

    sbom = load(args.sbom, "SBOM")
    if args.command == "check":
        bad = check(sbom, load(args.vex, "VEX"))
        for reason in bad:
            print(f"release-vex: {args.vex}: {reason}", file=sys.stderr)
        sys.exit(1 if bad else 0)
    advisories = load(args.advisories, "advisory list")
    if args.command == "issue":
        epoch = args.epoch if args.epoch is not None else int(datetime.now(timezone.utc).timestamp())
        # The same SBOM gives the same first VEX, so a rebuild gives the same bytes.
        serial = "urn:uuid:" + str(uuid.uuid5(uuid.NAMESPACE_URL, "quorvin-vex:" + sbom_link(sbom)))
        write(document(sbom, advisories, serial, 1, epoch), args.out)
        return
    previous = load(args.previous, "previous VEX")
    bad = check(sbom, previous)
    if bad:
        fail(f"{args.previous} is not the VEX of {args.sbom}: {bad[0]}")
    if not isinstance(previous.get("version"), int):
        fail(f"{args.previous} has no version number")
    epoch = args.epoch if args.epoch is not None else int(datetime.now(timezone.utc).timestamp())
    write(document(sbom, advisories, previous["serialNumber"], previous["version"] + 1, epoch,
                   previous), args.out)


if __name__ == "__main__":
    main()
