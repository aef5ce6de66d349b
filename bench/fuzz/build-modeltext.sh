#!/bin/sh
# Kept for old notes: every fuzz target, fuzz_modeltext and fuzz_definitions
# included, is built by build.sh into build-fuzz/bench/fuzz.
exec "$(dirname "$0")/build.sh"
