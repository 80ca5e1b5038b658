#!/usr/bin/env bash
# Runs one command with the browser build's toolchain set up (see toolchain.sh).
set -euo pipefail
. "$(dirname "$0")/toolchain.sh"
exec "$@"
