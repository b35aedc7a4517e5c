#!/usr/bin/env bash
# scripts/lib/apt_sources.sh on small apt source files: the source packages'
# entry that scripts/setup writes comes from the release's own binary entry, in either
# format, whatever else the machine lists.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/lib/apt_sources.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/signmaker-apt-sources.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
expect() {
  if [ "$2" != "$3" ]; then
    printf 'FAIL: %s\n--- expected\n%s\n--- got\n%s\n' "$1" "$2" "$3"
    failures=$((failures + 1))
  fi
}

# A deb822 file as Debian installs it, beside a third party's and a one-line file.
mkdir "$work/deb822"
cat >"$work/deb822/debian.sources" <<'SOURCES'
Types: deb
# http://snapshot.debian.org/archive/debian/20250520T000000Z
URIs: http://mirror.example.net/debian
Suites: bookworm bookworm-updates
Components: main contrib
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://mirror.example.net/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
cat >"$work/deb822/vendor.sources" <<'SOURCES'
types: deb
uris: https://vendor.example.com/apt
suites: bookworm
components: main
signed-by: /usr/share/keyrings/vendor.gpg
enabled: no
SOURCES
echo 'deb https://packages.example.org/apt stable main' >"$work/deb822/other.list"
expect "deb822" "Types: deb-src
URIs: http://mirror.example.net/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" \
  "$(apt_source_stanza_for bookworm "$work/deb822/other.list" "$work/deb822/vendor.sources" "$work/deb822/debian.sources")"

# One-line entries with options, comments and a disabled line; no keyring named.
cat >"$work/sources.list" <<'SOURCES'
# deb http://deb.debian.org/debian bookworm main
deb [ arch=amd64,i386 trusted=no ] http://local.mirror/debian/ bookworm main non-free-firmware # ours
deb [signed-by=/etc/apt/keyrings/local.gpg] http://local.mirror/debian/ bookworm-updates main
deb http://local.mirror/debian-security bookworm-security main
SOURCES
expect "one-line" "Types: deb-src
URIs: http://local.mirror/debian/
Suites: bookworm
Components: main" "$(apt_source_stanza_for bookworm "$work/sources.list")"
expect "one-line keyring" "http://local.mirror/debian/	bookworm-updates	main	/etc/apt/keyrings/local.gpg" \
  "$(apt_source_records deb "$work/sources.list" | sed -n 2p)"

# Only other releases, other components or disabled entries: nothing to take.
printf 'deb http://m/debian bullseye main\ndeb http://m/debian bookworm contrib\n' >"$work/none.list"
if stanza=$(apt_source_stanza_for bookworm "$work/none.list" "$work/deb822/vendor.sources" "$work/missing.list"); then
  expect "nothing to take" "" "$stanza"
fi

# A source entry that is there already, in either format.
printf 'deb-src http://m/debian bookworm main\n' >"$work/src.list"
printf 'Types: deb deb-src\nURIs: http://m/debian\nSuites: bookworm\nComponents: main\n' >"$work/src.sources"
for file in "$work/src.list" "$work/src.sources"; do
  apt_has_entry deb-src bookworm "$file" || expect "deb-src in $file" "found" "not found"
done
apt_has_entry deb-src bookworm "$work/deb822/debian.sources" "$work/sources.list" &&
  expect "no deb-src" "not found" "found"

((failures == 0)) && echo "passed"
exit $((failures > 0))
