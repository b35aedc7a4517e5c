#!/usr/bin/env bash
# The program's command line, answered on its standard streams without a display and
# without starting the window toolkit (which, started with no display to reach, would
# end the program), and without writing anything.
#   command_line_test.sh SIGNMAKER VERSION
# Exits 0 when every case held, 1 otherwise.
set -uo pipefail
program=$(realpath "$1") version=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/signmaker-command-line.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/home" "$scratch/run"
failed=0

# case NAME CODE STDOUT STDERR [ARGUMENT...]: the program run with the arguments exits
# with CODE; its standard output is STDOUT exactly (with "*" any text that holds the
# words after it) and its standard error holds STDERR ("" for nothing at all).
case_of() {
  local name=$1 code=$2 out=$3 err=$4 got_code got_out got_err
  shift 4
  got_out=$(cd "$scratch/run" && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CACHE_HOME QT_QPA_PLATFORM=xcb \
    HOME="$scratch/home" "$program" "$@" 2>"$scratch/err")
  got_code=$?
  got_err=$(cat "$scratch/err")
  local wrong=""
  ((got_code == code)) || wrong+=" exit code $got_code, not $code;"
  if [[ $out == \** ]]; then
    [[ $got_out == *"${out#\*}"* ]] || wrong+=" no \"${out#\*}\" on standard output;"
  else
    [ "$got_out" = "$out" ] || wrong+=" standard output \"$got_out\";"
  fi
  if [ -z "$err" ]; then
    [ -z "$got_err" ] || wrong+=" standard error \"$got_err\";"
  else
    [[ $got_err == *"$err"* ]] || wrong+=" no \"$err\" on standard error (\"$got_err\");"
  fi
  if [ -n "$wrong" ]; then
    echo "FAIL: $name:$wrong" >&2
    failed=1
  fi
}

case_of "the version" 0 "signmaker $version" "" --version
case_of "the help" 0 "*--version  show the version" "" --help
case_of "the short help" 0 "*Usage: signmaker [--help | --version]" "" -h
case_of "an unknown argument" 2 "" "unknown argument --display" --display
case_of "two arguments" 2 "" "one argument at most" --version --help
case_of "a file given" 2 "" "unknown argument photo.jpg" photo.jpg

# An answer that cannot be written is no success.
if [ -w /dev/full ]; then
  (cd "$scratch/run" && env -u DISPLAY QT_QPA_PLATFORM=xcb HOME="$scratch/home" "$program" --version >/dev/full 2>/dev/null)
  code=$?
  ((code == 1)) || { echo "FAIL: a version that cannot be written: exit code $code" >&2; failed=1; }
fi

# Nothing was written: no skin files, no cache folder.
left=$(cd "$scratch" && find home run -mindepth 1)
[ -z "$left" ] || { echo "FAIL: the program wrote $left" >&2; failed=1; }

((failed == 0)) && echo "passed"
exit $failed
