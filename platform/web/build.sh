#!/usr/bin/env bash
# platform/web/build.sh RESOURCES OUT — the web site of the game in OUT/site: the page, the script,
# the module and the packed content (RESOURCES, the desktop build's built content). The libraries
# come from deps.sh (built once, cached); the game is compiled in OUT/cmake.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -eq 2 ] || { echo "usage: platform/web/build.sh RESOURCES OUT" >&2; exit 2; }
resources=$(cd "$1" && pwd)
# The web app's icons, which the content's build makes beside RESOURCES.
icons=$(cd "${GRILLVANE_WEB_ICONS:-$resources/../web-icons}" 2>/dev/null && pwd) \
  || { echo "web build: no web app icons beside $resources (the content's build makes them)" >&2; exit 1; }
mkdir -p "$2"
out=$(cd "$2" && pwd)
cache=${GRILLVANE_WEB_CACHE:-$HOME/.cache/grillvane-web}
export EM_CACHE=$cache/emcache EM_FROZEN_CACHE=
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

prefix=$("$here/deps.sh") || { echo "web build: the libraries could not be built" >&2; exit 1; }
if [ ! -f "$out/cmake/build.ninja" ] || ! grep -q "GRILLVANE_WEB_DEPS:PATH=$prefix\$" "$out/cmake/CMakeCache.txt" \
   || ! grep -q "GRILLVANE_WEB_ICONS_DIR:PATH=$icons\$" "$out/cmake/CMakeCache.txt"; then
  emcmake cmake -S "$here" -B "$out/cmake" -G Ninja -DGRILLVANE_WEB_DEPS="$prefix" \
    -DGRILLVANE_RESOURCES_DIR="$resources" -DGRILLVANE_WEB_SITE="$out/site" -DGRILLVANE_WEB_ICONS_DIR="$icons" >"$out/configure.log" 2>&1 \
    || { cat "$out/configure.log" >&2; echo "web build: configuring failed" >&2; exit 1; }
fi
cmake --build "$out/cmake" -j"${GRILLVANE_WEB_JOBS:-4}" >"$out/build.log" 2>&1 \
  || { grep -E "error|Error" "$out/build.log" | head -40 >&2; echo "web build: compiling failed (see $out/build.log)" >&2; exit 1; }
if grep -q "warning:" "$out/build.log"; then grep -m10 "warning:" "$out/build.log" >&2; fi
echo "$out/site"
