#!/usr/bin/env bash
# Usage: check_install.sh BUILD_DIR LIBDIR
# Installs into a scratch prefix, then builds and runs a C program against it in both ways.
set -euo pipefail

consumer=$(dirname "$0")/consumer
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
libdir=$scratch/prefix/$2

cmake --install "$1" --prefix "$scratch/prefix"

cmake -S "$consumer" -B "$scratch/build" -G Ninja -DCMAKE_PREFIX_PATH="$scratch/prefix"
cmake --build "$scratch/build"
"$scratch/build/consumer"

read -ra flags <<<"$(PKG_CONFIG_PATH=$libdir/pkgconfig pkg-config --cflags --libs xjpegformondrel)"
cc -std=c99 "$consumer/consumer.c" "${flags[@]}" -Wl,-rpath,"$libdir" -o "$scratch/consumer"
"$scratch/consumer"
