"""The build installed as a packager installs it, and what it installed."""
import os
import subprocess

from desktop.paths import BUILD


def install(prefix):
    """The build installed into a scratch prefix, as a packager installs it."""
    subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)


def desktop_entry(prefix, name=None):
    """A menu entry installed under prefix, the only one or the one named:
    (its file's name without .desktop, its [Desktop Entry] keys)."""
    folder = os.path.join(prefix, "share", "applications")
    names = [n for n in os.listdir(folder) if n.endswith(".desktop")] if name is None else [name + ".desktop"]
    assert len(names) == 1, f"menu entries installed: {names}"
    keys, group = {}, None
    with open(os.path.join(folder, names[0])) as f:
        for line in f:
            line = line.strip()
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]" and "=" in line and not line.startswith("#"):
                key, value = line.split("=", 1)
                keys[key] = value
    return names[0][: -len(".desktop")], keys
