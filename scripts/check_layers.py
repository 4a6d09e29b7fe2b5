#!/usr/bin/env python3
"""Fails when a source file includes a header of a folder above its own.

The folders stack as resources <- platform <- engine <- discovery <- plan <- app: a file may include
headers of its own folder and of the folders below it, never of one above. engine/ is split into
rooms, one idea each, that stack the same way inside it (ENGINE_ROOMS, bottom first); every engine
file lives in a room. <windows.h> belongs to app/ and to the Win32 implementation in platform/
(files named win_*), nowhere else among them.

    scripts/check_layers.py [ROOT]      exit 0 when the shape holds, 1 with one line per breach
"""
import pathlib
import re
import sys

# The rooms of engine/, bottom first: the .reg format; what a pass shares (choices, window port,
# handled lists, known products); reading the registry; folder identity and the tool's own folders;
# every user's profile and hives; the outcome lines; the places a removal takes from; backup and
# restore; the removal primitives.
ENGINE_ROOMS = ["regfile", "pass", "registry", "folders", "users", "lines", "places", "backup",
                "removal"]
LAYERS = (["resources", "platform"] + [f"engine/{room}" for room in ENGINE_ROOMS]
          + ["discovery", "plan", "app"])
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def layer_of(relative):
    """The layer of a path relative to the root ("engine/backup/backup.h" -> "engine/backup")."""
    parts = relative.split("/")
    if parts[0] == "engine" and len(parts) > 2:
        return "engine/" + parts[1]
    return parts[0]


def included_layer(target, own_layer):
    """The layer a quoted include names, or None for a standard or system header."""
    if target.split("/", 1)[0] in ("resources", "platform", "engine", "discovery", "plan", "app"):
        return layer_of(target)
    if "/" not in target:
        # A bare name is found beside the including file (resource.h from the .rc file).
        return own_layer
    return None


def breaches(root):
    found = []
    for top in ("resources", "platform", "engine", "discovery", "plan", "app"):
        for path in sorted((root / top).rglob("*")):
            if path.suffix not in (".h", ".cpp", ".rc") or not path.is_file():
                continue
            relative = path.relative_to(root).as_posix()
            layer = layer_of(relative)
            where = relative
            if layer not in LAYERS:
                found.append(f"{where}: not in a room of engine/ ({', '.join(ENGINE_ROOMS)})")
                continue
            own = LAYERS.index(layer)
            lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
            for number, line in enumerate(lines, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                quote, target = match.groups()
                where = f"{relative}:{number}"
                if quote == "<":
                    if target.lower() == "windows.h" and not (
                            layer in ("app", "resources") or path.name.startswith("win_")):
                        found.append(f"{where}: <windows.h> outside app/ and the Win32 platform")
                    continue
                other = included_layer(target, layer)
                if other is None:
                    continue
                if other not in LAYERS:
                    found.append(f"{where}: includes {target}, which is in no room of engine/")
                elif LAYERS.index(other) > own:
                    found.append(f"{where}: {layer}/ includes {target}, a header of {other}/ above it")
    return found


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    found = breaches(root.resolve())
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} includes point up: " + " <- ".join(LAYERS))
        return 1
    print("layers hold: " + " <- ".join(LAYERS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
