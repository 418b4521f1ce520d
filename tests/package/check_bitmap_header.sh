#!/usr/bin/env bash
# Usage: check_bitmap_header.sh NINJA BUILD_DIR HEADER
# Fails unless every object built so far that includes an android/bitmap.h took HEADER, the
# platform's, and at least one does: a copy of our own must not stand in for it.
set -euo pipefail
cd "$2"
"$1" -t deps | awk -v header="$3" '
  /^[^ ]/ { object = $1; sub(/:$/, "", object) }
  $1 ~ /(^|\/)android\/bitmap\.h$/ {
    seen++
    if ($1 != header) { print object " took " $1; wrong++ }
  }
  END {
    if (!seen) print "no object includes android/bitmap.h"
    exit !seen || wrong
  }'
