#!/usr/bin/env bash
# platform/web/deps.sh — builds the libraries of the web build (SDL2 and its image, mixer and
# ttf satellites, FreeType, SQLite) for WebAssembly from Debian's source packages, once.
#
# Everything lands in a cache outside the checkout, keyed by the source versions, the compiler
# and the flags below, so every later build (and every fresh clone on this machine) reuses it:
#   ${GRILLVANE_WEB_CACHE:-~/.cache/grillvane-web}/deps-KEY/prefix   headers and static libraries
#   ${GRILLVANE_WEB_CACHE:-~/.cache/grillvane-web}/emcache           emscripten's own system libraries
# Prints the prefix on stdout; progress goes to stderr. Two builds at once wait for each other.
set -euo pipefail

cache=${GRILLVANE_WEB_CACHE:-$HOME/.cache/grillvane-web}
jobs=${GRILLVANE_WEB_JOBS:-4}
export EM_CACHE=$cache/emcache EM_FROZEN_CACHE=
# emscripten's JavaScript tools need Debian's node modules (acorn), which a node from elsewhere
# does not look for.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
mkdir -p "$cache" "$EM_CACHE"

say() { printf 'web deps: %s\n' "$*" >&2; }
fail() { say "$*"; exit 1; }

command -v emcc >/dev/null || fail "emcc is missing (apt-get install emscripten)"
command -v tclsh >/dev/null || fail "tclsh is missing (SQLite's amalgamation needs it)"

# The source packages of Debian 12. Their lists live in the cache, apart from the machine's own.
sources=(libsdl2 libsdl2-image libsdl2-mixer libsdl2-ttf freetype sqlite3)
CFLAGS_WEB="-O2"
apt_dir=$cache/apt
mkdir -p "$apt_dir/lists/partial"
signed_by=$(sed -n 's/^Signed-By: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1)
[ -n "$signed_by" ] || signed_by=/usr/share/keyrings/debian-archive-keyring.gpg
uris=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1)
[ -n "$uris" ] || uris=http://deb.debian.org/debian
cat >"$apt_dir/src.sources" <<SRC
Types: deb-src
URIs: $uris
Suites: bookworm
Components: main
Signed-By: $signed_by
SRC
O=(-o "APT::Sandbox::User=$(id -un)" -o "Dir::Etc::SourceList=$apt_dir/src.sources" -o Dir::Etc::SourceParts=/nonexistent
   -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "Dir::Cache::archives=$apt_dir/cache/archives")
mkdir -p "$apt_dir/cache/archives/partial"

exec 8>"$cache/deps.lock"
flock 8

version_of() { apt-cache "${O[@]}" showsrc "$1" 2>/dev/null | sed -n 's/^Version: *//p' | head -1; }
if [ -z "$(version_of libsdl2)" ]; then
  say "reading Debian's source lists"
  apt-get "${O[@]}" update -qq >&2 || fail "cannot read Debian's source package lists"
fi
versions=""
for s in "${sources[@]}"; do
  v=$(version_of "$s"); [ -n "$v" ] || fail "no source package $s in Debian's lists"
  versions+="$s=$v "
done
emcc_version=$(emcc --version | head -1)
key=$(printf '%s\n' "$versions" "$emcc_version" "$CFLAGS_WEB" "$(sed -n '/^# --- build ---/,$p' "$0")" | sha256sum | cut -c1-16)
root=$cache/deps-$key
if [ -f "$root/done" ]; then echo "$root/prefix"; exit 0; fi

say "building for the web (once; kept in $root): $versions"
rm -rf "$root.tmp"
mkdir -p "$root.tmp/src" "$root.tmp/prefix"
# --- build ---
work=$root.tmp/src
prefix=$root.tmp/prefix
(cd "$work" && apt-get "${O[@]}" source --download-only -qq "${sources[@]}" >&2) || fail "cannot download the sources"

unpack() {  # unpack NAME: the source package with Debian's patches (its fixes) applied, into $work/NAME
  local name=$1
  (cd "$work" && dpkg-source --no-check -x "$(ls "$name"_*.dsc | head -1)" "$name" >/dev/null 2>&1) \
    || fail "cannot unpack the source of $name"
}
cm() {  # cm NAME [cmake options]: configure, build and install one CMake project into the prefix
  local name=$1; shift
  emcmake cmake -S "$work/$name" -B "$work/$name/build-web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="$CFLAGS_WEB" -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$name.log" 2>&1 \
    || { tail -30 "$work/$name.log" >&2; fail "configuring $name failed"; }
  cmake --build "$work/$name/build-web" -j"$jobs" >>"$work/$name.log" 2>&1 \
    && cmake --install "$work/$name/build-web" >>"$work/$name.log" 2>&1 \
    || { tail -30 "$work/$name.log" >&2; fail "building $name failed"; }
  say "$name built"
}

for s in libsdl2 libsdl2-image libsdl2-mixer libsdl2-ttf freetype sqlite3; do unpack "$s"; done

cm libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
cm freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
  -DFT_DISABLE_BROTLI=ON
cm libsdl2-image -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_SAMPLES=OFF \
  -DSDL2IMAGE_TESTS=OFF
cm libsdl2-mixer -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON \
  -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF
cm libsdl2-ttf -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
  -DSDL2TTF_SAMPLES=OFF -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" \
  -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2"

# SQLite: the amalgamation from its own source tree, compiled with the flags the engine needs
# (no threads in a page, no extension loading).
(cd "$work/sqlite3" && ./configure >"$work/sqlite3.log" 2>&1 && make sqlite3.c >>"$work/sqlite3.log" 2>&1) \
  || { tail -30 "$work/sqlite3.log" >&2; fail "making SQLite's amalgamation failed"; }
emcc $CFLAGS_WEB -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c "$work/sqlite3/sqlite3.c" \
  -o "$work/sqlite3/sqlite3.o" || fail "compiling SQLite failed"
emar rcs "$prefix/lib/libsqlite3.a" "$work/sqlite3/sqlite3.o"
cp "$work/sqlite3/sqlite3.h" "$work/sqlite3/sqlite3ext.h" "$prefix/include/"
say "sqlite3 built"
printf '%s\n' "$versions" >"$prefix/VERSIONS"

rm -rf "$root"
mv "$root.tmp" "$root"
rm -rf "$root/src"
touch "$root/done"
echo "$root/prefix"
