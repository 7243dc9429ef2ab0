#!/usr/bin/env bash
# Builds the libFuzzer targets with clang 14 (the "fuzz" preset: engine libraries only, with
# coverage, ASan and UBSan; clang is installed when missing) and runs each for a while.
#   tools/fuzz.sh [SECONDS [TARGET...]]   default 5 seconds each, every target (json_record ...)
#   BK_FUZZ_FLAGS="-jobs=4 -workers=4" tools/fuzz.sh 600 preference_store   a longer run
# Each target starts from its seeds in tests/fixtures/fuzz/<target>/ and keeps what it learns in
# build/fuzz/corpus/<target>/; a crashing input is saved in build/fuzz/findings/<target>/, its
# report printed, and the script exits 1. Copy a finding into the seeds once it is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
bk_install_packages "${BK_BUILD_PACKAGES[@]}" "${BK_FUZZ_PACKAGES[@]}"
seconds=${1:-5}
[ $# -gt 0 ] && shift
export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-$(command -v ccache || true)}
echo "fuzz: building (preset fuzz)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for bin in build/fuzz/tests/fuzz/fuzz_*; do targets+=("${bin##*/fuzz_}"); done
fi
status=0
for name in "${targets[@]}"; do
  bin=build/fuzz/tests/fuzz/fuzz_$name
  corpus=build/fuzz/corpus/$name findings=build/fuzz/findings/$name
  mkdir -p "$corpus" "$findings"
  log=build/fuzz/$name.log
  # -close_fd_mask=2: the readers print one line per damaged input, by design.
  # shellcheck disable=SC2086
  if (cd build/fuzz && "../../$bin" -max_total_time="$seconds" -close_fd_mask=2 \
        -print_final_stats=1 -artifact_prefix="findings/$name/" ${BK_FUZZ_FLAGS:-} \
        "corpus/$name" "../../tests/fixtures/fuzz/$name") >"$log" 2>&1; then
    runs=$(grep -ho 'stat::number_of_executed_units: *[0-9]*' "$log" | awk '{s += $2} END {print s + 0}')
    echo "fuzz: $name: $runs runs in ${seconds}s, nothing found"
  else
    status=1
    echo "fuzz: $name FOUND A PROBLEM (log: $log)"
    for input in "$findings"/*; do
      [ -f "$input" ] || continue
      echo "fuzz: $name: replaying $input"
      "$bin" "$input" 2>&1 | grep -v '^prefs:\|^loader:' | tail -30 || true
    done
  fi
done
exit $status
