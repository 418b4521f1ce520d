#!/usr/bin/env bash
# Usage: check_run_paths.sh READELF FOLDER
# Fails if a program or library built in FOLDER has a run path with an empty entry or a relative
# one. The loader takes either from the current folder, wherever the program happens to start.
set -euo pipefail
export LC_ALL=C

readelf=$1 folder=$2 checked=0 faults=0
while IFS= read -r -d '' file; do
  [[ $(head -c 4 "$file" | od -An -tx1 | tr -d ' \n') == 7f454c46 ]] || continue
  checked=$((checked + 1))
  while IFS= read -r paths; do
    # Every entry must be absolute or start from the file's own folder.
    if [[ :$paths: == *::* || :$paths: =~ :[^/$][^:]*: || :$paths: =~ :\$[^O][^:]*: ]]; then
      echo "$file: run path [$paths] names the current folder"
      faults=$((faults + 1))
    fi
  done < <("$readelf" -d "$file" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*: \[\(.*\)\]$/\2/p')
done < <(find "$folder" -path "$folder/CMakeFiles" -prune -o -type f \
  \( -name '*.so' -o -name '*.so.*' -o -perm -u+x \) -print0)

echo "$checked programs and libraries, $faults run paths that name the current folder"
((checked > 0 && faults == 0))
