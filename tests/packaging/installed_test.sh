#!/usr/bin/env bash
# The packages that scripts/package made, used as someone who gets them would:
#   installed_test.sh deb PACKAGES CLOSE-WINDOW
#     both .debs unpacked into a scratch root; one end-to-end case of the program there
#     against the services there
#   installed_test.sh zip PACKAGES WIN32-TREE SERVICES WINDOW-PROBE.EXE WINEPREFIX
#     the zip unpacked into a fresh folder: it holds the licence of each library that
#     signmaker.exe links, and the program, started there under Wine, passes one
#     end-to-end case
# Exits 0 when everything held, 1 otherwise.
set -uo pipefail
mode=$1 packages=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/signmaker-installed-$mode.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

case $mode in
deb)
  close_window=$3
  for deb in "$packages"/signmaker_*.deb "$packages"/signmaker-services_*.deb; do
    [ -e "$deb" ] || fail "no $deb"
    dpkg-deb -x "$deb" "$scratch" || fail "cannot unpack $deb"
  done
  bash "$root/tests/e2e/e2e_test.sh" same_version "$scratch/usr/bin/signmaker" \
    "$scratch/usr/bin/signmaker-services" "$close_window" || fail "the unpacked program"
  ;;
zip)
  tree=$3 services=$4 probe=$5 prefix=$6
  zips=("$packages"/signmaker-*-win32.zip)
  [ -e "${zips[0]}" ] || fail "no zip in $packages"
  unzip -q "${zips[0]}" -d "$scratch" || fail "cannot unpack ${zips[0]}"
  program=$(find "$scratch" -name signmaker.exe)
  [ -n "$program" ] || fail "no signmaker.exe in the zip"
  folder=$(dirname "$program")
  # What signmaker.exe links, from its link command, and the licence each one needs;
  # the static C and C++ runtime's threads come from mingw-w64 in every case.
  link=$(ninja -C "$tree" -t commands signmaker.exe | tail -n 1)
  needed=(mingw-w64-runtime)
  grep -q 'libpng[0-9]*\.a' <<<"$link" && needed+=(libpng)
  grep -Eq 'libz\.a|-lz( |$)' <<<"$link" && needed+=(zlib)
  grep -q 'jpeg' <<<"$link" && needed+=(jpeg)
  for name in "${needed[@]}"; do
    found=$(find "$folder/licences" -name "*$name*.txt" -size +0 2>/dev/null | head -n 1)
    [ -n "$found" ] || fail "the zip has no licence text for $name: $(ls "$folder/licences" 2>&1)"
  done
  bash "$root/tests/e2e/e2e_win32_test.sh" same_version "$program" "$services" "$probe" "$prefix" 96 in-place ||
    fail "the unpacked program"
  ;;
*)
  fail "unknown mode $mode"
  ;;
esac
echo "passed: $mode"
