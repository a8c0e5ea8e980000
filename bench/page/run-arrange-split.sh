#!/bin/sh
# Runs the split arrangement benchmark in Node.
set -e
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../run-bundled.sh"
run_bundled "$here/arrange-split-bench.ts"
