#!/usr/bin/env bash
# bench/web_bench.sh — the web build's figures beside the desktop's, in one run (figures only,
# never a failure): the site's size as served and gzip-compressed, then the browser's figures
# (bench/web_bench.mjs), then the desktop's software frames of the same two scenes.
# Needs ./run web --no-serve (the site) and the desktop build; the browser driver comes as for
# the browser tests.
set -euo pipefail
cd "$(dirname "$0")/.."
site=build-web/site
[ -f "$site/index.html" ] || { echo "no site: run ./run web --no-serve first" >&2; exit 2; }
tests/web/prepare.sh build/Resources build-web >/dev/null
cache=${GRILLVANE_WEB_CACHE:-$HOME/.cache/grillvane-web}
version=$(sed -n 's/.*"puppeteer-core": *"\([^"]*\)".*/\1/p' tests/web/package.json)

echo "site size (as served, gzip -9):"
total=0 gz=0
for f in "$site"/*; do
  raw=$(stat -c %s "$f"); comp=$(gzip -9 -c "$f" | wc -c)
  total=$((total + raw)); gz=$((gz + comp))
  printf '  %-16s %9d bytes  %9d gzip\n' "$(basename "$f")" "$raw" "$comp"
done
printf '  %-16s %9d bytes  %9d gzip\n' total "$total" "$gz"

GRILLVANE_PUPPETEER=$cache/puppeteer-core-$version node bench/web_bench.mjs "$site"

echo "desktop, software renderer:"
build/bin/grillvane_bench --benchmark_filter='SceneFrames/(CareerKitchen|Calendar)/software' 2>/dev/null | grep SceneFrames
