#!/usr/bin/env bash
# Installs what is missing, builds Quendo, creates a demo installation in
# ./demo (once) and starts the program on it.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh --with-gui
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENDO_TESTS=OFF
cmake --build build -j"$(nproc)" --target quendo quendo-admin quendo-fibu
build/src/admin/quendo-admin demo "$PWD/demo"
exec build/src/shell/quendo --dir "$PWD/demo" "$@"
