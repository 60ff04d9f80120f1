#!/usr/bin/env python3
"""Packs the files under a folder into a zip that holds nothing of the machine that made it.

    zip-files.py FOLDER ZIP

Built from the same files, the zip is the same bytes in any folder, by any user, under any
umask, locale or time zone: the names in sorted order; every time the one SOURCE_DATE_EPOCH
gives (each file's own where it is not set), written as UTC; the mode 0755 for a file its
owner may run and 0644 for any other; and no owner at all (zip tools' extra fields carry the
maker's user and group ids).
"""

import os
import sys
import time
import zipfile

EARLIEST_ZIP_TIME = (1980, 1, 1, 0, 0, 0)


def zip_time(seconds):
    stamp = time.gmtime(seconds)[:6]
    return max(stamp, EARLIEST_ZIP_TIME)


def files_under(folder):
    found = []
    for parent, dirs, names in os.walk(folder):
        dirs.sort()
        for name in names:
            path = os.path.join(parent, name)
            found.append((os.path.relpath(path, folder).replace(os.sep, "/"), path))
    return sorted(found)


def entry(name, path, epoch):
    status = os.stat(path)
    info = zipfile.ZipInfo(name, zip_time(status.st_mtime if epoch is None else epoch))
    info.create_system = 3  # Unix, so that unzip gives the mode below
    mode = 0o755 if status.st_mode & 0o100 else 0o644
    info.external_attr = (0o100000 | mode) << 16
    info.compress_type = zipfile.ZIP_DEFLATED
    return info


def main(folder, archive):
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    epoch = int(epoch) if epoch else None
    entries = files_under(folder)
    if not entries:
        sys.exit(f"zip-files: no files under {folder}")
    with zipfile.ZipFile(archive, "w") as zip_file:
        for name, path in entries:
            with open(path, "rb") as data:
                zip_file.writestr(entry(name, path, epoch), data.read(), compresslevel=9)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
