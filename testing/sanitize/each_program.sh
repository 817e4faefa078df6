#!/usr/bin/env bash
# Runs the suite one test program at a time: builds it, runs its cases and its one-process run,
# then removes it. A sanitized program carries the whole logic instrumented (about 225 MB), so
# the whole suite's programs at once do not fit on a small disk. Then the suite's other tests.
#   testing/sanitize/each_program.sh BUILD_DIR [build arguments]   (inside scripts/session)
set -uo pipefail
dir="$1"
shift
jobs="${BL_TEST_JOBS:-8}"
failed=()
# A test program not built is listed as one placeholder: that is how they are told apart from
# the other tests' programs.
rm -f "$dir"/bin/*_test
mapfile -t programs < <(ctest --test-dir "$dir" -N | sed -n 's/.*Test *#[0-9]*: \(.*\)_NOT_BUILT$/\1/p' | sort -u)
# BL_EACH_FIRST (a regular expression) puts the programs it names first, e.g. the ones an
# interrupted run did not reach.
if [ -n "${BL_EACH_FIRST:-}" ]; then
  mapfile -t programs < <(printf '%s\n' "${programs[@]}" | grep -E -- "$BL_EACH_FIRST"
                          printf '%s\n' "${programs[@]}" | grep -v -E -- "$BL_EACH_FIRST")
fi
echo "[each] ${#programs[@]} test programs"
# First everything but the test programs and benches: the libraries, the program, and the
# children some tests start.
mapfile -t rest < <(ninja -C "$dir" -t targets all | sed -n 's/^\([^:]*\): [A-Z]*_[A-Z_]*LINKER.*/\1/p' |
  grep -v -x -F -f <(printf 'bin/%s\n' "${programs[@]}") | grep -v '^bin/bench_')
cmake --build "$dir" "$@" --target bundle_assets "${rest[@]}" >"$dir/each-build.log" 2>&1 ||
  { tail -20 "$dir/each-build.log"; exit 1; }
for p in "${programs[@]}"; do
  if ! cmake --build "$dir" "$@" --target "$p" >"$dir/each-build.log" 2>&1; then
    tail -20 "$dir/each-build.log"
    failed+=("$p (build)")
    continue
  fi
  # Its cases by name, dots taken literally, and its run in one process.
  names=$("$dir/bin/$p" --gtest_list_tests | awk '/^[^ ]/ {suite = $1} /^  / {print suite $1}' | sed 's/\./\\./g' | paste -sd'|')
  if ! ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 900 -R "^(${p}\\.one_process|${names})\$" \
      >"$dir/each-test.log" 2>&1; then
    cat "$dir/each-test.log"
    failed+=("$p")
  fi
  echo "[each] $p: $(grep -o '[0-9]*% tests passed.*' "$dir/each-test.log")"
  rm -f "$dir/bin/$p"
done
# The rest of the suite: layer checks, packaging, start loops.
ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 900 -E '_NOT_BUILT$' || failed+=("rest")
if [ ${#failed[@]} -gt 0 ]; then
  printf '[each] failed: %s\n' "${failed[@]}"
  exit 1
fi
echo "[each] every program passed"
