#!/usr/bin/env bash
# The Windows app under Wine, on the virtual display run-with-window-manager.sh
# gives it: it starts, shows its window, and what the window shows is the
# instrument's editor as the Linux build draws it (its rumo-snapshot). The
# screenshot is kept, the Linux picture beside it.
set -u
app="$1" snapshot="$2" screenshot="$3"
editor_picture="${screenshot%.png}-linux-editor.png"
"$snapshot" "$editor_picture" --scale 100 > /dev/null || { echo "rumo-snapshot drew no editor"; exit 1; }

wine "$app" > /dev/null 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null; wineserver -k 2>/dev/null' EXIT

if ! window="$("$(dirname "${BASH_SOURCE[0]}")/../window/find-window.sh" "^PELN RUMO$" 60)"; then
    echo "the Windows app showed no window"
    exit 1
fi

# Painted once its size settles; then the picture.
sleep 3
xwd -silent -id "$window" > "$screenshot.xwd" || { echo "no screenshot of the window"; exit 1; }

# Debian's Python, which has Pillow (python3-pil).
/usr/bin/python3 - "$screenshot.xwd" "$editor_picture" "$screenshot" <<'PY'
import struct, sys
from PIL import Image, ImageChops, ImageStat

def read_xwd(path):
    data = open(path, "rb").read()
    header = struct.unpack(">25I", data[:100])
    header_size, width, height = header[0], header[4], header[5]
    bits_per_pixel, bytes_per_line, colormap_entries = header[11], header[12], header[19]
    start = header_size + colormap_entries * 12
    if bits_per_pixel != 32:
        sys.exit(f"screenshot has {bits_per_pixel} bits per pixel")
    return Image.frombuffer("RGB", (width, height), data[start:start + bytes_per_line * height], "raw", "BGRX",
                            bytes_per_line, 1)

shot = read_xwd(sys.argv[1])
shot.save(sys.argv[3])
# rumo-snapshot draws at twice the size, for sharp pictures on the page.
editor = Image.open(sys.argv[2]).convert("RGB")
editor = editor.resize((editor.width // 2, editor.height // 2), Image.LANCZOS)
if shot.width < editor.width or shot.height < editor.height:
    sys.exit(f"the window is {shot.width}x{shot.height}, smaller than the editor's {editor.width}x{editor.height}")

# The editor sits at the bottom of the window, under the app's own bar and any
# notice: find where it matches best, on a coarse grid first.
def difference(x, y):
    crop = shot.crop((x, y, x + editor.width, y + editor.height))
    return sum(ImageStat.Stat(ImageChops.difference(crop, editor)).mean) / 3

def best_of(points):
    return min(points, key=lambda p: difference(*p))

free_x, free_y = shot.width - editor.width, shot.height - editor.height
coarse = best_of([(x, y) for y in range(0, free_y + 1, 4) for x in range(0, free_x + 1, 4)])
best = best_of([(x, y) for y in range(max(0, coarse[1] - 3), min(free_y, coarse[1] + 3) + 1)
                for x in range(max(0, coarse[0] - 3), min(free_x, coarse[0] + 3) + 1)])
score = difference(*best)
print(f"the Windows app's window: {shot.width}x{shot.height}, the editor at {best}, "
      f"mean difference from the Linux editor's picture {score:.1f} of 255")
sys.exit(0 if score < 12 else 1)
PY
