#!/usr/bin/env python3
"""Writes a project archive the way a program other than ours writes it.

foreign_archives.py KIND ARCHIVE
  pax     a pax .tar.bz2 by Python's tarfile: UTF-8 names in pax headers
  gnutar  a .tar.bz2 by GNU tar: the names' UTF-8 bytes raw in the headers
  ansitar a .tar.bz2 as older Windows tools write it: names in the ANSI code page 1252 raw in
          the headers, a character 1252 lacks written as "?", compressed at the fastest
          setting (blocks of 100 kB: the stream begins "BZh1")
  utf8zip a .zip by Python's zipfile: UTF-8 names, the UTF-8 flag set
  oemzip  a .zip as older Windows tools write it: made on FAT, names in the OEM code page
          850 without the UTF-8 flag, a character 850 lacks written as "?"
  7zzip   a .zip by 7-Zip
  7ztar   a .tar by 7-Zip, compressed into a .bz2 by 7-Zip
  nfdzip  a .zip by Python's zipfile with decomposed names, as macOS writes them
  nfdtar  a .tar.bz2 by GNU tar with decomposed names
  wrapzip a .zip by 7-Zip of the folder that holds the project, QorvProject_Gala/
  wraptar a .tar.bz2 by GNU tar of the same folder
  wrap2   a .zip by 7-Zip of that folder inside another one: two wrapping levels
  beside  a .zip by 7-Zip of that folder with a file beside it
  twoprojects a .zip by 7-Zip of two such folders side by side

Every archive holds the same members; each file's bytes are its name in composed form.
"""
import io
import os
import subprocess
import sys
import tarfile
import tempfile
import unicodedata
import zipfile

SEVEN_ZIP = "/usr/bin/7z"
GNU_TAR = "/usr/bin/tar"
WRAPPER = "QorvProject_Gala"
MEMBERS = ["music/Frühling.wav", "ddfs/Grün.xml", "ddfs/日本.xml", "stgimage/Gartenbühne.png",
           "project/Gala.stg", "settings.ini"]
# What the export writes: the stage image's name in the ANSI code page.
SETTINGS = "[General]\r\nstgimgname=Gartenbühne.png\r\nprojectname=Gala\r\n".encode("cp1252")


def content(name):
    return SETTINGS if name == "settings.ini" else name.encode()


def decomposed(name):
    return unicodedata.normalize("NFD", name)


def write_tree(tree, top="", form=lambda name: name):
    for name in MEMBERS:
        path = os.path.join(tree, top, form(name))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(content(name))


def run_in(tree, command):
    subprocess.run(command, check=True, cwd=tree, stdout=subprocess.DEVNULL)


def write_tar(path, **options):
    with tarfile.open(path, "w:bz2", **options) as archive:
        for name in MEMBERS:
            data = content(name)
            info = tarfile.TarInfo(name)
            info.size = len(data)
            archive.addfile(info, io.BytesIO(data))


def pax(path):
    write_tar(path, format=tarfile.PAX_FORMAT)


def gnu_tar(path, form=lambda name: name, top=""):
    with tempfile.TemporaryDirectory() as tree:
        write_tree(tree, top, form)
        run_in(tree, [GNU_TAR, "--format=gnu", "-cjf", os.path.abspath(path)] + os.listdir(tree))


def gnutar(path):
    gnu_tar(path)


def ansitar(path):
    write_tar(path, format=tarfile.USTAR_FORMAT, encoding="cp1252", errors="replace", compresslevel=1)


def write_zip(path, form=lambda name: name):
    with zipfile.ZipFile(path, "w") as archive:
        for name in MEMBERS:
            archive.writestr(form(name), content(name))


def utf8zip(path):
    write_zip(path)


class OemName(zipfile.ZipInfo):
    """A name in the OEM code page, as the tool found it, never flagged as UTF-8."""

    def _encodeFilenameFlags(self):
        return self.filename.encode("cp850", errors="replace"), self.flag_bits & ~0x800


def oemzip(path):
    with zipfile.ZipFile(path, "w") as archive:
        for name in MEMBERS:
            info = OemName(name)
            info.create_system = 0  # FAT
            info.create_version = 20
            info.extract_version = 20
            archive.writestr(info, content(name))


def seven_zip(path, top="", beside=None):
    with tempfile.TemporaryDirectory() as tree:
        write_tree(tree, top)
        if beside:
            with open(os.path.join(tree, beside), "wb") as out:
                out.write(b"beside")
        run_in(tree, [SEVEN_ZIP, "a", "-tzip", os.path.abspath(path)] + os.listdir(tree))


def sevenzip(path):
    seven_zip(path)


def seventar(path):
    with tempfile.TemporaryDirectory() as tree:
        write_tree(tree)
        tar = os.path.join(tree, "project.tar")
        run_in(tree, [SEVEN_ZIP, "a", "-ttar", tar] + sorted({name.split("/")[0] for name in MEMBERS}))
        run_in(tree, [SEVEN_ZIP, "a", "-tbzip2", os.path.abspath(path), tar])


def nfdzip(path):
    write_zip(path, decomposed)


def nfdtar(path):
    gnu_tar(path, decomposed)


def wrapzip(path):
    seven_zip(path, WRAPPER)


def wraptar(path):
    gnu_tar(path, top=WRAPPER)


def wrap2(path):
    seven_zip(path, os.path.join("Shows", WRAPPER))


def beside(path):
    seven_zip(path, WRAPPER, "readme.txt")


def twoprojects(path):
    with tempfile.TemporaryDirectory() as tree:
        for top in (WRAPPER, "QorvProject_Alt"):
            write_tree(tree, top)
        run_in(tree, [SEVEN_ZIP, "a", "-tzip", os.path.abspath(path)] + os.listdir(tree))


if __name__ == "__main__":
    makers = {"pax": pax, "gnutar": gnutar, "ansitar": ansitar, "utf8zip": utf8zip,
              "oemzip": oemzip, "7zzip": sevenzip, "7ztar": seventar, "nfdzip": nfdzip,
              "nfdtar": nfdtar, "wrapzip": wrapzip, "wraptar": wraptar, "wrap2": wrap2,
              "beside": beside, "twoprojects": twoprojects}
    makers[sys.argv[1]](sys.argv[2])
