"""The tree's sources as the script checks read them: which files are program sources (tests, test kits, fuzz
targets and benchmarks left out) and which library a source belongs to. check-senders.py and check-servers.py
both walk the tree through it, so the two checks read the same files and name libraries alike."""
import os

# Folders that hold no program source, at any depth.
SKIP_DIRS = {"tests", "test", "testkit", "fuzz", "bench", "benchmarks", "benchmark"}
SOURCE_EXT = (".cpp", ".cc", ".cxx", ".c", ".h", ".hpp", ".hh", ".inl")


def list_sources(root, tops):
    """The program sources below the given top folders of root, as sorted paths relative to root with '/'."""
    files = []
    for top in tops:
        base = os.path.join(root, top)
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames[:] = sorted(d for d in dirnames if d not in SKIP_DIRS and not d.startswith("."))
            for f in sorted(filenames):
                if f.endswith(SOURCE_EXT):
                    files.append(os.path.relpath(os.path.join(dirpath, f), root).replace(os.sep, "/"))
    return files


def library_of(path):
    """The library a source belongs to: its first two folders ("windows/LadderDesk"); a file directly in a top
    folder belongs to that folder."""
    parts = path.split("/")
    return "/".join(parts[:2]) if len(parts) > 2 else parts[0]
