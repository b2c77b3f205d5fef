#!/usr/bin/env python3
"""Checks the Debian packages that scripts/package.sh writes.

    check-packages.py [--version V] [--structure-only] [--shlibdeps-cache DIR] CLIENT.deb SERVICE.deb

What is checked, for both packages: the control fields; the exact list of files; that Depends is
what dpkg-shlibdeps computes from the package's own programs, so nothing in it is typed by hand;
that the client does not need the service. For the client: the desktop entry, its icons and the
AppStream metainfo agree with each other and with the version. Unless --structure-only is given,
also lintian (no error), desktop-file-validate and appstreamcli validate --no-net on the files as
the package holds them, and that the packaged client, started with core dumps allowed and ended by
SIGSEGV, leaves no core. Prints every fault found and exits 1 if there is any.
"""

import argparse
import configparser
import hashlib
import os
import pathlib
import re
import resource
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

ROOT = pathlib.Path(__file__).resolve().parent.parent
APP_ID = "net.orvandel.Orvandel"

# Every file each package holds (directories aside); a file missing or a file too many is a fault.
EXPECTED_FILES = {
    "orvandel": {
        "usr/bin/orvandel",
        f"usr/share/applications/{APP_ID}.desktop",
        f"usr/share/icons/hicolor/48x48/apps/{APP_ID}.png",
        f"usr/share/icons/hicolor/128x128/apps/{APP_ID}.png",
        f"usr/share/icons/hicolor/256x256/apps/{APP_ID}.png",
        f"usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg",
        f"usr/share/metainfo/{APP_ID}.metainfo.xml",
        "usr/share/man/man1/orvandel.1.gz",
        "usr/share/orvandel/screenshots/chart-window.png",
        "usr/share/doc/orvandel/copyright",
        "usr/share/doc/orvandel/changelog.gz",
    },
    "orvandel-service": {
        "usr/bin/orvandel-service",
        "usr/share/man/man1/orvandel-service.1.gz",
        "usr/share/doc/orvandel-service/copyright",
        "usr/share/doc/orvandel-service/changelog.gz",
    },
}

# Control fields every package must carry with a value.
REQUIRED_FIELDS = ["Package", "Version", "Architecture", "Maintainer", "Installed-Size", "Section",
                   "Priority", "Depends", "Description"]


class Checker:
    def __init__(self):
        self.faults = []

    def fault(self, package, text):
        self.faults.append(f"{package}: {text}")


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    match = re.search(r"^project\(orvandel VERSION (\d+\.\d+\.\d+)", text, re.MULTILINE)
    return match.group(1)


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def control_fields(deb):
    text = run(["dpkg-deb", "--field", str(deb)], check=True).stdout
    fields, name = {}, None
    for line in text.splitlines():
        if line.startswith((" ", "\t")) and name:
            fields[name] += "\n" + line
        elif ":" in line:
            name, value = line.split(":", 1)
            fields[name] = value.strip()
    return fields


def dependency_names(value):
    names = set()
    for item in value.split(","):
        for alternative in item.split("|"):
            name = alternative.strip().split(" ", 1)[0].split(":", 1)[0]
            if name:
                names.add(name)
    return names


def normalised_dependencies(value):
    return sorted(" ".join(item.split()) for item in value.split(",") if item.strip())


def computed_dependencies(tree, programs, cache):
    """What dpkg-shlibdeps says the programs need, as the Depends value it would produce.

    With a cache folder, the answer for the same programs and the same debian/control is reused:
    dpkg-shlibdeps takes seconds, and the test runs the checker on many copies of one build."""
    digest = hashlib.sha256((ROOT / "debian" / "control").read_bytes())
    for program in programs:
        digest.update(program.encode() + b"\0" + (tree / program).read_bytes())
    cached = cache / digest.hexdigest() if cache else None
    if cached and cached.is_file():
        return cached.read_text()
    with tempfile.TemporaryDirectory() as scratch:
        # dpkg-shlibdeps reads the Build-Depends of debian/control: a library's symbols file may
        # raise its minimum version to the one the package was built against.
        (pathlib.Path(scratch) / "debian").mkdir()
        shutil.copy(ROOT / "debian" / "control", pathlib.Path(scratch) / "debian" / "control")
        result = run(["dpkg-shlibdeps", "-O", *[str(tree / p) for p in programs]], cwd=scratch)
    if result.returncode != 0:
        raise RuntimeError(f"dpkg-shlibdeps failed: {result.stderr.strip()}")
    line = next(l for l in result.stdout.splitlines() if l.startswith("shlibs:Depends="))
    if cached:
        cached.write_text(line.split("=", 1)[1])
    return line.split("=", 1)[1]


def png_size(path):
    data = path.read_bytes()[:24]
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", data[16:24])


def check_package(checker, deb, package, version, architecture, tree, cache):
    fields = control_fields(deb)
    for name in REQUIRED_FIELDS:
        if not fields.get(name):
            checker.fault(package, f"control field {name} is missing or empty")
    expected = {"Package": package, "Version": version, "Architecture": architecture}
    for name, value in expected.items():
        if fields.get(name, "") != value:
            checker.fault(package, f"control field {name} is {fields.get(name, '')!r}, expected {value!r}")
    if not re.fullmatch(r"[^<>]+ <[^@<>\s]+@[^@<>\s]+>", fields.get("Maintainer", "")):
        checker.fault(package, f"Maintainer {fields.get('Maintainer', '')!r} is not 'name <address>'")
    if "\n" not in fields.get("Description", ""):
        checker.fault(package, "Description has no long description")

    listing = subprocess.run(["dpkg-deb", "--fsys-tarfile", str(deb)], check=True,
                             capture_output=True).stdout
    names = subprocess.run(["tar", "-tvf", "-"], input=listing, check=True,
                           capture_output=True).stdout.decode().splitlines()
    files = set()
    for line in names:
        parts = line.split(None, 5)
        if len(parts) < 6:
            continue
        mode, owner, path = parts[0], parts[1], parts[5].split(" -> ")[0]
        if owner != "root/root":
            checker.fault(package, f"{path} belongs to {owner}, not root/root")
        if not mode.startswith("d"):
            files.add(path.removeprefix("./"))
    for missing in sorted(EXPECTED_FILES[package] - files):
        checker.fault(package, f"file missing: /{missing}")
    for extra in sorted(files - EXPECTED_FILES[package]):
        checker.fault(package, f"file not expected: /{extra}")

    programs = [f for f in sorted(files) if f.startswith("usr/bin/") and (tree / f).is_file()]
    if programs:
        computed = computed_dependencies(tree, programs, cache)
        declared = fields.get("Depends", "")
        if normalised_dependencies(declared) != normalised_dependencies(computed):
            checker.fault(package, f"Depends is {declared!r} but the programs need {computed!r} "
                                   "(dependencies must come from dpkg-shlibdeps)")
    return fields


def check_client_description(checker, tree, version):
    package = "orvandel"
    desktop_path = tree / f"usr/share/applications/{APP_ID}.desktop"
    metainfo_path = tree / f"usr/share/metainfo/{APP_ID}.metainfo.xml"
    if not desktop_path.is_file() or not metainfo_path.is_file():
        return  # already reported as missing files
    entry = configparser.RawConfigParser(strict=False, interpolation=None)
    entry.optionxform = str
    entry.read(desktop_path, encoding="utf-8")
    section = entry["Desktop Entry"] if entry.has_section("Desktop Entry") else {}
    program = section.get("Exec", "").split(" ")[0]
    if not (tree / "usr/bin" / program).is_file():
        checker.fault(package, f"desktop entry runs {program!r}, which the package does not hold")
    icon = section.get("Icon", "")
    icons = list((tree / "usr/share/icons/hicolor").glob(f"*/apps/{icon}.*")) if icon else []
    if len(icons) < 2:
        checker.fault(package, f"desktop entry's Icon={icon!r} names no icon of the hicolor theme")

    metainfo = ElementTree.parse(metainfo_path).getroot()
    if metainfo.findtext("id") != APP_ID:
        checker.fault(package, f"metainfo id is {metainfo.findtext('id')!r}, expected {APP_ID!r}")
    launchable = metainfo.findtext("launchable[@type='desktop-id']")
    if launchable != desktop_path.name:
        checker.fault(package, f"metainfo launches {launchable!r} but the desktop entry is {desktop_path.name!r}")
    releases = [r.get("version") for r in metainfo.iter("release")]
    if not releases or releases[0] != version:
        checker.fault(package, f"metainfo's latest release is {releases[:1]}, expected {version!r}")
    shipped = tree / "usr/share/orvandel/screenshots/chart-window.png"
    images = [i for i in metainfo.iter("image") if i.get("type", "source") == "source"]
    if not images:
        checker.fault(package, "metainfo has no screenshot")
    for image in images:
        if not image.text or pathlib.PurePosixPath(image.text).name != shipped.name:
            checker.fault(package, f"metainfo screenshot {image.text!r} is not the shipped {shipped.name}")
        elif shipped.is_file():
            stated = (int(image.get("width", 0)), int(image.get("height", 0)))
            if png_size(shipped) != stated:
                checker.fault(package, f"metainfo gives the screenshot {stated}, the file is {png_size(shipped)}")


def check_client_leaves_no_core(checker, tree):
    """Starts the packaged client offscreen with core dumps allowed, as `prlimit --core=unlimited`
    would, ends it with SIGSEGV, and finds it made itself undumpable: a core limit of zero and no
    core written, so that the password typed at login never lands in a core file."""
    program = tree / "usr/bin/orvandel"
    with tempfile.TemporaryDirectory() as home:
        environment = {key: value for key, value in os.environ.items()
                       if key not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}
        environment.update(HOME=home, XDG_CONFIG_HOME=f"{home}/config", XDG_STATE_HOME=f"{home}/state",
                           XDG_CACHE_HOME=f"{home}/cache", XDG_RUNTIME_DIR=home, QT_QPA_PLATFORM="offscreen")

        def allow_core_dumps():
            hard = resource.getrlimit(resource.RLIMIT_CORE)[1]
            resource.setrlimit(resource.RLIMIT_CORE, (hard, hard))

        client = subprocess.Popen([str(program)], cwd=home, env=environment, preexec_fn=allow_core_dumps,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            # Up once its log says so: the core limit is then whatever the program made it.
            log = pathlib.Path(home, "state/orvandel/orvandel.log")
            deadline = time.monotonic() + 30
            while time.monotonic() < deadline and client.poll() is None:
                if log.is_file() and "started" in log.read_text(encoding="utf-8", errors="replace"):
                    break
                time.sleep(0.1)
            limits = pathlib.Path(f"/proc/{client.pid}/limits").read_text() if client.poll() is None else ""
        finally:
            if client.poll() is None:
                os.kill(client.pid, signal.SIGSEGV)
            _, status = os.waitpid(client.pid, 0)
        core_line = next((line for line in limits.splitlines() if line.startswith("Max core file size")), "")
        if core_line.split()[4:6] != ["0", "0"]:
            checker.fault("orvandel", f"the running client's core limit is not zero: {core_line!r}")
        if not os.WIFSIGNALED(status) or os.WCOREDUMP(status) or any(pathlib.Path(home).glob("core*")):
            checker.fault("orvandel", "the client ended by SIGSEGV left a core dump")
        print(f"--- core dumps\n{core_line}; ended by signal {os.WTERMSIG(status) if os.WIFSIGNALED(status) else None},"
              f" core dumped: {os.WIFSIGNALED(status) and os.WCOREDUMP(status)}")


def check_with_tools(checker, debs, tree):
    desktop = tree / f"usr/share/applications/{APP_ID}.desktop"
    metainfo = tree / f"usr/share/metainfo/{APP_ID}.metainfo.xml"
    for name, command in [("desktop-file-validate", ["desktop-file-validate", str(desktop)]),
                          ("appstreamcli", ["appstreamcli", "validate", "--no-net", "--explain", str(metainfo)])]:
        result = run(command)
        print(f"--- {name}\n{(result.stdout + result.stderr).strip()}")
        if result.returncode != 0 or (name == "desktop-file-validate" and result.stdout.strip()):
            checker.fault("orvandel", f"{name} does not pass")
    result = run(["lintian", "--fail-on", "error", "--display-info", *[str(d) for d in debs]])
    print(f"--- lintian\n{(result.stdout + result.stderr).strip()}")
    if result.returncode != 0:
        checker.fault("lintian", "lintian reports errors")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--version", help="the version the packages must carry (default: CMakeLists.txt's)")
    parser.add_argument("--structure-only", action="store_true",
                        help="leave out lintian, desktop-file-validate and appstreamcli")
    parser.add_argument("--shlibdeps-cache", type=pathlib.Path,
                        help="a folder in which to keep dpkg-shlibdeps' answers for identical programs")
    parser.add_argument("client", type=pathlib.Path)
    parser.add_argument("service", type=pathlib.Path)
    arguments = parser.parse_args()

    version = arguments.version or project_version()
    architecture = run(["dpkg", "--print-architecture"], check=True).stdout.strip()
    checker = Checker()
    with tempfile.TemporaryDirectory() as scratch:
        trees = {}
        for package, deb in [("orvandel", arguments.client), ("orvandel-service", arguments.service)]:
            tree = pathlib.Path(scratch) / package
            run(["dpkg-deb", "--extract", str(deb), str(tree)], check=True)
            trees[package] = tree
            fields = check_package(checker, deb, package, version, architecture, tree,
                                   arguments.shlibdeps_cache)
            if package == "orvandel":
                needed = dependency_names(fields.get("Depends", "") + "," + fields.get("Pre-Depends", "")
                                          + "," + fields.get("Recommends", ""))
                if "orvandel-service" in needed:
                    checker.fault(package, "the client must not need orvandel-service")
        check_client_description(checker, trees["orvandel"], version)
        if not arguments.structure_only:
            check_with_tools(checker, [arguments.client, arguments.service], trees["orvandel"])
            check_client_leaves_no_core(checker, trees["orvandel"])

    for fault in checker.faults:
        print(f"FAULT {fault}", file=sys.stderr)
    if checker.faults:
        return 1
    print(f"packages checked: {arguments.client.name}, {arguments.service.name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
