#!/bin/sh
# The manual page renders without a single warning, by groff and by man.
set -eu
page=$1
warnings=$( { groff -man -ww -z "$page"; } 2>&1)
warnings=$warnings$( { MANWIDTH=80 man --warnings -l "$page" >/dev/null; } 2>&1)
if [ -n "$warnings" ]; then
    echo "$warnings" >&2
    exit 1
fi
