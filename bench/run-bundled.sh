# Sourced by the page's benchmark scripts: `run_bundled bench/NAME/FILE.ts` bundles the TypeScript
# benchmark with the page's own tool chain and runs it in Node.
run_bundled() {
  ui="$(cd "$(dirname "$1")/../../ui" && pwd)"
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
  bundle="$out/$(basename "$1" .ts).mjs"
  "$ui/node_modules/.bin/rolldown" "$1" --platform node --format esm --file "$bundle" >/dev/null
  node "$bundle"
}
