#!/usr/bin/env bash
# Usage: check_umbrella.sh INCLUDE_DIR
set -euo pipefail
cd "$1"

status=0
for header in xjpeg/*.h; do
  if [[ $header != xjpeg/xjpeg.h ]] && ! grep -qF "#include \"$header\"" xjpeg/xjpeg.h; then
    echo "xjpeg/xjpeg.h does not include $header"
    status=1
  fi
done
exit $status
