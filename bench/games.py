"""The games the benchmark shows: pages of ours in bench/games/ on two real
frameworks from the npm registry, fetched at pinned versions into a cache
folder (never kept in the tree), and what the server answers for them.

Each game page counts the frames it is given (requestAnimationFrame) and
reports the count twice a second on /frames (bench/games/frames.js)."""

import base64
import hashlib
import json
import os
import subprocess
import tarfile
from collections import namedtuple

HERE = os.path.dirname(os.path.abspath(__file__))
PAGES_FOLDER = os.path.join(HERE, "games")
CACHE = os.path.join(HERE, "..", "build", "bench-games")

# A framework: its npm package, the version pinned, the integrity of that
# version's tarball as the registry gives it, and the files the pages load
# (served as /games/lib/<name>, read from the package's folder `files`).
Framework = namedtuple("Framework", "package version integrity files")

FRAMEWORKS = (
    Framework("phaser", "4.2.1",
              "sha512-WUNwCPJpdjvZiuT6SgCfYVW8Qw/3j0jJ4ws7P2QkhFLF"
              "u74sbGuyHJcbFueGkY/AYO4Pi47bNQXn1OCJeLX//w==",
              {"phaser.min.js": "dist/phaser.min.js"}),
    # three.module.js imports ./three.core.js: both are served side by side.
    Framework("three", "0.187.0",
              "sha512-Qiu7R+Cmh8CstZsY1uJOSWnVlfo7ZtNLV7mF8Jltk3LB"
              "3AtDu9cRZlcnRKkAk8Y4z6KKw35z7Y7Urd7jWY8etA==",
              {"three.module.js": "build/three.module.js", "three.core.js": "build/three.core.js"}),
)

# A game: the key of its figures, its name in the report's rows, what it is
# (the notes under the table), its page.
Game = namedtuple("Game", "key title description page")

GAMES = (
    Game("game 2d", "2D game (Phaser)",
         "Phaser %s, 500 sprites bouncing with arcade physics" % FRAMEWORKS[0].version,
         "sprites.html"),
    Game("game 3d", "3D game (three.js)",
         "three.js %s, 40 meshes lit by a sun casting shadows and two lamps"
         % FRAMEWORKS[1].version,
         "lit_scene.html"),
)

CONTENT_TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
                 ".webm": "video/webm"}


def _folder(framework):
    return os.path.join(CACHE, "%s-%s" % (framework.package, framework.version))


def _integrity(path):
    digest = hashlib.sha512()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return "sha512-" + base64.b64encode(digest.digest()).decode("ascii")


def fetch(progress):
    """Puts each framework's files into the cache folder, through `npm pack`
    where they are not there yet; raises RuntimeError when it cannot."""
    for framework in FRAMEWORKS:
        folder = _folder(framework)
        if all(os.path.isfile(os.path.join(folder, name)) for name in framework.files):
            continue
        pinned = "%s@%s" % (framework.package, framework.version)
        progress("fetching %s from the npm registry into %s" % (pinned, os.path.abspath(CACHE)))
        os.makedirs(CACHE, exist_ok=True)
        try:
            packed = subprocess.run(
                ["npm", "pack", pinned, "--json", "--pack-destination", CACHE,
                 "--cache", os.path.join(CACHE, "npm-cache")],
                capture_output=True, text=True, timeout=300, check=True)
        except FileNotFoundError:
            raise RuntimeError("npm is missing: scripts/bench installs it")
        except subprocess.CalledProcessError as error:
            raise RuntimeError("npm pack %s failed: %s" % (pinned, error.stderr.strip()[-500:]))
        tarball = os.path.join(CACHE, json.loads(packed.stdout)[0]["filename"])
        if _integrity(tarball) != framework.integrity:
            os.remove(tarball)
            raise RuntimeError("%s is not the pinned tarball (integrity differs)" % pinned)
        os.makedirs(folder, exist_ok=True)
        with tarfile.open(tarball) as archive:
            for name, inside in framework.files.items():
                source = archive.extractfile("package/" + inside)
                with open(os.path.join(folder, name), "wb") as target:
                    target.write(source.read())
        os.remove(tarball)


def files():
    """{address path: file} of everything the game pages load."""
    served = {}
    for name in os.listdir(PAGES_FOLDER):
        served["/games/" + name] = os.path.join(PAGES_FOLDER, name)
    for framework in FRAMEWORKS:
        for name in framework.files:
            served["/games/lib/" + name] = os.path.join(_folder(framework), name)
    return served


def content_type(path):
    return CONTENT_TYPES.get(os.path.splitext(path)[1], "application/octet-stream")
