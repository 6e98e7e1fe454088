#!/bin/sh
# Runs a check on what it must refuse, and passes only where the check
# fails saying MESSAGE: a check that passes whatever it is given fails here.
# Usage: refused.sh MESSAGE COMMAND [ARGUMENT...]
set -eu
. "$(dirname "$0")/lib.sh"
message=$1
shift
if said=$("$@" 2>&1); then
    fail "passed where it must fail: $*"
fi
case $said in
*"$message"*) ;;
*) fail "failed without saying '$message': $said" ;;
esac
