# Sourced by tools/random_pass.sh, and by hand before running a sanitizer build's programs outside
# CTest: exports the options of tools/sanitizer.env (CTest gives the same to every test). Options
# already in the environment come last and win.
pel_sanitizer_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
while IFS= read -r pel_sanitizer_line; do
  case "$pel_sanitizer_line" in [A-Z]*=*) ;; *) continue ;; esac
  pel_sanitizer_name="${pel_sanitizer_line%%=*}"
  pel_sanitizer_value="${pel_sanitizer_line#*=}"
  pel_sanitizer_value="${pel_sanitizer_value//@PEL_SOURCE_DIR@/$pel_sanitizer_root}"
  pel_sanitizer_given="${!pel_sanitizer_name:-}"
  export "$pel_sanitizer_name=$pel_sanitizer_value${pel_sanitizer_given:+:$pel_sanitizer_given}"
done < "$pel_sanitizer_root/tools/sanitizer.env"
unset pel_sanitizer_root pel_sanitizer_line pel_sanitizer_name pel_sanitizer_value pel_sanitizer_given
