#!/usr/bin/env python3
"""Checks the include graph of the source tree against its layering rules.

  * A subsystem folder includes only standard C and C++ library headers from the system: POSIX,
    SQLite, Qt and every other outside library are reached through platform/.
  * Product code (platform/, the subsystems, tools/) never includes sim/.
  * A subsystem includes only folders of its own layer or below (LAYERS); the library's public
    header monitor_api/vqrmon.h is an interface any host may include.
  * No two top folders include each other.

Prints one line per fault (file:line: what) and exits 1 when there is any.
usage: check_layers.py [ROOT]   (default: the tree this script lives in)
"""
import re
import sys
from pathlib import Path

# Subsystem folders, bottom layer first; a folder may include folders of its own rank or lower.
LAYERS = {
    "platform": 0,
    "resources": 0,
    "foundation": 1,
    "link": 2,
    "status": 3,
    "progress": 3,
    "tray_registration": 3,
    "tray": 3,
    "session": 4,
    "ink_order": 4,
    "alerts": 5,
    "status_window": 6,
    "preferences": 6,
    "monitor_api": 7,
}
# Folders outside the layers: stand-ins, programs for people, and the code that tests and measures.
OUTSIDE = {"sim", "tools", "tests", "bench", "fuzz"}
PRODUCT = (set(LAYERS) - {"resources"}) | {"tools"}
PUBLIC_HEADERS = {"monitor_api/vqrmon.h"}

STANDARD_HEADERS = set("""
algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex concepts
condition_variable coroutine deque exception execution expected filesystem format forward_list fstream
functional future initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale
map memory memory_resource mutex new numbers numeric optional ostream queue random ranges ratio regex
scoped_allocator semaphore set shared_mutex source_location span sstream stack stdexcept stop_token
streambuf string string_view syncstream system_error thread tuple type_traits typeindex typeinfo
unordered_map unordered_set utility valarray variant vector version
cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal cstdarg cstddef
cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype
assert.h ctype.h errno.h float.h inttypes.h limits.h locale.h math.h setjmp.h signal.h stdarg.h
stddef.h stdint.h stdio.h stdlib.h string.h time.h uchar.h wchar.h wctype.h
""".split())

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_SUFFIXES = {".c", ".cpp", ".h", ".hpp"}


def sources(root):
    for folder in sorted(set(LAYERS) | OUTSIDE):
        base = root / folder
        if base.is_dir():
            for path in sorted(base.rglob("*")):
                if path.suffix in SOURCE_SUFFIXES and path.is_file():
                    yield folder, path


def check(root):
    faults = []
    edges = {}  # (from, to) -> first place seen
    tops = {p.name for p in root.iterdir() if p.is_dir()}
    for folder, path in sources(root):
        rel = path.relative_to(root).as_posix()
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            kind, name = match.groups()
            where = f"{rel}:{number}"
            if kind == "<":
                if folder in LAYERS and folder != "platform" and name not in STANDARD_HEADERS:
                    faults.append(f"{where}: {folder}/ includes <{name}>; outside libraries are reached through platform/")
                continue
            target = name.split("/", 1)[0]
            if "/" not in name or target not in tops or target == folder:
                continue
            if target == "sim" and folder in PRODUCT:
                faults.append(f"{where}: product code includes \"{name}\" from sim/")
            if folder in LAYERS and name not in PUBLIC_HEADERS:
                if target not in LAYERS:
                    faults.append(f"{where}: {folder}/ includes \"{name}\" from {target}/, which is no subsystem layer")
                elif LAYERS[target] > LAYERS[folder]:
                    faults.append(f"{where}: {folder}/ includes \"{name}\" from the higher layer {target}/")
            if name not in PUBLIC_HEADERS:
                edges.setdefault((folder, target), where)
    for folder in sorted(tops - set(LAYERS) - OUTSIDE):
        if (root / folder / "CMakeLists.txt").is_file():
            faults.append(f"{folder}/: a folder of sources without a layer; add it to LAYERS in {Path(__file__).name}")
    for (a, b), where in sorted(edges.items()):
        if a < b and (b, a) in edges:
            faults.append(f"{where}: {a}/ and {b}/ include each other (also {edges[(b, a)]})")
    return faults


def main(argv):
    root = Path(argv[1]) if len(argv) > 1 else Path(__file__).resolve().parent.parent
    faults = check(root)
    for fault in faults:
        print(fault)
    print(f"check_layers: {len(faults)} fault(s) in {root}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
