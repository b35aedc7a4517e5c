#!/usr/bin/env bash
# Runs the Windows program $1 with the arguments after it under Wine, and ends with its
# exit status: the Windows tree's test programs and build steps go through this.
#
# Wine 8.0 can crash in its own process teardown: a second thread still being ended
# while the program exits dies of SIGSEGV inside Wine's ntdll, after the program has
# done all its work. A fault in the program never shows that way: Wine turns it into
# an exception and the process ends with the exception's code as its exit status (5 for
# a page fault). A run that Linux ends with SIGSEGV is therefore Wine's crash; it is
# run once more, and said so on standard error.
segfault=$((128 + 11))
wine "$@"
status=$?
if ((status == segfault)); then
  echo "wine_run.sh: Wine itself crashed (SIGSEGV) running $1; running it once more" >&2
  wine "$@"
  status=$?
fi
exit $status
