#!/usr/bin/env bash
# bench/web_bench.sh — the web build's figures beside the desktop's, in one run (figures only,
# never a failure): the site's size as stored and as the server sends it compressed, then the browser's figures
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

echo "site size (each file, and its brotli and gzip twins as the server sends them):"
total=0 gz=0 br=0
for f in "$site"/*; do
  case "$f" in *.br|*.gz) continue ;; esac
  raw=$(stat -c %s "$f")
  g=$raw b=$raw
  [ -f "$f.gz" ] && g=$(stat -c %s "$f.gz")
  [ -f "$f.br" ] && b=$(stat -c %s "$f.br")
  total=$((total + raw)); gz=$((gz + g)); br=$((br + b))
  printf '  %-34s %9d bytes  %9d br  %9d gzip\n' "$(basename "$f")" "$raw" "$b" "$g"
done
printf '  %-34s %9d bytes  %9d br  %9d gzip\n' total "$total" "$br" "$gz"

GRILLVANE_PUPPETEER=$cache/puppeteer-core-$version node bench/web_bench.mjs "$site"

echo "desktop, software renderer:"
build/bin/grillvane_bench --benchmark_filter='SceneFrames/(CareerKitchen|Calendar)/software' 2>/dev/null | grep SceneFrames
