#!/usr/bin/env python3
"""Compares debian/control's Build-Depends with what the build uses and what the bootstrap installs.

    check-build-depends.py [--configured DIR] [--control FILE] [--bootstrap SCRIPT] BUILD_DIR

BUILD_DIR is a Ninja build in which the two programs the packages hold have been built. What the
build uses is read from it and from a configuration with the package build's options (--configured,
by default BUILD_DIR itself, as in scripts/package.sh):
  - what the project's own REQUIRED find_package, pkg_check_modules and find_* calls found, as
    CMakeCache.txt records it (calls without REQUIRED are things the build does without, ccache);
  - every file under /usr that the commands building the programs name (compilers, moc, the
    libraries on the link lines, -l names as the linker resolves them) and every header the
    compiler read for them (ninja's dependency log).
These files are mapped to their Debian packages with dpkg-query -S. Then it is a fault when:
  - a package the build uses is neither build-essential nor brought in by a Build-Depends
    (the package would not build in a clean chroot), or a used file belongs to no package;
  - a library or program that the project's own call found belongs to a package that no
    Build-Depends names (being brought by another package is not enough: it goes when that goes);
  - a Build-Depends brings nothing the build uses, or brings only what another Build-Depends
    already brings;
  - debian/rules runs dh but Build-Depends do not name debhelper-compat;
  - a Build-Depends is not installed by `scripts/bootstrap.sh --packaging` (named in its list, or
    provided by a package named there).
Only debhelper, which debian/rules names, need not be installed: the tests run this check before
`scripts/bootstrap.sh --packaging` has installed it.
Prints every fault found and exits 1 if there is any.
"""

import argparse
import os
import pathlib
import re
import shlex
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
PROGRAMS = ["orvandel", "orvandel-service"]
FIND_CALLS = ("find_package", "pkg_check_modules", "pkg_search_module", "find_library", "find_path",
              "find_file", "find_program")


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


# --- debian/control and the bootstrap's list ---------------------------------------------------

def build_depends(control_text):
    """The Build-Depends of the source stanza, as a list of alternative groups of names."""
    source = control_text.split("\n\n", 1)[0]
    match = re.search(r"^Build-Depends:(.*(?:\n[ \t].*)*)", source, re.MULTILINE)
    if not match:
        return []
    groups = []
    for item in match.group(1).split(","):
        names = []
        for alternative in item.split("|"):
            alternative = re.sub(r"\[.*?\]|<.*?>|\(.*?\)", "", alternative).strip()
            if alternative:
                names.append(alternative.split(":", 1)[0])
        if names:
            groups.append(names)
    return groups


def bootstrap_list(script):
    result = run(["bash", str(script), "--list", "--packaging"], check=True)
    return [line.strip() for line in result.stdout.splitlines() if line.strip()]


# --- the installed packages ----------------------------------------------------------------------

def names_in(relation):
    """The package names of a Depends-like field, one list of alternatives per item."""
    groups = []
    for item in relation.split(","):
        names = [re.sub(r"\(.*?\)", "", a).strip().split(":", 1)[0] for a in item.split("|")]
        names = [n for n in names if n]
        if names:
            groups.append(names)
    return groups


class Installed:
    """Installed packages: their dependencies and what they provide."""

    def __init__(self):
        text = run(["dpkg-query", "-W", "-f",
                    "${Package}\t${db:Status-Status}\t${Provides}\t${Depends}\t${Pre-Depends}\n"],
                   check=True).stdout
        self.depends, self.providers = {}, {}
        for line in text.splitlines():
            name, status, provides, depends, pre_depends = line.split("\t")
            if status != "installed":
                continue
            self.depends[name] = names_in(depends) + names_in(pre_depends)
            for group in names_in(provides):
                self.providers.setdefault(group[0], set()).add(name)

    def resolve(self, name):
        """The installed packages that satisfy a dependency on name."""
        found = set(self.providers.get(name, ()))
        if name in self.depends:
            found.add(name)
        return found

    def provided_by(self, packages):
        """The names that the packages provide, from the archive's lists for those not installed."""
        provided = {v for v, providers in self.providers.items() if providers & set(packages)}
        missing = sorted(set(packages) - set(self.depends))
        if missing:
            text = run(["apt-cache", "show", "--no-all-versions", *missing]).stdout
            for stanza in text.split("\n\n"):
                match = re.search(r"^Provides:(.*)$", stanza, re.MULTILINE)
                if match:
                    provided.update(group[0] for group in names_in(match.group(1)))
        return provided

    def closure(self, names):
        """The packages and everything they depend on, as installed."""
        seen, todo = set(), [p for n in names for p in self.resolve(n)]
        while todo:
            package = todo.pop()
            if package in seen:
                continue
            seen.add(package)
            for group in self.depends.get(package, []):
                for alternative in group:
                    todo.extend(self.resolve(alternative))
        return seen


def owners(paths):
    """Which package owns each path (dpkg-query -S), also through symbolic links and the merged /usr."""
    def query(candidates):
        result = run(["dpkg-query", "-S", *sorted(candidates)]) if candidates else None
        found = {}
        for line in (result.stdout.splitlines() if result else []):
            if line.startswith("diversion ") or ": " not in line:
                continue
            packages, path = line.split(": ", 1)
            found[path] = {p.strip().split(":", 1)[0] for p in packages.split(",")}
        return found

    found = query(set(paths))
    retry = {}
    for path in paths:
        if path in found:
            continue
        for candidate in {os.path.realpath(path), path.removeprefix("/usr")}:
            if candidate != path:
                retry.setdefault(candidate, set()).add(path)
    for candidate, packages in query(set(retry)).items():
        for path in retry[candidate]:
            found.setdefault(path, set()).update(packages)
    return found


# --- what the build uses -------------------------------------------------------------------------

def cache_entries(build):
    entries = {}
    for line in (build / "CMakeCache.txt").read_text(encoding="utf-8").splitlines():
        match = re.match(r"^([^#/][^:=]*):([A-Z]+)=(.*)$", line)
        if match:
            entries[match.group(1)] = match.group(3)
    return entries


def project_cmake_files(build):
    """The CMake files of the project that the configuration read (Ninja's re-run rule lists them,
    with CMake's own and the packages' files under /usr and the files it wrote in the build)."""
    text = (build / "build.ninja").read_text(encoding="utf-8")
    match = re.search(r"^build build\.ninja: RERUN_CMAKE \|(.*)$", text, re.MULTILINE)
    files = [pathlib.Path(f) for f in shlex.split(match.group(1).replace("$ ", "\\ "))] if match else []
    return [f for f in files if not f.is_relative_to("/usr") and not f.resolve().is_relative_to(build.resolve())
            and f.suffix in (".txt", ".cmake") and f.is_file()]


def find_calls(text):
    """(command, first argument, REQUIRED?) for each find call of a CMake text."""
    text = re.sub(r"#.*", "", text)
    calls = []
    for match in re.finditer(r"\b(" + "|".join(FIND_CALLS) + r")\s*\(([^)]*)\)", text, re.IGNORECASE):
        arguments = match.group(2).split()
        if arguments and "${" not in arguments[0]:
            calls.append((match.group(1).lower(), arguments[0], "REQUIRED" in arguments))
    return calls


def squashed(name):
    return name.replace("_", "").upper()


def entry_prefix(call):
    """How the names of a find call's cache entries begin (underscores and case aside), or None when
    the call writes one entry of the name it is given."""
    command, name = call[0], call[1]
    if command == "find_package":
        return squashed(name)
    if command in ("pkg_check_modules", "pkg_search_module"):
        return squashed("pkgcfg_lib_" + name + "_")
    return None


def call_of_entry(entry, calls):
    """The find call that wrote a cache entry: the one named by it (a REQUIRED one first), else the
    one of the longest prefix (Qt6Keychain_DIR is find_package(Qt6Keychain)'s, not find_package(Qt6)'s)."""
    named = sorted((c for c in calls if entry_prefix(c) is None and c[1] == entry), key=lambda c: not c[2])
    if named:
        return named[0]
    best, length = None, 0
    for call in calls:
        prefix = entry_prefix(call)
        if prefix and squashed(entry).startswith(prefix) and len(prefix) > length:
            best, length = call, len(prefix)
    return best


def files_of_entry(name, value):
    """The files under /usr that a cache entry names: a file, or the package configuration file of a
    <Name>_DIR folder (not the folder, which other packages' files may share)."""
    path = pathlib.Path(value)
    if not value.startswith("/") or not path.exists():
        return []
    if path.is_file():
        return [value]
    if name.endswith("_DIR"):
        stem = name[:-len("_DIR")]
        for config in (f"{stem}Config.cmake", f"{stem.lower()}-config.cmake"):
            if (path / config).is_file():
                return [str(path / config)]
    return []


def found_by_cmake(configured):
    """Files that the project's REQUIRED find calls found, those among them that a call names itself
    (a library or a program, not a package configuration that may load others), and the files of its
    optional calls."""
    entries = cache_entries(configured)
    source = pathlib.Path(entries.get("CMAKE_HOME_DIRECTORY", "/"))
    calls = []
    for cmake_file in project_cmake_files(configured):
        place = cmake_file.relative_to(source) if cmake_file.is_relative_to(source) else cmake_file
        calls += [(*call, place) for call in find_calls(cmake_file.read_text(encoding="utf-8"))]
    required, named, optional = {}, set(), set()
    for entry, value in entries.items():
        call = call_of_entry(entry, calls)
        if call is None:
            continue
        command, name, is_required, place = call
        for path in files_of_entry(entry, value):
            if is_required:
                required.setdefault(path, f"{command}({name}) in {place}, {entry}")
                if path == value:
                    named.add(path)
            else:
                optional.add(path)
    for entry in ("CMAKE_COMMAND", "CMAKE_MAKE_PROGRAM", "CMAKE_CXX_COMPILER"):
        for path in files_of_entry(entry, entries.get(entry, "")):
            required.setdefault(path, f"CMake's {entry}")
            named.add(path)
    return required, named, optional, entries.get("CMAKE_CXX_COMPILER", "c++")


def used_by_programs(build, compiler):
    """Files under /usr that building the programs runs, links or includes."""
    commands = run(["ninja", "-C", str(build), "-t", "commands", *PROGRAMS], check=True).stdout
    used, objects = {}, []
    for command in commands.splitlines():
        try:
            words = shlex.split(command)
        except ValueError:  # a quote that the shell line leaves open: its words are enough here
            words = command.split()
        for index, word in enumerate(words):
            if word.startswith("/usr/") and os.path.isfile(word):
                used.setdefault(word, "the commands that build the programs")
            elif word.startswith("-l") and len(word) > 2:
                library = run([compiler, f"-print-file-name=lib{word[2:]}.so"]).stdout.strip()
                if library.startswith("/"):
                    used.setdefault(os.path.normpath(library), f"the link line ({word})")
            elif word == "-o" and index + 1 < len(words) and words[index + 1].endswith(".o"):
                objects.append(words[index + 1])
    if objects:
        deps = run(["ninja", "-C", str(build), "-t", "deps", *objects], check=True).stdout
        for line in deps.splitlines():
            header = line.strip()
            if line.startswith((" ", "\t")) and header.startswith("/usr/"):
                used.setdefault(header, "a header the compiler read")
    return used


def rules_beside(control):
    """The debian/rules of the same folder as the control file, else the project's."""
    rules = control.parent / "rules"
    return rules if rules.is_file() else ROOT / "debian" / "rules"


def needed_by_debian_rules(rules):
    """The Build-Depends that debian/rules needs by name: debhelper-compat, when it runs dh."""
    if rules.is_file() and re.search(r"^\s+dh\s", rules.read_text(encoding="utf-8"), re.MULTILINE):
        return {"debhelper-compat": "debian/rules runs dh"}
    return {}


# --- the comparison ------------------------------------------------------------------------------

def compare(groups, used, named, installed, bootstrap, by_rules):
    """The faults: used packages nothing brings, packages of what the project's own calls found that
    Build-Depends do not name, Build-Depends that bring nothing used, Build-Depends the bootstrap
    does not install. used maps a package to why it counts as used; named is a part of used;
    by_rules maps the names that debian/rules needs to why."""
    faults = []
    for name, why in sorted(by_rules.items()):
        if not any(name in group for group in groups):
            faults.append(f"{why}, but Build-Depends do not name {name}")
    essential = installed.closure(["build-essential"])
    if not essential:
        faults.append("build-essential is not installed, so the check cannot tell what it brings")
    resolved = {group_name(g): set().union(*(installed.resolve(n) for n in g))
                for g in groups if not set(g) & set(by_rules)}
    listed = set().union(*resolved.values()) if resolved else set()
    brought = installed.closure(listed)
    for package in sorted(set(used) - essential - brought):
        faults.append(f"the build uses {package} ({used[package]}) but no Build-Depends brings it")
    # What the project's own calls find must not come only as another package's dependency: that
    # is how a dependency goes missing when the other package goes.
    for package in sorted(set(named) - essential - listed):
        if package in brought:
            faults.append(f"the build uses {package} ({named[package]}) but Build-Depends do not name it")

    for name, packages in resolved.items():
        if not packages:
            faults.append(f"Build-Depends {name} is not installed, so the build cannot be using it")
            continue
        if packages & set(used):
            continue
        others = installed.closure(set().union(*(p for n, p in resolved.items() if n != name)))
        through = (installed.closure(packages) & set(used)) - listed - essential
        if not through:
            faults.append(f"Build-Depends {name} brings nothing the build uses")
        elif through <= others:
            faults.append(f"Build-Depends {name} brings only what other Build-Depends already bring "
                          f"({', '.join(sorted(through))})")

    provided = set(bootstrap) | installed.provided_by(bootstrap)
    for group in groups:
        if not any(name in provided for name in group):
            faults.append(f"Build-Depends {group_name(group)} is not installed by scripts/bootstrap.sh --packaging")
    return faults


def group_name(group):
    return " | ".join(group)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--configured", type=pathlib.Path,
                        help="a configuration with the package build's options (default: BUILD_DIR)")
    parser.add_argument("--control", type=pathlib.Path, default=ROOT / "debian" / "control")
    parser.add_argument("--bootstrap", type=pathlib.Path, default=ROOT / "scripts" / "bootstrap.sh")
    parser.add_argument("build", type=pathlib.Path, metavar="BUILD_DIR")
    arguments = parser.parse_args()
    configured = arguments.configured or arguments.build

    required, named_files, optional, compiler = found_by_cmake(configured)
    files = {**used_by_programs(arguments.build, compiler), **required}
    for path in optional:
        files.pop(path, None)
    owned = owners(list(files))
    used, named, faults = {}, {}, []
    for path, why in sorted(files.items()):
        if path not in owned:
            faults.append(f"{path} ({why}) belongs to no Debian package")
        for package in owned.get(path, ()):
            used.setdefault(package, f"{path}, {why}")
            if path in named_files:
                named.setdefault(package, f"{path}, {why}")

    installed = Installed()
    groups = build_depends(arguments.control.read_text(encoding="utf-8"))
    faults += compare(groups, used, named, installed, bootstrap_list(arguments.bootstrap),
                      needed_by_debian_rules(rules_beside(arguments.control)))
    for fault in faults:
        print(f"FAULT {fault}", file=sys.stderr)
    if faults:
        return 1
    print(f"Build-Depends match the build ({len(used)} packages used) and scripts/bootstrap.sh --packaging")
    return 0


if __name__ == "__main__":
    sys.exit(main())
