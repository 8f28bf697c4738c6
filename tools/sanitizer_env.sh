# Sourced by tools/sanitize.sh and tools/random_pass.sh: the options of a sanitizer build's runs.
# Every report ends the process with a status of its own (23), never one the program itself ends
# with, so a test that expects a failed start (status 1) cannot pass on a leak or a memory error.
# Options already in the environment come last and win.
pel_sanitizer_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export PEL_SANITIZER_EXIT=23
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:exitcode=$PEL_SANITIZER_EXIT${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=$PEL_SANITIZER_EXIT${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$pel_sanitizer_root/tools/lsan.supp:print_suppressions=0:exitcode=$PEL_SANITIZER_EXIT${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
unset pel_sanitizer_root
