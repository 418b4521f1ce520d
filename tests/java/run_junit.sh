#!/usr/bin/env bash
# Usage: run_junit.sh JAVA LIBRARY_PATH CLASS_PATH NAMES CLASS...
# Fails if a test fails, if the JVM's checks of JNI warn, or if a native that the file NAMES lists
# was never called.
set -euo pipefail
export LC_ALL=C

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Android names files in UTF-8, whatever the locale here.
LC_ALL=C.UTF-8 LD_PRELOAD=${JVM_PRELOAD-} "$1" -Xcheck:jni -Xlog:jni+resolve=debug:file="$work/linked" \
  -XX:+UseSerialGC -XX:TieredStopAtLevel=1 -Djava.io.tmpdir="$work" -Djava.library.path="$2" \
  -cp "$3" org.junit.runner.JUnitCore "${@:5}" 2>&1 | tee "$work/output"
if grep -qE 'WARNING( in native method|: JNI)' "$work/output"; then exit 1; fi

# The JVM links a native at its first call.
uncalled=$(comm -23 <(sed -n 's/^Java_//p' "$4" | sort) \
  <(sed -n 's/.*Dynamic-linking native method \([^ ]*\).*/\1/p' "$work/linked" | tr . _ | sort))
[[ -z $uncalled ]] || printf 'Never called:\n%s\n' "$uncalled"
[[ -z $uncalled ]]
