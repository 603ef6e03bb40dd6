#!/usr/bin/env bash
# Builds the fuzz targets (preset fuzz, clang) and runs each for a bounded time from its
# committed seed corpus. A crash, a hang or a broken check fails the run and leaves the input
# in build-fuzz/artifacts/.
#   fuzz/run.sh [seconds per target] [target...]   (default 60 s, every target)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(ini_document_fuzz command_line_fuzz winpath_fuzz command_text_fuzz number_text_fuzz
  track_list_scan_fuzz)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)" --target "${targets[@]}"

artifacts=build-fuzz/artifacts
mkdir -p "$artifacts"
for target in "${targets[@]}"; do
  # New inputs go to a scratch corpus; the committed seeds are only read.
  corpus=$(mktemp -d)
  log="$artifacts/$target.log"
  echo "== $target (${seconds} s)"
  status=0
  "build-fuzz/fuzz/$target" "$corpus" "fuzz/corpus/$target" -max_total_time="$seconds" \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$target-" >"$log" 2>&1 || status=$?
  rm -rf "$corpus"
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$log" || true
  if ((status != 0)); then
    tail -n 40 "$log" >&2
    echo "$target failed; the input is in $artifacts/" >&2
    exit 1
  fi
done
