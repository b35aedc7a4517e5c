#!/usr/bin/env bash
# cmake/SignmakerDeployment.cmake on a table of settings: what a build is pointed at goes into
# the program as it was given, and what the program could not use fails the configuration.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/signmaker-hosts.XXXXXX")
trap 'rm -rf "$work"' EXIT
printf 'include(%s/cmake/SignmakerDeployment.cmake)\n' "$root" >"$work/configure.cmake"
failures=0

# configure SETTING=VALUE...: runs the deployment's configuration; its status.
configure() {
  local -a defines=(-DSIGNMAKER_INCLUDE_ROOT="$work/include")
  local setting
  for setting in "$@"; do defines+=("-D$setting"); done
  rm -rf "$work/include"
  cmake "${defines[@]}" -P "$work/configure.cmake" >"$work/output" 2>&1
}

accepted=(
  "SIGNMAKER_SERVICE_HOST=signs.example.org"
  "SIGNMAKER_VERSION_HOST=v2"
  "SIGNMAKER_PACKAGE_URL=https://downloads.example.org:8443/signmaker/vink-6.5.zip"
  "SIGNMAKER_PACKAGE_URL=http://files.example.org/a%20b/vink.zip"
  "SIGNMAKER_DOWNLOAD_LIMIT_MIB=1"
  "SIGNMAKER_DOWNLOAD_LIMIT_MIB=2047"
)
for setting in "${accepted[@]}"; do
  if ! configure "$setting"; then
    echo "FAIL: $setting refused: $(cat "$work/output")"
    failures=$((failures + 1))
  elif ! grep -qxF -e "#define ${setting%%=*} \"${setting#*=}\"" -e "#define ${setting%%=*} ${setting#*=}" \
      "$work/include/deployment.h"; then
    echo "FAIL: $setting not in the header: $(cat "$work/include/deployment.h")"
    failures=$((failures + 1))
  fi
done

refused=(
  "SIGNMAKER_SERVICE_HOST=signs.example.org:8080"
  "SIGNMAKER_SERVICE_HOST=Signs.example.org"
  "SIGNMAKER_PACKAGE_URL=https://Files.example.org/vink.zip"
  "SIGNMAKER_SERVICE_HOST=http://signs.example.org"
  "SIGNMAKER_VERSION_HOST=-v.example.org"
  "SIGNMAKER_VERSION_HOST=v..example.org"
  "SIGNMAKER_VERSION_HOST="
  "SIGNMAKER_PACKAGE_URL=ftp://files.example.org/vink.zip"
  "SIGNMAKER_PACKAGE_URL=https://files.example.org/"
  "SIGNMAKER_PACKAGE_URL=https://files.example.org/vink.zip?v=2"
  "SIGNMAKER_PACKAGE_URL=https://files.example.org/vi\"nk.zip"
  "SIGNMAKER_PACKAGE_URL=https://files.example.org:70000/vink.zip"
  "SIGNMAKER_PACKAGE_URL=files.example.org/vink.zip"
  "SIGNMAKER_DOWNLOAD_LIMIT_MIB=0"
  "SIGNMAKER_DOWNLOAD_LIMIT_MIB=2048"
  "SIGNMAKER_DOWNLOAD_LIMIT_MIB=064"
  "SIGNMAKER_DOWNLOAD_LIMIT_MIB=64.5"
  "SIGNMAKER_DOWNLOAD_LIMIT_MIB=99999999999999999999"
)
for setting in "${refused[@]}"; do
  if configure "$setting"; then
    echo "FAIL: $setting taken"
    failures=$((failures + 1))
  fi
done

((failures == 0)) && echo "passed"
exit $((failures > 0))
