#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and gives each a bounded run.
# Usage: scripts/fuzz.sh [seconds-per-target]   (the matcher's target always gets at least 60 s)
set -euo pipefail
cd "$(dirname "$0")/.."
per_target=${1:-15}
if ! command -v clang++-14 >/dev/null || ! ls /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  echo "fuzz: clang-14 or its libFuzzer runtime is missing; skipping the fuzz runs"
  exit 0
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
shopt -s nullglob
targets=(build/fuzz/fuzz/fuzz_*)
status=0
for t in "${targets[@]}"; do
  [ -x "$t" ] || continue
  name=$(basename "$t")
  seconds=$per_target
  [ "$name" = "fuzz_fuzzy_match" ] && seconds=$((per_target > 60 ? per_target : 60))
  corpus="build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
  echo "fuzz: $name for ${seconds}s"
  if ! "$t" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=4096 -print_final_stats=0 \
      "$corpus" "${seeds[@]}" >"build/fuzz/$name.log" 2>&1; then
    echo "fuzz: $name FAILED"; tail -n 40 "build/fuzz/$name.log"; status=1
  else
    echo "fuzz: $name clean ($(grep -o 'Done [0-9]* runs' "build/fuzz/$name.log" || echo ran))"
  fi
done
exit $status
