#!/usr/bin/env bash
# Sets up a fresh machine, builds with warnings as errors, and runs every test through ctest.
# Then it builds the same again with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ and runs every test once more on that build. Arguments go to both ctest runs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/install-deps.sh
KAVEL_WERROR=ON scripts/build.sh
(cd build && ctest --output-on-failure -j"$(nproc)" "$@")

# The sanitizers' settings hold for the build too, because test discovery runs the test
# programs. Any finding of either sanitizer, and any leak not named in the suppression file,
# ends the program with a failure. GLib's slice allocator is turned off so that each of its
# blocks is an allocation of its own that the sanitizer can follow. To see the whole stack of
# a leak that ends in a system library, run the test again with fast_unwind_on_malloc=0 added.
# The lock tests preload a small library of their own into the programs they start, so the
# sanitizer's runtime is not the first library there; that order is allowed.
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:verify_asan_link_order=0"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export G_SLICE=always-malloc
KAVEL_WERROR=ON KAVEL_SANITIZE=ON KAVEL_BUILD_DIR=build-asan scripts/build.sh
cd build-asan
# A sanitizer finding comes back on every run, so a test that fails here is run once more: what
# passes then failed on time alone, which the sanitizers slow down several times over and the
# plain run above already holds without a second chance.
exec ctest --output-on-failure -j"$(nproc)" --repeat until-pass:2 "$@"
