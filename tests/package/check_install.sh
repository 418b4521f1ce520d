#!/usr/bin/env bash
# Usage: check_install.sh BUILD_DIR LIBDIR
# Installs into a scratch prefix, and uses that copy as a newcomer would: through CMake, and through
# pkg-config for the demo and for the code in the README and the guide.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
libdir=$scratch/prefix/$2

cmake --install "$1" --prefix "$scratch/prefix"
cd "$scratch"

cmake -S "$root/tests/package/consumer" -B build -G Ninja -DCMAKE_PREFIX_PATH="$scratch/prefix"
cmake --build build
build/consumer

read -ra flags <<<"$(PKG_CONFIG_PATH=$libdir/pkgconfig pkg-config --cflags --libs xjpegformondrel)"
compile() { cc -std=c99 -O1 -Wall -Wextra -Werror "$@" "${flags[@]}" -Wl,-rpath,"$libdir"; }

# Usage: code_in MARKDOWN_FILE LANGUAGE
code_in() { awk -v fence='```'"$2" '/^```/ { inside = $0 == fence; next } inside' "$root/$1"; }

compile "$root/examples/demo.c" -o demo
./demo .

code_in README.md c >shrink.c
compile shrink.c -o shrink
./shrink photo.jpg from_c.jpg

code_in README.md java >Shrink.java
javac -sourcepath "$root/host/java" -d . Shrink.java
java -Djava.library.path="$libdir" Shrink photo.jpg from_java.jpg

code_in docs/guide.md c >guide.c
compile -include guide.c "$root/tests/package/use_guide.c" -o guide
./guide from_c.jpg from_guide.jpg
