#!/usr/bin/env python3
"""scripts/check-packages.py on packages made here, whole and with one fault each.

    check_packages_test.py BUILD_DIR

The packages are laid out as debhelper lays them out, from the project's own install rules
(`cmake --install BUILD_DIR --component ...`), with the copyright and changelog from debian/ and
Depends computed by dpkg-shlibdeps. The whole pair must pass; each broken pair must fail, naming
its fault. Needs only dpkg-deb and dpkg-shlibdeps, not lintian.
"""

import gzip
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

SOURCE = pathlib.Path(__file__).resolve().parents[2]
CHECKER = SOURCE / "scripts" / "check-packages.py"
VERSION = "1.8.1"
APP_ID = "net.orvandel.Orvandel"


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def computed_depends(tree):
    scratch = pathlib.Path(tempfile.mkdtemp())
    (scratch / "debian").mkdir()
    shutil.copy(SOURCE / "debian" / "control", scratch / "debian" / "control")
    programs = sorted(str(p) for p in (tree / "usr/bin").iterdir())
    result = run(["dpkg-shlibdeps", "-O", *programs], cwd=scratch, check=True)
    shutil.rmtree(scratch)
    return next(l for l in result.stdout.splitlines() if l.startswith("shlibs:Depends=")).split("=", 1)[1]


def gzip_file(path):
    with open(path, "rb") as plain, gzip.GzipFile(str(path) + ".gz", "wb", mtime=0) as packed:
        packed.write(plain.read())
    path.unlink()


def lay_out(build, root, package):
    """The package's tree as debhelper leaves it, and its control fields."""
    tree = root / package
    run(["cmake", "--install", str(build), "--prefix", str(tree / "usr"), "--component", package, "--strip"],
        check=True)
    for page in (tree / "usr/share/man/man1").iterdir():
        gzip_file(page)
    doc = tree / "usr/share/doc" / package
    doc.mkdir(parents=True)
    shutil.copy(SOURCE / "debian/copyright", doc / "copyright")
    shutil.copy(SOURCE / "debian/changelog", doc / "changelog")
    gzip_file(doc / "changelog")
    architecture = run(["dpkg", "--print-architecture"], check=True).stdout.strip()
    fields = {
        "Package": package,
        "Version": VERSION,
        "Architecture": architecture,
        "Maintainer": "Orvandel maintainers <maintainers@orvandel.net>",
        "Installed-Size": "1000",
        "Depends": computed_depends(tree),
        "Section": "misc",
        "Priority": "optional",
        "Description": f"{package}\n the long description.",
    }
    if package == "orvandel":
        fields["Recommends"] = "fonts-noto-cjk"
    return tree, fields


def build_deb(tree, fields, deb):
    (tree / "DEBIAN").mkdir(exist_ok=True)
    (tree / "DEBIAN/control").write_text("".join(f"{k}: {v}\n" for k, v in fields.items()))
    run(["dpkg-deb", "--root-owner-group", "-Znone", "--build", str(tree), str(deb)], check=True)
    shutil.rmtree(tree / "DEBIAN")


def edit_text(path, old, new):
    text = path.read_text(encoding="utf-8")
    assert old in text, f"{old!r} is not in {path}"
    # A new file, not a write through the hard link that the case's copy shares with the whole tree.
    path.unlink()
    path.write_text(text.replace(old, new), encoding="utf-8")


# (name, package to break, how to break it: fn(tree, fields), what the checker must say)
CASES = [
    ("the whole pair", None, None, None),
    ("metainfo left out", "orvandel",
     lambda t, f: (t / f"usr/share/metainfo/{APP_ID}.metainfo.xml").unlink(),
     f"file missing: /usr/share/metainfo/{APP_ID}.metainfo.xml"),
    ("manual page left out", "orvandel-service",
     lambda t, f: (t / "usr/share/man/man1/orvandel-service.1.gz").unlink(),
     "file missing: /usr/share/man/man1/orvandel-service.1.gz"),
    ("copyright left out", "orvandel-service",
     lambda t, f: (t / "usr/share/doc/orvandel-service/copyright").unlink(),
     "file missing: /usr/share/doc/orvandel-service/copyright"),
    ("a stray file", "orvandel",
     lambda t, f: (t / "usr/share/orvandel/notes.txt").write_text("x"),
     "file not expected: /usr/share/orvandel/notes.txt"),
    ("an old version", "orvandel", lambda t, f: f.update(Version="1.8.0"), "control field Version"),
    ("architecture all", "orvandel-service", lambda t, f: f.update(Architecture="all"),
     "control field Architecture"),
    ("a hand-typed dependency", "orvandel",
     lambda t, f: f.update(Depends=f["Depends"] + ", libqt6sql6 (>= 6.4)"), "must come from dpkg-shlibdeps"),
    ("a computed dependency dropped", "orvandel-service",
     lambda t, f: f.update(Depends=f["Depends"].split(",")[0]), "must come from dpkg-shlibdeps"),
    ("the client recommends the service", "orvandel",
     lambda t, f: f.update(Recommends="orvandel-service"), "must not need orvandel-service"),
    ("maintainer without address", "orvandel", lambda t, f: f.update(Maintainer="Orvandel maintainers"),
     "is not 'name <address>'"),
    ("no long description", "orvandel-service", lambda t, f: f.update(Description="the service"),
     "no long description"),
    ("entry names an icon the theme lacks", "orvandel",
     lambda t, f: edit_text(t / f"usr/share/applications/{APP_ID}.desktop", f"Icon={APP_ID}", "Icon=orvandel"),
     "names no icon of the hicolor theme"),
    ("metainfo of another release", "orvandel",
     lambda t, f: edit_text(t / f"usr/share/metainfo/{APP_ID}.metainfo.xml",
                            f'<release version="{VERSION}"', '<release version="1.8.0"'),
     "latest release"),
    ("metainfo launches another entry", "orvandel",
     lambda t, f: edit_text(t / f"usr/share/metainfo/{APP_ID}.metainfo.xml",
                            f">{APP_ID}.desktop<", ">orvandel.desktop<"),
     "metainfo launches"),
]


def main():
    build = pathlib.Path(sys.argv[1])
    failures = 0
    with tempfile.TemporaryDirectory() as scratch_name:
        scratch = pathlib.Path(scratch_name)
        whole = {p: lay_out(build, scratch / "whole", p) for p in ("orvandel", "orvandel-service")}
        cache = scratch / "shlibdeps"
        cache.mkdir()
        for index, (name, broken, breaker, expected) in enumerate(CASES):
            case = scratch / f"case{index}"
            debs = []
            for package, (tree, fields) in whole.items():
                copy = case / package
                shutil.copytree(tree, copy, symlinks=True, copy_function=os.link)
                fields = dict(fields)
                if package == broken:
                    breaker(copy, fields)
                deb = case / f"{package}.deb"
                build_deb(copy, fields, deb)
                shutil.rmtree(copy)
                debs.append(str(deb))
            result = run([sys.executable, str(CHECKER), "--structure-only", "--version", VERSION,
                          "--shlibdeps-cache", str(cache), *debs])
            said = result.stdout + result.stderr
            if expected is None:
                ok = result.returncode == 0
            else:
                ok = result.returncode == 1 and expected in said
            print(f"{'ok  ' if ok else 'FAIL'} {name}")
            if not ok:
                failures += 1
                print(f"     exit {result.returncode}, expected {'0' if expected is None else '1 with ' + repr(expected)}")
                print("     " + said.strip().replace("\n", "\n     "))
            shutil.rmtree(case)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
