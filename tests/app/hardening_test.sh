#!/usr/bin/env bash
# What the build gives a program file against the exploitation of a fault in it.
#   hardening_test.sh elf FILE...  a position-independent executable, relocations
#                                  read-only after loading (full RELRO, bind now), the
#                                  stack protector and fortified library calls
#   hardening_test.sh pe FILE...   the stack protector and fortified library calls in a
#                                  Windows image (its symbols, before stripping); its
#                                  header marks are read by program_file_test under Wine
# Exits 0 when every file has them all.
set -uo pipefail
kind=$1
shift
status=0
fail() {
  echo "FAIL: $1: $2" >&2
  status=1
}
for file in "$@"; do
  case $kind in
  elf)
    readelf -h "$file" | grep -q 'Type:[[:space:]]*DYN' || fail "$file" "not position-independent"
    readelf -lW "$file" | grep -q 'GNU_RELRO' || fail "$file" "no read-only relocations"
    readelf -dW "$file" | grep -Eq 'BIND_NOW|FLAGS_1.*NOW' || fail "$file" "relocations not bound at load"
    symbols=$(readelf --dyn-syms -W "$file")
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "$file" "no stack protector"
    grep -Eq '__[a-z0-9_]+_chk' <<<"$symbols" || fail "$file" "no fortified library call"
    ;;
  pe)
    symbols=$(i686-w64-mingw32-nm "$file")
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "$file" "no stack protector"
    grep -Eq '__[a-z0-9_]+_chk' <<<"$symbols" || fail "$file" "no fortified library call"
    ;;
  *)
    echo "unknown kind $kind" >&2
    exit 2
    ;;
  esac
done
exit $status
