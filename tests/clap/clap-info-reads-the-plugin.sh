#!/usr/bin/env bash
# clap-info, the CLAP community's command-line loader, reads the built CLAP: one
# plug-in with the descriptor as set, the seven parameters and nothing the
# framework adds, no audio input and one stereo output, one note port taking CLAP
# note events and MIDI.
#
#   clap-info-reads-the-plugin.sh CLAP VERSION CLAP-INFO [ARGUMENT...]
#
# The command that runs clap-info comes last, whole: under Wine it is
# `wine clap-info.exe`, and the CLAP is named as Windows sees it (Z:/...).
set -euo pipefail
clap="$1" version="$2"
shift 2

json="$(mktemp)"
trap 'rm -f "$json"' EXIT
"$@" "$clap" > "$json"

python3 - "$json" "$version" <<'PY'
import json, sys

info = json.load(open(sys.argv[1]))
version = sys.argv[2]
problems = []

def expect(what, actual, expected):
    if actual != expected:
        problems.append(f"{what}: {actual!r}, expected {expected!r}")

expect("plug-ins", info.get("plugin_count"), 1)
plugin = info["plugins"][0]
expect("descriptor", plugin["descriptor"], {
    "id": "audio.peln.rumo", "name": "PELN RUMO", "vendor": "PELN Audio", "version": version,
    "description": "Melodic 808 kick/bass", "features": ["instrument", "synthesizer", "stereo"]})

extensions = plugin["extensions"]
params = extensions["clap.params"]
expect("parameters", [p["name"] for p in params["param-info"]],
       ["Sweep", "Punch", "Decay", "Tone", "Glide", "Drive", "Volume"])
expect("automatable", all("auto" in p["flags"] for p in params["param-info"]), True)

audio = extensions["clap.audio-ports"]
expect("audio inputs", audio["input-port-count"], 0)
expect("audio outputs", [(p["channel-count"], p["port-type"]) for p in audio["output-ports"]], [(2, "stereo")])

notes = extensions["clap.note-ports"]
expect("note inputs", notes["input-port-count"], 1)
expect("note outputs", notes["output-port-count"], 0)
expect("note dialects", sorted(notes["input-ports"][0]["dialects"]),
       ["CLAP_NOTE_DIALECT_CLAP", "CLAP_NOTE_DIALECT_MIDI"])
expect("state", extensions["clap.state"]["implemented"], True)

errors = [k for k in info if "error" in k.lower()] + [k for k in plugin if "error" in k.lower()]
expect("errors", errors, [])

for problem in problems:
    print("clap-info:", problem)
sys.exit(1 if problems else 0)
PY
echo "clap-info reads $clap as it should"
