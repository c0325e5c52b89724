#!/usr/bin/python3
"""Extracts one view of an ISO image with pycdlib: iso, joliet or udf.

usage: pycdlib_extract.py IMAGE VIEW DEST
"""
import os
import sys

import pycdlib


def main():
    image, view, dest = sys.argv[1:4]
    iso = pycdlib.PyCdlib()
    iso.open(image)
    facade = {"iso": iso.get_iso9660_facade, "joliet": iso.get_joliet_facade, "udf": iso.get_udf_facade}[view]()
    for parent, dirs, files in facade.walk("/"):
        local = os.path.join(dest, parent.lstrip("/"))
        os.makedirs(local, exist_ok=True)
        for d in dirs:
            os.makedirs(os.path.join(local, d), exist_ok=True)
        for f in files:
            source = (parent.rstrip("/") + "/" + f)
            name = f[:-2] if view != "udf" and f.endswith(";1") else f
            with open(os.path.join(local, name), "wb") as out:
                facade.get_file_from_iso_fp(out, source)
    iso.close()


if __name__ == "__main__":
    main()
