#!/usr/bin/env bash
# The format check on a small repository of its own: formatted files pass; a tracked file that
# clang-format would change fails the check and is named, alone; an untracked one is not looked at.
# Usage: check-format-test.sh PATH-TO-check-format PATH-TO-.clang-format
set -uo pipefail
check="${1:?usage: $0 PATH-TO-check-format PATH-TO-.clang-format}"
style="${2:?usage: $0 PATH-TO-check-format PATH-TO-.clang-format}"
tree="$(mktemp -d "${TMPDIR:-/tmp}/check-format-XXXXXX")"
trap 'rm -rf "$tree"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

cp "$style" "$tree/.clang-format"
mkdir -p "$tree/engine/core"
printf 'int one() {\n    return 1;\n}\n' >"$tree/engine/core/One.cpp"
printf '#pragma once\nint two();\n' >"$tree/engine/core/Two.h"
git -C "$tree" init -q
git -C "$tree" add .
out="$("$check" "$tree" 2>&1)" || fail "a formatted tree passes ($out)"

# Badly formatted but untracked: not the check's business.
printf 'int  three ( ) {return 3;}\n' >"$tree/engine/core/Three.cpp"
out="$("$check" "$tree" 2>&1)" || fail "an untracked file is not checked ($out)"

printf 'int  two ( ) ;\n' >>"$tree/engine/core/Two.h"
git -C "$tree" add engine/core/Two.h
out="$("$check" "$tree" 2>&1)" && fail "a tracked file that differs fails the check"
grep -qx '  engine/core/Two.h' <<<"$out" || fail "the file that differs is named ($out)"
grep -q 'One.cpp\|Three.cpp' <<<"$out" && fail "only the file that differs is named ($out)"
echo "check-format: all cases passed"
