#!/bin/sh
# Runs the arrangement benchmark in Node.
set -e
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../run-bundled.sh"
run_bundled "$here/arrange-bench.ts"
