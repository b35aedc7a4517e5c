#!/usr/bin/env bash
# The maintainer scripts of signmaker-services, run as dpkg runs them, into a scratch root
# ($DPKG_ROOT) where systemd runs and whose systemd helpers record what they are asked:
# an installation, an upgrade, a removal and a purge.
#   maintainer_scripts_test.sh SCRIPTS-FOLDER
# Exits 0 when everything held, 1 otherwise.
set -uo pipefail
scripts=$1
root=$(mktemp -d "${TMPDIR:-/tmp}/signmaker-maintainer.XXXXXX")
trap 'rm -rf "$root"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

mkdir -p "$root/usr/bin" "$root/run/systemd/system"
for helper in deb-systemd-helper deb-systemd-invoke systemctl; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\n' "$helper" "$root" >"$root/usr/bin/$helper"
  chmod +x "$root/usr/bin/$helper"
done

# run SCRIPT ARGUMENTS...: the script as dpkg runs it; what it asked of systemd in $calls.
run() {
  : >"$root/calls"
  DPKG_ROOT=$root PATH="$root/usr/bin:$PATH" sh "$scripts/$1" "${@:2}" || fail "$* ended with $?"
  calls=$(cat "$root/calls")
}
expect_call() { grep -qxF -- "$1" <<<"$calls" || fail "$2: no call '$1' in: $calls"; }

secret=$root/etc/signmaker-services/secret
run postinst configure
[ "$(stat -c %a "$secret" 2>/dev/null)" = 600 ] || fail "installed: no secret of its owner's alone"
[ "$(stat -c %a "${secret%/*}")" = 700 ] || fail "installed: the secret's folder is open to others"
[ "$(stat -c %s "$secret")" = 32 ] || fail "installed: the secret is not 32 bytes"
expect_call "deb-systemd-helper enable signmaker-services.service" installed
expect_call "deb-systemd-invoke start signmaker-services.service" installed
made=$(od -An -tx1 "$secret")

run postinst configure 6.4
[ "$(od -An -tx1 "$secret")" = "$made" ] || fail "upgraded: the secret changed"
expect_call "deb-systemd-invoke restart signmaker-services.service" upgraded
expect_call "deb-systemd-invoke try-restart signmaker-services@*.service" upgraded

run prerm remove
expect_call "deb-systemd-invoke stop signmaker-services.service" removed
expect_call "deb-systemd-invoke stop signmaker-services@*.service" removed
run postrm remove
expect_call "deb-systemd-helper mask signmaker-services.service" removed
[ -e "$secret" ] || fail "removed: the secret went before the purge"

# What the units and nginx left, and a site of the admin's own that stays.
mkdir -p "$root/var/cache/private/signmaker-services" "$root/var/cache/private/signmaker-services-8081" \
  "$root/var/cache/nginx/signmaker-services/a" "$root/etc/nginx/sites-enabled" "$root/etc/nginx/sites-available"
ln -s private/signmaker-services "$root/var/cache/signmaker-services"
ln -s private/signmaker-services-8081 "$root/var/cache/signmaker-services-8081"
touch "$root/etc/nginx/sites-available/default"
ln -s ../sites-available/signmaker-services "$root/etc/nginx/sites-enabled/signmaker-services"
ln -s ../sites-available/default "$root/etc/nginx/sites-enabled/default"
run postrm purge
expect_call "deb-systemd-helper purge signmaker-services.service" purged
left=$(cd "$root" && find etc var -mindepth 1 \( -name '*signmaker*' -o -path '*signmaker*' \))
[ -z "$left" ] || fail "purged: left behind: $left"
[ -L "$root/etc/nginx/sites-enabled/default" ] || fail "purged: the admin's own site went too"

((failures == 0)) && echo "passed"
exit $((failures > 0))
