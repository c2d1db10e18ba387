#!/usr/bin/env bash
# Sets up a fresh machine, checks the sources' layout against .clang-format and that no include
# climbs out of its folder, builds with warnings as errors, and runs every test through ctest.
# Then it builds the same again with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ and runs every test once more on that build. Arguments go to both ctest runs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/install-deps.sh
# Before the build, so that a layout slip fails at once rather than after the builds.
scripts/format.sh --check
scripts/check-includes.sh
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
exec ctest --output-on-failure -j"$(nproc)" "$@"
