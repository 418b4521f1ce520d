#!/usr/bin/env bash
# Usage: check_arguments.sh BENCHMARK
# The benchmark answers --help, and refuses what it does not take or what picks no row, before it
# measures anything.
set -uo pipefail
benchmark=$1 failures=0

# Usage: check STATUS TEXT ARGUMENT...
check() {
  local said status=0
  said=$("$benchmark" "${@:3}" 2>&1) || status=$?
  if [[ $status != "$1" || $said != *"$2"* ]]; then
    echo "FAILED: ${*:3} gave status $status and: ${said:0:300}"
    failures=$((failures + 1))
  fi
}

check 0 "usage:" --help
check 2 'no row is named "no such row"' --only decode --case "no such row"
check 2 "no row's name holds \"no such text\"" --only "no such text"
check 2 "usage:" --variant no-such-kind
check 2 "usage:" --frames 3
((failures == 0))
