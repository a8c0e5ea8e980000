#!/bin/sh
# Runs the cell-shapes benchmark in Node.
set -e
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../run-bundled.sh"
run_bundled "$here/cell-shapes-bench.ts"
