#!/usr/bin/env python3
"""scripts/check-build-depends.py on the real debian/control and bootstrap, and on broken copies.

    build_depends_test.py BUILD_DIR

BUILD_DIR is the test build, in which the two programs are built; the checker reads from it what
building them compiles and links. What CMake finds is read from a configuration made here with the
options that debian/rules gives the package build. The whole source must pass; each broken copy of
debian/control or scripts/bootstrap.sh, and a configuration with one find_package more, must fail
naming the package at fault. Then the comparison alone, on a small set of installed packages, for
what this machine's packages cannot show: a package the project's own calls find must be named
even when another Build-Depends happens to bring it.
"""

import importlib.util
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

SOURCE = pathlib.Path(__file__).resolve().parents[2]
CHECKER = SOURCE / "scripts" / "check-build-depends.py"
CONTROL = (SOURCE / "debian" / "control").read_text(encoding="utf-8")
BOOTSTRAP = (SOURCE / "scripts" / "bootstrap.sh").read_text(encoding="utf-8")


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def package_build_options():
    """The -D options with which debian/rules configures the package build."""
    rules = (SOURCE / "debian" / "rules").read_text(encoding="utf-8")
    block = re.search(r"^override_dh_auto_configure:\n((?:\t.*\n)+)", rules, re.MULTILINE).group(1)
    return re.findall(r"-D\S+", block.replace("\\\n", " "))


def configure(folder, *extra):
    result = run(["cmake", "-S", str(SOURCE), "-B", str(folder), "-G", "Ninja", *package_build_options(), *extra])
    if result.returncode != 0:
        raise RuntimeError(f"configuring {folder.name} failed:\n{result.stdout}{result.stderr}")
    return folder


def without_build_depends(name):
    lines = CONTROL.splitlines(keepends=True)
    assert any(line.strip() == f"{name}," for line in lines), f"{name} is not a Build-Depends line"
    return "".join(line for line in lines if line.strip() != f"{name},")


def with_build_depends(name):
    return CONTROL.replace("Build-Depends: ", f"Build-Depends: {name},\n               ", 1)


def bootstrap_without(name):
    assert f" {name}\n" in BOOTSTRAP or f" {name} " in BOOTSTRAP, f"bootstrap does not name {name}"
    return re.sub(rf"(?<= ){re.escape(name)}(?=[ \n])", "", BOOTSTRAP, count=1)


# (name, control text, bootstrap text, configuration, what the checker must say; None: it passes)
CASES = [
    ("the whole source", CONTROL, BOOTSTRAP, "package", None),
    ("the web server's library left out", without_build_depends("libmicrohttpd-dev"), BOOTSTRAP, "package",
     "the build uses libmicrohttpd-dev"),
    ("zlib, which xlsxwriter's link needs, left out", without_build_depends("zlib1g-dev"), BOOTSTRAP, "package",
     "the build uses zlib1g-dev"),
    ("a test-only library listed", with_build_depends("libgtest-dev"), BOOTSTRAP, "package",
     "Build-Depends libgtest-dev brings nothing the build uses"),
    ("what Qt already brings listed", with_build_depends("libgl-dev"), BOOTSTRAP, "package",
     "Build-Depends libgl-dev brings only what other Build-Depends already bring"),
    ("the bootstrap forgets the keyring", CONTROL, bootstrap_without("qtkeychain-qt6-dev"), "package",
     "Build-Depends qtkeychain-qt6-dev is not installed by scripts/bootstrap.sh --packaging"),
    ("a find_package without Build-Depends", CONTROL, BOOTSTRAP, "one more find_package",
     "the build uses libgtest-dev"),
]


def load_checker():
    spec = importlib.util.spec_from_file_location("check_build_depends", CHECKER)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def small_installation(checker):
    """A few installed packages: a web library's -dev package that brings zlib's, a transitional
    pkg-config that brings pkgconf, and debhelper providing its compat level."""
    installed = object.__new__(checker.Installed)
    installed.depends = {"build-essential": [["g++"]], "g++": [], "debhelper": [], "pkg-config": [["pkgconf"]],
                         "pkgconf": [], "libxlsxwriter-dev": [], "zlib1g-dev": [],
                         "libcpp-httplib-dev": [["zlib1g-dev"], ["libssl-dev"]], "libssl-dev": []}
    installed.providers = {"debhelper-compat": {"debhelper"}, "pkg-config": {"pkgconf"}}
    return installed


USED = {"pkgconf": "/usr/bin/pkg-config", "libxlsxwriter-dev": "libxlsxwriter.so",
        "zlib1g-dev": "libz.so", "g++": "/usr/bin/c++"}
NAMED = {"pkgconf": "/usr/bin/pkg-config", "zlib1g-dev": "libz.so"}
WHOLE = ["debhelper-compat", "pkg-config", "libxlsxwriter-dev", "zlib1g-dev"]

# (name, Build-Depends, bootstrap's list, what the comparison must say; None: nothing)
COMPARISONS = [
    ("everything named and installed", WHOLE, ["debhelper", "pkg-config", "libxlsxwriter-dev", "zlib1g-dev"], None),
    ("zlib only through a library nobody uses", ["debhelper-compat", "pkg-config", "libxlsxwriter-dev",
                                                 "libcpp-httplib-dev"],
     ["debhelper", "pkg-config", "libxlsxwriter-dev", "libcpp-httplib-dev"],
     "the build uses zlib1g-dev (libz.so) but Build-Depends do not name it"),
    ("pkg-config left out", ["debhelper-compat", "libxlsxwriter-dev", "zlib1g-dev"],
     ["debhelper", "libxlsxwriter-dev", "zlib1g-dev"], "the build uses pkgconf"),
    ("debhelper not in the bootstrap", WHOLE, ["pkg-config", "libxlsxwriter-dev", "zlib1g-dev"],
     "Build-Depends debhelper-compat is not installed by scripts/bootstrap.sh --packaging"),
    ("debhelper-compat left out", WHOLE[1:], ["debhelper", "pkg-config", "libxlsxwriter-dev", "zlib1g-dev"],
     "debian/rules runs dh, but Build-Depends do not name debhelper-compat"),
]


def check_comparisons():
    checker = load_checker()
    installed = small_installation(checker)
    failures = 0
    for name, names, bootstrap, expected in COMPARISONS:
        faults = checker.compare([[n] for n in names], USED, NAMED, installed, bootstrap,
                                 {"debhelper-compat": "debian/rules runs dh"})
        ok = faults == [] if expected is None else any(expected in fault for fault in faults)
        print(f"{'ok  ' if ok else 'FAIL'} comparison: {name}")
        if not ok:
            failures += 1
            print(f"     expected {'no fault' if expected is None else repr(expected)}, got {faults}")
    return failures


def main():
    build = pathlib.Path(sys.argv[1])
    failures = check_comparisons()
    with tempfile.TemporaryDirectory() as scratch_name:
        scratch = pathlib.Path(scratch_name)
        extra = scratch / "one-more-find.cmake"
        extra.write_text("find_package(GTest REQUIRED)\n")
        configurations = {
            "package": configure(scratch / "package"),
            "one more find_package": configure(scratch / "more", f"-DCMAKE_PROJECT_INCLUDE={extra}"),
        }
        for index, (name, control, bootstrap, configuration, expected) in enumerate(CASES):
            case = scratch / f"case{index}"
            (case / "debian").mkdir(parents=True)
            (case / "debian" / "control").write_text(control, encoding="utf-8")
            shutil.copy(SOURCE / "debian" / "rules", case / "debian" / "rules")
            (case / "bootstrap.sh").write_text(bootstrap, encoding="utf-8")
            result = run([sys.executable, str(CHECKER), "--configured", str(configurations[configuration]),
                          "--control", str(case / "debian" / "control"), "--bootstrap", str(case / "bootstrap.sh"),
                          str(build)])
            said = result.stdout + result.stderr
            ok = result.returncode == 0 if expected is None else result.returncode == 1 and expected in said
            print(f"{'ok  ' if ok else 'FAIL'} {name}")
            if not ok:
                failures += 1
                print(f"     exit {result.returncode}, expected {'0' if expected is None else '1 with ' + repr(expected)}")
                print("     " + said.strip().replace("\n", "\n     "))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
