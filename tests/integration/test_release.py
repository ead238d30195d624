"""One version everywhere: the version CMake gave the build (CMakeLists.txt's
project line, written to the build's version.txt) is the changelog's newest
entry, the manual page's, the software-centre metadata's newest release, the
Debian package's, in both zips' names, and in the web build's manifest and
page (the Windows program's version resource is read in test_windows.py).
The web zip's HOSTING.txt states the page's own policy as a header.

What a build has not made yet is skipped, saying so; what it made under
another version fails."""
import glob
import json
import os
import re
import subprocess
import unittest
import xml.etree.ElementTree as ElementTree
import zipfile
from email.utils import parsedate_to_datetime

from desktop.paths import PACKAGE_BUILD, SOURCE_DIR, WEB_BUILD, WINDOWS_BUILD, project_version

PACKAGING = os.path.join(SOURCE_DIR, "packaging")
APP_ID = "org.example.skyhop"
POLICY = re.compile(rb'<meta http-equiv="Content-Security-Policy" content="([^"]*)">')
FRAME_ANCESTORS = "frame-ancestors 'self'"  # what only a header can say


def built(folder, pattern):
    """The files a build folder holds by a glob pattern, or None without the folder."""
    path = os.path.join(SOURCE_DIR, folder)
    return sorted(os.path.basename(p) for p in glob.glob(os.path.join(path, pattern))) if os.path.isdir(path) else None


class OneVersion(unittest.TestCase):
    def setUp(self):
        self.version = project_version()

    def changelog_entry(self):
        """The changelog's newest entry: its version and its date."""
        with open(os.path.join(PACKAGING, "changelog")) as f:
            text = f.read()
        version = re.match(r"skyhop \(([^)]+)\) ", text).group(1)
        date = re.search(r"^ -- .+ <.+>  (.+)$", text, re.M).group(1)
        return version, parsedate_to_datetime(date).date().isoformat()

    def test_the_sources_carry_the_projects_version(self):
        changelog_version, changelog_date = self.changelog_entry()
        self.assertEqual(changelog_version, self.version, "the changelog's newest entry")
        with open(os.path.join(PACKAGING, "skyhop.6")) as f:
            title = f.readline()
        self.assertRegex(title, rf'^\.TH SKYHOP 6 "[0-9-]+" "skyhop {re.escape(self.version)}" "Games"$',
                         "the manual page")
        metainfo = ElementTree.parse(os.path.join(PACKAGING, f"{APP_ID}.metainfo.xml.in")).getroot()
        newest = metainfo.find("releases/release")
        self.assertEqual((newest.get("version"), newest.get("date")), (self.version, changelog_date),
                         "the metadata's newest release, and the changelog's date")

    def test_the_debian_package_carries_it(self):
        debs = built(PACKAGE_BUILD, "skyhop_*_amd64.deb")
        if debs is None:
            self.skipTest("skipped: no package built (scripts/package.sh)")
        self.assertEqual(debs, [f"skyhop_{self.version}-1_amd64.deb"])
        deb = os.path.join(PACKAGE_BUILD, debs[0])
        field = subprocess.run(["dpkg-deb", "-f", deb, "Version"], capture_output=True, text=True, check=True)
        self.assertEqual(field.stdout.strip(), f"{self.version}-1")

    def test_the_windows_zip_carries_it(self):
        zips = built(WINDOWS_BUILD, "skyhop-*windows-x86_64.zip")
        if not zips:
            self.skipTest("skipped: no Windows zip made (scripts/build-windows.sh, then scripts/package.sh)")
        self.assertEqual(zips, [f"skyhop-{self.version}-windows-x86_64.zip"])

    def test_the_web_zip_its_manifest_and_page_carry_it(self):
        zips = built(WEB_BUILD, "skyhop-*web.zip")
        if zips is None:
            self.skipTest("skipped: no web build (scripts/build-web.sh)")
        self.assertEqual(zips, [f"skyhop-{self.version}-web.zip"])
        with zipfile.ZipFile(os.path.join(WEB_BUILD, zips[0])) as site:
            manifest = json.loads(site.read("manifest.webmanifest"))
            page = site.read("index.html")
            hosting = site.read("HOSTING.txt").decode()
        self.assertEqual(manifest["version"], self.version)
        self.assertIn(f'<p id="version">skyhop {self.version}</p>'.encode(), page)
        policy = POLICY.search(page).group(1).decode()
        self.assertIn(f"Content-Security-Policy: {policy}; {FRAME_ANCESTORS}\n", hosting)


if __name__ == "__main__":
    unittest.main()
