#!/usr/bin/env bash
# Regenerates the pictures in docs/images/ from the built code, with no display.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_packages "${build_packages[@]}" fontconfig-config fonts-dejavu-core python3
configure release
cmake --build "$build_dir" --parallel "$jobs" --target RumoSnapshot RumoPlots

"$build_dir/tools/rumo-snapshot" "$repo_root/docs/images/editor.png" --note 36
"$build_dir/tools/rumo-plots" "$repo_root/docs/images/presets.png"
"$build_dir/tools/rumo-plots" --drive-types "$repo_root/docs/images/drive-types.png"
"$build_dir/tools/rumo-snapshot" "$repo_root/docs/images/character.png" --character-panel
"$build_dir/tools/rumo-plots" --glides "$repo_root/docs/images/glides.png"

# The library's picture, and its table put in place in the manual between its markers.
table="$(mktemp)"
"$build_dir/tools/rumo-plots" --library "$repo_root/docs/images/library.png" > "$table"
python3 - "$repo_root/docs/manual.md" "$table" << 'EOF'
import sys
manual, table = sys.argv[1], open(sys.argv[2]).read()
text = open(manual).read()
start_mark, end_mark = "<!-- library table: rumo-plots --library -->\n", "<!-- end of library table -->"
start = text.index(start_mark) + len(start_mark)
end = text.index(end_mark)
open(manual, "w").write(text[:start] + table + text[end:])
EOF
rm -f "$table"
