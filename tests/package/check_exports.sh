#!/usr/bin/env bash
# Usage: check_exports.sh NM LIBRARY LIST
# Fails if the library exports a name outside the list or lacks one of it.
set -euo pipefail
export LC_ALL=C

exported=$("$1" --dynamic --defined-only --format=just-symbols "$2" | sort)
unlisted=$(comm -23 <(echo "$exported") <(sort "$3"))
missing=$(comm -13 <(echo "$exported") <(sort "$3"))

[[ -z $unlisted ]] || printf 'Exported but not listed:\n%s\n' "$unlisted"
[[ -z $missing ]] || printf 'Listed but not exported:\n%s\n' "$missing"
[[ -z $unlisted$missing ]]
