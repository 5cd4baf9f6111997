#!/usr/bin/env bash
# clap-info runs the CLAP's preset discovery: the six factory presets and the
# library's 25 sounds in their five categories inside the plug-in, with load
# keys, and the user's preset folder, where it lists the preset placed there and
# none of the files the chooser refuses.
#
#   clap-info-lists-the-presets.sh CLAP CLAP-INFO [ARGUMENT...]
set -euo pipefail
clap="$1"
shift

folder="$(mktemp -d)"
json="$(mktemp)"
trap 'rm -rf "$folder" "$json"' EXIT

cat > "$folder/My Sub.rumopreset" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PelnRumoPreset version="1"><Param id="decay" value="1.5"/></PelnRumoPreset>
XML
echo "garbage" > "$folder/Garbage.rumopreset"
: > "$folder/Empty.rumopreset"
printf '<PelnRumoPreset version="2"><Param id="decay" value="1.5"/></PelnRumoPreset>' > "$folder/Future.rumopreset"
printf '<PelnRumoPreset version="1"><Param id="decay" value="nan"/></PelnRumoPreset>' > "$folder/Not A Number.rumopreset"
printf '<PelnRumoPreset version="1"><Param id="decay" value="1.5"/></PelnRumoPreset>' > "$folder/Other Suffix.xml"

PELN_RUMO_PRESET_DIR="$folder" "$@" --preset-discovery "$clap" > "$json"

python3 - "$json" "$folder" <<'PY'
import json, sys

discovery = json.load(open(sys.argv[1]))["preset-discovery"]
folder = sys.argv[2]
problems = []

def expect(what, actual, expected):
    if actual != expected:
        problems.append(f"{what}: {actual!r}, expected {expected!r}")

expect("implemented", discovery.get("implements-preset-discovery"), True)
providers = discovery.get("providers", [])
expect("providers", [p["id"] for p in providers], ["audio.peln.rumo.presets"])
locations = {l["name"]: l for l in providers[0].get("locations", [])} if providers else {}
expect("locations", sorted(locations), ["PELN RUMO", "User presets"])

built_in = locations.get("PELN RUMO", {})
expect("built-in kind", built_in.get("kind"), 1)
presets = built_in.get("presets", [])
names = [p["name"] for p in presets]
expect("built-in presets", len(presets), 31)
expect("names unique", len(set(names)), len(names))
expect("factory presets", names[:6],
       ["Classic 808", "Long Boom", "Hard Knock", "Smooth Slide", "Distorted", "Soft Sub"])
expect("factory keys", [p["load_key"] for p in presets[:6]], [f"program/{i}" for i in range(6)])
library = presets[6:]
expect("library keys", [p["load_key"] for p in library], [f"library/{p['name']}" for p in library])
expect("one category each", sorted({len(p.get("features", [])) for p in library}), [1])
expect("categories", len({p["features"][0] for p in library if p.get("features")}), 5)
expect("factory content", {p["flags"] for p in presets}, {1})
expect("plug-in ids", {json.dumps(p["plugin_ids"]) for p in presets},
       {json.dumps([{"abi": "clap", "id": "audio.peln.rumo"}])})

user = locations.get("User presets", {})
expect("user kind", user.get("kind"), 0)
expect("user folder", user.get("location"), folder)
expect("user presets", [(p["name"], p["flags"], p["load_key"]) for p in user.get("presets", [])],
       [("My Sub", 2, "")])

for problem in problems:
    print("clap-info:", problem)
sys.exit(1 if problems else 0)
PY
echo "clap-info lists the presets of $clap as it should"
