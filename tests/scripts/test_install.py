#!/usr/bin/env python3
"""`cmake --install` into a fresh prefix lays out what a desktop expects, the
desktop entry and the metainfo pass their validators, and the installed
program answers its command line with the one version.

Usage: test_install.py BUILD_DIR
"""
import os
import gzip
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
APP_ID = "de.bildfang.Bildfang"

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def main(build):
    with tempfile.TemporaryDirectory() as prefix:
        r = run(["cmake", "--install", build, "--prefix", prefix])
        if not check(r.returncode == 0, "cmake --install failed:\n" + r.stdout + r.stderr):
            return

        def at(path):
            return os.path.join(prefix, path)

        expected = [
            "bin/bildfang",
            "libexec/bildfang/bildfang-clipboard",
            "share/bildfang/install.ini",
            f"share/applications/{APP_ID}.desktop",
            f"share/mime/packages/{APP_ID}.xml",
            f"share/metainfo/{APP_ID}.metainfo.xml",
            "share/icons/hicolor/scalable/apps/bildfang.svg",
            "share/man/man1/bildfang.1.gz",
            "share/doc/bildfang/copyright",
            "share/doc/bildfang/changelog.gz",
        ] + [f"share/icons/hicolor/{s}x{s}/apps/bildfang.png" for s in ICON_SIZES]
        for path in expected:
            check(os.path.isfile(at(path)), f"not installed: {path}")
        for path in ["bin/bildfang", "libexec/bildfang/bildfang-clipboard"]:
            check(os.access(at(path), os.X_OK), f"not executable: {path}")
        for s in ICON_SIZES:
            path = at(f"share/icons/hicolor/{s}x{s}/apps/bildfang.png")
            if os.path.isfile(path):
                check(png_size(path) == (s, s), f"icon {s}x{s} is {png_size(path)}")
        # Nothing else: tests, benchmarks and tools stay in the build.
        installed = sorted(os.path.relpath(os.path.join(d, n), prefix)
                           for d, _, names in os.walk(prefix) for n in names)
        check(installed == sorted(expected), "unexpected files: "
              + ", ".join(sorted(set(installed) - set(expected))))

        desktop = at(f"share/applications/{APP_ID}.desktop")
        r = run(["desktop-file-validate", desktop])
        # Hints fail too: two main categories put the entry in two menus.
        check(r.returncode == 0 and not re.search(r": (error|warning|hint): ", r.stdout),
              "desktop-file-validate:\n" + r.stdout + r.stderr)
        entry = open(desktop, encoding="utf-8").read()
        for line in ["Name=Bildfang", "Comment=", "Comment[de]=", "GenericName[de]=",
                     "Categories=Graphics;\n", "Exec=bildfang %f\n", "Icon=bildfang",
                     "MimeType=application/x-sxcu;\n",
                     "Actions=Delayed;full;last-region;",
                     "[Desktop Action Delayed]", "Exec=bildfang --delay 5",
                     "Exec=bildfang --full", "Exec=bildfang --last-region"]:
            check(line in entry, f"desktop entry lacks {line}")
        # The action's command line is one the program takes.
        r = run([at("bin/bildfang"), "--delay", "5", "--version"],
                env=dict(os.environ, LANG="C.UTF-8", LC_ALL="", LANGUAGE=""))
        check(r.returncode == 0, f"the delayed action's options: {r}")

        # The type the entry names is the one the package registers, for *.sxcu.
        mime = ET.parse(at(f"share/mime/packages/{APP_ID}.xml")).getroot()
        ns = "{http://www.freedesktop.org/standards/shared-mime-info}"
        types = {t.get("type"): [g.get("pattern") for g in t.findall(ns + "glob")]
                 for t in mime.findall(ns + "mime-type")}
        check(types == {"application/x-sxcu": ["*.sxcu"]}, f"mime types {types}")
        if check(run(["which", "update-mime-database"]).returncode == 0,
                 "update-mime-database (shared-mime-info) is not installed"):
            shutil.copytree(at("share/mime"), os.path.join(prefix, "mime-db"))
            r = run(["update-mime-database", os.path.join(prefix, "mime-db")])
            check(r.returncode == 0 and "application/x-sxcu" in open(
                os.path.join(prefix, "mime-db", "globs2"), encoding="utf-8").read(),
                  "update-mime-database:\n" + r.stdout + r.stderr)
            shutil.rmtree(os.path.join(prefix, "mime-db"))

        metainfo = at(f"share/metainfo/{APP_ID}.metainfo.xml")
        r = run(["appstreamcli", "validate", "--no-net", "--explain", metainfo])
        check(r.returncode == 0, "appstreamcli validate:\n" + r.stdout + r.stderr)
        licence = ET.parse(metainfo).getroot().findtext("project_license")
        check(licence == "GPL-3.0-or-later", f"metainfo project_license {licence!r}")
        copyright_file = open(at("share/doc/bildfang/copyright"), encoding="utf-8").read()
        check(copyright_file.startswith("Format: https://www.debian.org/doc/packaging-manuals/"
                                        "copyright-format/1.0/")
              and "License: GPL-3.0-or-later" in copyright_file, "copyright file's form")

        # One version: the program, the metainfo and the man page agree.
        env = dict(os.environ, LANG="C.UTF-8", LC_ALL="", LANGUAGE="")
        r = run([at("bin/bildfang"), "--version"], env=env)
        check(r.returncode == 0 and re.fullmatch(r"Bildfang \d+\.\d+\n", r.stdout),
              f"--version: {r.returncode} {r.stdout!r}")
        version = r.stdout.split()[-1] if r.returncode == 0 else None
        release = ET.parse(metainfo).getroot().find("releases/release")
        check(release is not None and release.get("version") == version,
              f"metainfo release {release.get('version') if release is not None else None}"
              f" against {version}")
        man = gzip.open(at("share/man/man1/bildfang.1.gz"), "rt", encoding="utf-8").read()
        check(f'"Bildfang {version}"' in man, "the man page's version")

        # The command line of the installed program, without a display.
        no_display = {k: v for k, v in env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        r = run([at("bin/bildfang"), "--help"], env=dict(no_display, LANG="de_DE.UTF-8"))
        check(r.returncode == 0 and r.stdout.startswith("Aufruf: bildfang"), f"--help de: {r}")
        r = run([at("bin/bildfang"), "--help"], env=dict(no_display, LANG="en_US.UTF-8"))
        check(r.returncode == 0 and r.stdout.startswith("Usage: bildfang"), f"--help en: {r}")
        r = run([at("bin/bildfang"), "--bogus"], env=no_display)
        check(r.returncode == 2 and "--bogus" in r.stderr and not r.stdout, f"--bogus: {r}")
        r = run([at("bin/bildfang"), "--delay", "soon"], env=no_display)
        check(r.returncode == 2 and "soon" in r.stderr, f"--delay soon: {r}")


if __name__ == "__main__":
    main(sys.argv[1])
    for f in failures:
        print("FAIL:", f)
    sys.exit(1 if failures else 0)
