#!/bin/sh
# Bundles the split arrangement benchmark with the page's own tool chain and runs it in Node.
set -e
here=$(cd "$(dirname "$0")" && pwd)
ui="$here/../../ui"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$ui/node_modules/.bin/rolldown" "$here/arrange-split-bench.ts" --platform node --format esm --file "$out/arrange-split-bench.mjs" >/dev/null
node "$out/arrange-split-bench.mjs"
