#!/usr/bin/env bash
# Usage: check_dev.sh SOURCE_DIR
# ./dev as a newcomer meets it, run from a copy with stand-ins for the package and build tools:
# every command answers --help, and refuses what it does not take, before it installs or builds
# anything; a user without root is told every root step at once; and what an installation prints
# goes to a log, with one line a step on the screen.
set -euo pipefail -o noglob

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir "$work/tree" "$work/bin"
cp "$1/dev" "$work/tree/"
for entry in tests fuzz CMakePresets.json; do ln -s "$1/$entry" "$work/tree/$entry"; done
calls=$work/calls missing=$work/missing architectures=$work/architectures
touch "$calls" "$missing" "$architectures"
chmod 666 "$calls"

# Usage: stub NAME BODY. Each stand-in notes its call in $calls first.
stub() {
  printf '#!/usr/bin/env bash\necho "%s $*" >>%s\n%s\n' "$1" "$calls" "$2" >"$work/bin/$1"
  chmod 755 "$work/bin/$1"
}
for tool in cmake ctest ninja clang-format-14 clang-tidy-14 valgrind dpkg-deb; do
  stub "$tool" 'exit 1'
done
# dpkg-query -W -f FORMAT PACKAGE...: every package is installed but those listed in $missing.
stub dpkg-query "for package in \"\${@:4}\"; do
  grep -qx \"\$package\" $missing || echo \"\$package installed\"
done"
stub dpkg "[[ \$1 != --print-foreign-architectures ]] || cat $architectures"
stub apt-cache 'exit 100'
# Prints as much as a real installation, fails if $work/fail exists, and otherwise installs.
stub apt-get "seq 1 300 | sed 's/^/progress /'
[[ ! -e $work/fail ]] || exit 100
[[ \$1 != install ]] || : >$missing"

failures=0
# Usage: dev [ENV=VALUE...] ARGUMENT... Runs the copy; sets status, out and err.
dev() {
  local settings=()
  while [[ ${1-} == *=* ]]; do settings+=("$1") && shift; done
  status=0
  env -u XJPEG_CORPUS PATH="$work/bin:$PATH" "${settings[@]}" "${as_user[@]}" \
    "$work/tree/dev" "$@" >"$work/out" 2>"$work/err" </dev/null || status=$?
  out=$(<"$work/out") err=$(<"$work/err")
}
as_user=()

# Usage: expect CONDITION WHAT... Notes a failure of WHAT unless CONDITION, a [[ ]] test, holds.
expect() {
  if ! eval "[[ $1 ]]"; then
    echo "FAILED: ${*:2}: $1 (status $status)"
    printf '  out: %s\n  err: %s\n' "${out:0:300}" "${err:0:600}"
    failures=$((failures + 1))
  fi
}

for command in "" help build test memcheck demo bench fuzz fuzz-coverage format lint packages; do
  dev $command --help
  expect '$status == 0 && $out == *"Usage: ./dev"*' "./dev $command --help"
done

# Arguments that a command does not take, with a word of what it says.
while IFS='|' read -r arguments said; do
  # shellcheck disable=SC2086  # the arguments are plain words
  dev $arguments
  expect '$status != 0 && $err == *"$said"*' "./dev $arguments"
done <<'END'
no-such-command|no command no-such-command
build --verbose|no option --verbose
test relase|named relase
test asan support|named support
memcheck Uninitialised.* More.*|one FILTER
demo --photo|no option --photo
demo no-such-photo.jpg|cannot find the photo no-such-photo.jpg
demo a.jpg b.jpg|one photo
bench --frames 3|no option --frames
bench --case|a value after --case
bench no-such-photo.jpg|cannot find the photo
bench arm64 --only|a value after --only
fuzz no-such-target|no fuzz target no-such-target
fuzz decode,no-such-target 5|no fuzz target no-such-target
fuzz all soon|whole seconds
fuzz all 0 /no/such/folder|no folder /no/such/folder
fuzz-coverage all decode|one target
format --fix|only --check
lint src|not take src
packages all|not take all
END

dev XJPEG_CORPUS=/no/such/folder test
expect '$status != 0 && $err == *"/no/such/folder, which does not exist"*' "a corpus not there"
expect '! -s $calls' "the commands above build or install nothing"
sed 's/^/  called: /' "$calls"

# Without root and without sudo: every root step at once, and none of them taken.
if ((EUID == 0)); then as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups); fi
if command -v sudo >/dev/null; then
  echo "skipped the user without root: this machine has sudo"
else
  echo g++ >"$missing" && : >"$architectures"
  dev test armhf
  steps='"dpkg --add-architecture armhf"*"apt-get update"*"install"*"g++"'
  expect '$status != 0 && $err == *'"$steps"'*' "a new architecture and a package, without root"
  : >"$missing" && echo armhf >"$architectures"
  dev bench armhf
  expect '$status != 0 && $err == *"apt-get update"* && $err != *"dpkg --add"*' \
    "an architecture that apt has no lists for yet, without root"
  expect '! -s $work/tree/build/dev-install.log' "nothing installed without root"
  expect '$(grep -c "^apt-get\|^dpkg --add" $calls) == 0' "no root step taken without root"
fi
as_user=()

# As root: one line a step, and what the tools print in the log, which a failure names.
if ((EUID != 0)); then
  echo "skipped the installation: it needs root"
else
  log=$work/tree/build/dev-install.log
  echo valgrind >"$missing"
  dev memcheck
  expect '-z $out && $(wc -l <<<"$err") == 2 && $err == *"installing valgrind"*' "one line a step"
  expect '$(grep -c ^progress "$log") == 600' "the tools' output kept in the log"
  echo clang-tidy-14 >"$missing" && touch "$work/fail"
  dev lint
  expect '$status != 0 && $err == *"$log"* && $(wc -l <<<"$err") -lt 10' "a failure names the log"
fi

((failures == 0)) || { echo "check_dev: $failures failures" && exit 1; }
