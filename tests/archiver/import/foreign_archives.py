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

Every archive holds the same members; each file's bytes are its own name.
"""
import io
import os
import subprocess
import sys
import tarfile
import tempfile
import zipfile

MEMBERS = ["music/Frühling.wav", "ddfs/Grün.xml", "ddfs/日本.xml"]


def write_tar(path, **options):
    with tarfile.open(path, "w:bz2", **options) as archive:
        for name in MEMBERS:
            data = name.encode()
            info = tarfile.TarInfo(name)
            info.size = len(data)
            archive.addfile(info, io.BytesIO(data))


def pax(path):
    write_tar(path, format=tarfile.PAX_FORMAT)


def gnutar(path):
    with tempfile.TemporaryDirectory() as tree:
        for name in MEMBERS:
            os.makedirs(os.path.join(tree, os.path.dirname(name)), exist_ok=True)
            with open(os.path.join(tree, name), "wb") as out:
                out.write(name.encode())
        subprocess.run(["tar", "--format=gnu", "-cjf", os.path.abspath(path), "-C", tree,
                        "music", "ddfs"], check=True)


def ansitar(path):
    write_tar(path, format=tarfile.USTAR_FORMAT, encoding="cp1252", errors="replace", compresslevel=1)


def utf8zip(path):
    with zipfile.ZipFile(path, "w") as archive:
        for name in MEMBERS:
            archive.writestr(name, name.encode())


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
            archive.writestr(info, name.encode())


if __name__ == "__main__":
    makers = {"pax": pax, "gnutar": gnutar, "ansitar": ansitar, "utf8zip": utf8zip,
              "oemzip": oemzip}
    makers[sys.argv[1]](sys.argv[2])
