"""Zips a folder the same way every time: entries sorted by name, every
date SOURCE_DATE_EPOCH (the last commit's time in a release; 1980-01-01,
zip's first day, without it), files 0644 and folders 0755, no owner, the
best deflate. Two builds of the same files give the same bytes.

    python3 cmake/steps/zipdir.py OUT.zip DIR [PREFIX]

Every file under DIR goes in as PREFIX/its path (no prefix: its path).
Fails with "zipdir: <what>" and status 1."""
import os
import sys
import time
import zipfile

ZIP_EPOCH = 315532800  # 1980-01-01, the earliest date a zip can hold
FILE_MODE = 0o100644
FOLDER_MODE = 0o040755


def die(what):
    sys.stderr.write(f"zipdir: {what}\n")
    sys.exit(1)


def entry(name, when, mode):
    info = zipfile.ZipInfo(name, date_time=time.gmtime(when)[:6])
    info.external_attr = mode << 16
    info.create_system = 3  # Unix, so that the modes count
    return info


def main(args):
    if len(args) not in (2, 3):
        die("usage: zipdir.py OUT.zip DIR [PREFIX]")
    out, folder = args[0], args[1]
    prefix = args[2].strip("/") + "/" if len(args) == 3 else ""
    if not os.path.isdir(folder):
        die(f"{folder}: not a folder")
    when = max(ZIP_EPOCH, int(os.environ.get("SOURCE_DATE_EPOCH", ZIP_EPOCH)))
    names = []
    for root, dirs, files in os.walk(folder):
        rel = os.path.relpath(root, folder)
        base = "" if rel == "." else rel.replace(os.sep, "/") + "/"
        names += [(base + d + "/", None) for d in dirs]
        names += [(base + f, os.path.join(root, f)) for f in files]
    partial = out + ".tmp"
    with zipfile.ZipFile(partial, "w") as archive:
        if prefix:
            archive.writestr(entry(prefix, when, FOLDER_MODE), b"")
        for name, path in sorted(names):
            if path is None:
                archive.writestr(entry(prefix + name, when, FOLDER_MODE), b"")
            else:
                with open(path, "rb") as f:
                    archive.writestr(entry(prefix + name, when, FILE_MODE), f.read(),
                                     compress_type=zipfile.ZIP_DEFLATED, compresslevel=9)
    os.replace(partial, out)


if __name__ == "__main__":
    main(sys.argv[1:])
