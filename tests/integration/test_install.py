"""Installed like any other game: an install into a scratch prefix started
from an unrelated folder, its window tied to its menu entry, the Debian
package's contents and lint, and (as root) installing and removing the
package for real."""
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest
import xml.etree.ElementTree as ElementTree

from desktop.game import EXTENTS_LINE, Game
from desktop.paths import PACKAGE_BUILD, SOURCE_DIR

from case import GameTestCase
from install import desktop_entry, install

APP_ID = "org.example.skyhop"  # the menu entry's and the metadata's name
# The package script's own build folder (PACKAGE_BUILD): the test command
# has filled it already, so making the package here is quick.
DEB = None
# The installed icons' sizes that the window carries on X11.
WINDOW_ICON_SIZES = [48, 128]


def rgba_of(png):
    """A PNG's pixels as RGBA bytes, top row first."""
    return subprocess.run(["convert", png, "-depth", "8", "rgba:-"], check=True, capture_output=True).stdout


def build_deb():
    """The package, made once for this module by the package script, or the
    one SKYHOP_DEB names (another release's package, say)."""
    global DEB
    if DEB is None and os.environ.get("SKYHOP_DEB"):
        DEB = os.environ["SKYHOP_DEB"]
    if DEB is None:
        env = dict(os.environ, SKYHOP_SKIP_SETUP="1", SKYHOP_PACKAGE_BUILD_DIR=PACKAGE_BUILD)
        subprocess.run(["bash", os.path.join(SOURCE_DIR, "scripts", "package.sh")], env=env, check=True,
                       stdout=subprocess.DEVNULL)
        DEB = next(os.path.join(PACKAGE_BUILD, f) for f in os.listdir(PACKAGE_BUILD) if f.endswith(".deb"))
    return DEB


def languages():
    with open(os.path.join(SOURCE_DIR, "po", "LINGUAS")) as f:
        return f.read().split()


def translations(language):
    """A language's .po as {English: its words}, read back by gettext's own msgunfmt."""
    mo = subprocess.run(["msgfmt", "-o", "-", os.path.join(SOURCE_DIR, "po", f"{language}.po")],
                        capture_output=True, check=True).stdout
    po = subprocess.run(["msgunfmt", "--no-wrap", "-"], input=mo, capture_output=True, check=True).stdout.decode()
    unquote = lambda text: text[1:-1].replace('\\"', '"').replace("\\\\", "\\")
    pairs = re.findall(r'^msgid (".*")\nmsgstr (".*")$', po, re.M)
    return {unquote(english): unquote(words) for english, words in pairs if english != '""'}


def expected_package_files():
    assets = set()
    for root, _, files in os.walk(os.path.join(SOURCE_DIR, "assets")):
        for f in files:
            rel = os.path.relpath(os.path.join(root, f), SOURCE_DIR)
            assets.add("/usr/share/skyhop/" + rel)
    return assets | {
        "/usr/games/skyhop",                                # launcher
        "/usr/lib/skyhop/skyhop",                           # program
        f"/usr/share/applications/{APP_ID}.desktop",        # menu entry
        f"/usr/share/metainfo/{APP_ID}.metainfo.xml",       # what software centres show
        "/usr/share/icons/hicolor/48x48/apps/skyhop.png",   # icon
        "/usr/share/icons/hicolor/128x128/apps/skyhop.png",
        "/usr/share/icons/hicolor/256x256/apps/skyhop.png",
        "/usr/share/man/man6/skyhop.6.gz",                  # docs
        "/usr/share/doc/skyhop/README.md",
        "/usr/share/doc/skyhop/copyright",
        "/usr/share/doc/skyhop/changelog.Debian.gz",
    }


class Installed(GameTestCase):
    def play_and_close(self, launcher, cwd, wm_class=None, icons=None):
        """Plays the installed game; with wm_class, its window must give
        that class, as a dock matches it to the menu entry; with icons (a
        hicolor folder), it must carry the installed icons of the sizes it
        has, pixel for pixel, as docks and panels read them from the window."""
        game = Game(self.display, cwd, command=[launcher])
        self.games.append(game)
        self.assertIsNotNone(game.wait_window(), game.describe())
        self.assertTrue(game.wait_frames(3))
        if wm_class is not None:
            self.assertEqual(game.wm_class()[1], wm_class, "the window's class is not the menu entry's")
        if icons is not None:
            carried = game.window_icons()
            self.assertEqual(sorted(carried), WINDOW_ICON_SIZES, "the window's icons")
            for size in WINDOW_ICON_SIZES:
                installed = os.path.join(icons, f"{size}x{size}", "apps", "skyhop.png")
                self.assertEqual(carried[size], rgba_of(installed), f"the {size} px icon is not the installed one")
        time.sleep(1.0)
        self.assertEqual(game.close_and_wait(), 0)
        self.assertTrue(game.stdout().startswith(EXTENTS_LINE))

    def test_install_into_a_prefix_runs_from_any_folder(self):
        prefix = os.path.join(self.workdir, "prefix")
        install(prefix)
        elsewhere = os.path.join(self.workdir, "elsewhere")
        os.mkdir(elsewhere)  # no assets here: the launcher finds its own
        name, entry = desktop_entry(prefix)
        self.assertEqual(name, APP_ID)
        self.play_and_close(os.path.join(prefix, "bin", "skyhop"), elsewhere, wm_class=entry["StartupWMClass"],
                            icons=os.path.join(prefix, "share", "icons", "hicolor"))

        # The program's exit status comes through the launcher unchanged.
        os.remove(os.path.join(prefix, "share", "skyhop", "assets", "textures", "tower.png"))
        game = Game(self.display, elsewhere, command=[os.path.join(prefix, "bin", "skyhop")])
        self.games.append(game)
        self.assertEqual(game.wait(), 1)
        self.assertEqual(game.stdout(), EXTENTS_LINE + b"texture load fail\n")

    def test_package_holds_exactly_the_game_and_its_files(self):
        listing = subprocess.run(["dpkg-deb", "-c", build_deb()], check=True, capture_output=True,
                                 text=True).stdout
        files = {line.split()[-1].lstrip(".") for line in listing.splitlines() if not line.startswith("d")}
        self.assertEqual(files, expected_package_files())
        info = subprocess.run(["dpkg-deb", "-f", build_deb(), "Depends"], capture_output=True, text=True).stdout
        for library in ("libglfw3", "libc6"):
            self.assertIn(library, info)

    def test_package_program_is_built_as_debian_builds_programs(self):
        # Debian's build flags and dh_strip's strip: what hardening-check and
        # lintian --pedantic look for. Two lines hardening-check can only
        # answer from the program's code: stack clash protection shows only
        # in functions with frames large enough to need probing (the game
        # has none: "unknown"), and control flow protection is marked only
        # where every object linked carries the mark, and Debian 12's own C
        # start-up files do not; there the program's own code must still
        # carry its branch targets (endbr64).
        if not shutil.which("hardening-check") or not shutil.which("lintian"):
            self.skipTest("skipped: hardening-check (Debian: devscripts) or lintian is not installed")
        unpacked = os.path.join(self.workdir, "unpacked")
        subprocess.run(["dpkg-deb", "-x", build_deb(), unpacked], check=True)
        program = os.path.join(unpacked, "usr", "lib", "skyhop", "skyhop")
        report = subprocess.run(["hardening-check", program], capture_output=True, text=True).stdout
        lines = dict(line.strip().split(": ", 1) for line in report.splitlines()[1:] if ": " in line)
        for name in ("Position Independent Executable", "Stack protected", "Fortify Source functions",
                     "Read-only relocations", "Immediate binding"):
            self.assertTrue(lines.get(name, "").startswith("yes"), f"{name}: {lines.get(name)}\n{report}")
        self.assertIn(lines.get("Stack clash protection"),
                      ("yes", "unknown, no -fstack-clash-protection instructions found"), report)
        start_files_marked = "IBT, SHSTK" in subprocess.run(
            ["readelf", "-n", "/usr/lib/x86_64-linux-gnu/Scrt1.o"], capture_output=True, text=True).stdout
        if start_files_marked:
            self.assertEqual(lines.get("Control flow integrity"), "yes", report)
        else:
            code = subprocess.run(["objdump", "-d", program], capture_output=True, text=True).stdout
            self.assertGreater(code.count("endbr64"), 1000, "the program was built without -fcf-protection")
        lint = subprocess.run(["lintian", "--pedantic", "-I", "-E", "--tag-display-limit", "0", build_deb()],
                              capture_output=True, text=True)
        tags = {line.split()[2] for line in lint.stdout.splitlines() if line[:2] in ("E:", "W:", "I:", "P:", "X:")}
        # The program in /usr/lib/skyhop, beside nothing else of its own: the layout's choice.
        self.assertEqual(tags, {"executable-in-usr-lib"}, lint.stdout)

    def test_package_menu_entry_and_metadata_pass_their_linters(self):
        if not all(shutil.which(tool) for tool in ("lintian", "desktop-file-validate", "appstreamcli")):
            self.skipTest("skipped: lintian, desktop-file-validate or appstreamcli is not installed")
        lint = subprocess.run(["lintian", "--tag-display-limit", "0", build_deb()], capture_output=True, text=True)
        findings = [l for l in lint.stdout.splitlines() if l.startswith(("E:", "W:"))]
        self.assertEqual(findings, [])
        prefix = os.path.join(self.workdir, "prefix")
        install(prefix)
        entry = os.path.join(prefix, "share", "applications", f"{APP_ID}.desktop")
        valid = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
        self.assertEqual((valid.returncode, valid.stdout), (0, ""))
        # Nothing above an information: no warning, no error.
        metainfo = os.path.join(prefix, "share", "metainfo", f"{APP_ID}.metainfo.xml")
        checked = subprocess.run(["appstreamcli", "validate", "--no-net", metainfo], capture_output=True, text=True)
        self.assertEqual(checked.returncode, 0, checked.stdout)
        self.assertEqual([l for l in checked.stdout.splitlines() if l.startswith(("W:", "E:"))], [], checked.stdout)

    def test_package_menu_entry_and_metadata_speak_each_language_of_po(self):
        unpacked = os.path.join(self.workdir, "unpacked")
        subprocess.run(["dpkg-deb", "-x", build_deb(), unpacked], check=True)
        _, entry = desktop_entry(os.path.join(unpacked, "usr"), APP_ID)
        metainfo = ElementTree.parse(os.path.join(unpacked, "usr", "share", "metainfo",
                                                  f"{APP_ID}.metainfo.xml")).getroot()
        # Debian 12's msgfmt writes xml:lang as gettext names a language
        # (pt_BR), Debian 13's as BCP 47 does (pt-BR); AppStream reads both.
        lang_of = lambda element: (element.get("{http://www.w3.org/XML/1998/namespace}lang") or "").replace("-", "_")
        for language in languages():
            with self.subTest(language):
                said = translations(language)
                for key in ("Name", "GenericName", "Comment", "Keywords"):
                    self.assertEqual(entry.get(f"{key}[{language}]"), said[entry[key]], key)
                # The template's line breaks and indents, not the no-break spaces of French.
                text = lambda element: re.sub(r"[ \t\n]+", " ", element.text or "").strip()
                found = {f"{element.tag}: {text(element)}" for element in metainfo.iter() if lang_of(element) == language}
                english = [element for element in metainfo.iter() if not lang_of(element)
                           and element.tag in ("name", "summary", "p", "keyword") and text(element) in said]
                # The name, the summary, both paragraphs of the description, three keywords.
                self.assertEqual(sorted(element.tag for element in english),
                                 ["keyword"] * 3 + ["name", "p", "p", "summary"])
                for element in english:
                    self.assertIn(f"{element.tag}: {said[text(element)]}", found)

    @unittest.skipUnless(hasattr(os, "geteuid") and os.geteuid() == 0, "skipped: installing a package needs root")
    def test_package_installs_runs_and_removes_cleanly(self):
        deb = build_deb()
        subprocess.run(["dpkg", "-i", deb], check=True, stdout=subprocess.DEVNULL)
        try:
            for path in expected_package_files():
                self.assertTrue(os.path.exists(path), path)
            elsewhere = os.path.join(self.workdir, "elsewhere")
            os.mkdir(elsewhere)
            _, entry = desktop_entry("/usr", APP_ID)
            self.play_and_close("/usr/games/skyhop", elsewhere, wm_class=entry["StartupWMClass"])
        finally:
            subprocess.run(["dpkg", "-r", "skyhop"], check=True, stdout=subprocess.DEVNULL)
        left = [p for p in expected_package_files() | {"/usr/share/skyhop", "/usr/lib/skyhop", "/usr/share/doc/skyhop"}
                if os.path.exists(p)]
        self.assertEqual(left, [])
        status = subprocess.run(["dpkg-query", "-W", "-f", "${Status}", "skyhop"], capture_output=True, text=True)
        self.assertNotIn("installed", status.stdout.replace("not-installed", ""))


class Translations(unittest.TestCase):
    """The menu entry's and the metainfo's words in every language of po/,
    as scripts/update-translations.sh keeps them: the .pot holds exactly
    what the English templates have now, and each language has all of it
    translated (a text left behind would show in English in that language's
    menus)."""

    def msgids(self, pot):
        return set(re.findall(r'^msgid "(.+)"$', pot, re.M)) | {
            "".join(re.findall(r'"(.*)"', block)) for block in re.findall(r'^msgid ""\n((?:".*"\n)+)', pot, re.M)}

    def test_the_template_is_current_and_every_language_finished(self):
        if not shutil.which("xgettext"):
            self.skipTest("skipped: gettext is not installed")
        # The template as the script makes it from the English now.
        made_at = os.path.join(self.enterContext(tempfile.TemporaryDirectory()), "skyhop.pot")
        subprocess.run(["bash", os.path.join(SOURCE_DIR, "scripts", "update-translations.sh"), "--pot", made_at],
                       check=True)
        with open(made_at) as f:
            made = f.read()
        with open(os.path.join(SOURCE_DIR, "po", "skyhop.pot")) as f:
            kept = f.read()
        self.assertEqual(self.msgids(kept), self.msgids(made), "po/skyhop.pot is behind: scripts/update-translations.sh")
        count = len(self.msgids(kept))
        for language in languages():
            with self.subTest(language):
                stats = subprocess.run(["msgfmt", "--check", "--statistics", "-o", os.devnull,
                                        os.path.join(SOURCE_DIR, "po", f"{language}.po")],
                                       capture_output=True, text=True, check=True).stderr
                self.assertEqual(stats.strip(), f"{count} translated messages.")


if __name__ == "__main__":
    unittest.main()
