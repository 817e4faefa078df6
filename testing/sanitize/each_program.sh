#!/usr/bin/env bash
# Runs the suite a few test programs at a time: builds them, runs their cases and one-process
# runs, then removes them. A sanitized program carries the whole logic instrumented (about
# 225 MB), so the whole suite's programs at once do not fit on a small disk. Then the suite's
# other tests.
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
# Programs go in batches (BL_EACH_BATCH, default 4): one build links a batch while the cores that
# its links leave run its cases together, so the run is not one program's tests at a time.
batch="${BL_EACH_BATCH:-4}"
for ((i = 0; i < ${#programs[@]}; i += batch)); do
  some=("${programs[@]:i:batch}")
  if ! cmake --build "$dir" "$@" --target "${some[@]}" >"$dir/each-build.log" 2>&1; then
    # Built one at a time, so a program that does not build is told apart from the rest.
    built=()
    for p in "${some[@]}"; do
      if cmake --build "$dir" "$@" --target "$p" >"$dir/each-build.log" 2>&1; then built+=("$p")
      else tail -20 "$dir/each-build.log"; failed+=("$p (build)"); fi
    done
    some=("${built[@]}")
    [ ${#some[@]} -gt 0 ] || continue
  fi
  # Each program's cases by name, dots taken literally, and its run in one process.
  pattern=""
  for p in "${some[@]}"; do
    names=$("$dir/bin/$p" --gtest_list_tests | awk '/^[^ ]/ {suite = $1} /^  / {print suite $1}' | sed 's/\./\\./g' | paste -sd'|')
    pattern+="${pattern:+|}${p}\\.one_process${names:+|$names}"
  done
  if ! ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 900 -R "^(${pattern})\$" \
      >"$dir/each-test.log" 2>&1; then
    cat "$dir/each-test.log"
    mapfile -t -O "${#failed[@]}" failed < <(sed -n 's/^ *[0-9]* - \(.*\) (.*)$/\1/p' "$dir/each-test.log")
  fi
  echo "[each] ${some[*]}: $(grep -o '[0-9]*% tests passed.*' "$dir/each-test.log")"
  for p in "${some[@]}"; do rm -f "$dir/bin/$p"; done
done
# The rest of the suite: layer checks, packaging, start loops: the tests that are no program's
# case, picked by number (the start loop needs the host's window test, built again for it).
cmake --build "$dir" "$@" --target host_window_test >"$dir/each-build.log" 2>&1 || failed+=("host_window_test (build)")
rest=$(ctest --test-dir "$dir" --show-only=json-v1 | python3 -c '
import json, sys
programs = set(sys.argv[2:])
picked = []
for i, test in enumerate(json.load(sys.stdin)["tests"], 1):
    command = test.get("command") or [""]
    name = command[0].rsplit("/", 1)[-1]
    whole = test["name"].removesuffix(".one_process")
    if name in programs or whole in programs or test["name"].endswith("_NOT_BUILT"):
        continue
    picked.append(str(i))
print(",".join(picked))' "$dir" "${programs[@]}")
if [ -n "$rest" ]; then
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 900 -I "0,0,0,$rest" || failed+=("rest")
fi
rm -f "$dir/bin/host_window_test"
if [ ${#failed[@]} -gt 0 ]; then
  printf '[each] failed: %s\n' "${failed[@]}"
  exit 1
fi
echo "[each] every program passed"
