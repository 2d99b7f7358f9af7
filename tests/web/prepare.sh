#!/usr/bin/env bash
# tests/web/prepare.sh RESOURCES SITE_ROOT — what the browser tests need: the web site (built as
# ./run web builds it, into SITE_ROOT/site), the browser (Debian's chromium) and its driver
# (puppeteer-core from npm, kept in the cache; it never downloads a browser). Fails loudly when
# any of them cannot be had.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${GRILLVANE_WEB_CACHE:-$HOME/.cache/grillvane-web}
fail() { echo "web tests: $*" >&2; exit 1; }

command -v chromium >/dev/null || fail "chromium is not installed (./run installs it: apt-get install chromium)"
command -v node >/dev/null || fail "node is not installed"
command -v npm >/dev/null || fail "npm is not installed"
"$here/../../platform/web/build.sh" "$1" "$2" >/dev/null || fail "the web site could not be built"

version=$(sed -n 's/.*"puppeteer-core": *"\([^"]*\)".*/\1/p' "$here/package.json")
dir=$cache/puppeteer-core-$version
mkdir -p "$dir"
exec 8>"$dir.lock"
flock 8
if [ ! -f "$dir/node_modules/puppeteer-core/package.json" ]; then
  cp "$here/package.json" "$dir/package.json"
  (cd "$dir" && PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-audit --no-fund --loglevel=error >&2) \
    || fail "puppeteer-core $version could not be installed from npm"
fi
