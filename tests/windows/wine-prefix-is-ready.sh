#!/usr/bin/env bash
# Makes the Wine prefix the Windows tests share (WINEPREFIX), or brings it up to
# date, and waits until Wine has finished with it.
set -euo pipefail
wineboot -i > /dev/null 2>&1
wineserver -w
