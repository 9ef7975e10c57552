#!/usr/bin/env bash
# Runs the libFuzzer targets of fuzz/ for a while each, on corpora seeded
# from fuzz/seeds/, the generated binary seeds and the game's data set.
#   tools/fuzz.sh SECONDS [TARGET...]     (all targets when none is named)
# The targets come from the sanitizer build made with clang (DW_FUZZ_BUILD,
# default build-asan):
#   CC=clang CXX=clang++ dw_build build-asan -DCMAKE_BUILD_TYPE=Debug -DDW_SANITIZE=ON -DDW_BENCH=OFF
# Corpora grow in <build>/fuzz/work/corpus/<target>; an input that fails is
# kept as <build>/fuzz/work/artifacts/<target>-crash-... and the script exits 1.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${DW_FUZZ_BUILD:-build-asan}"
[ -d "$build" ] && build="$(cd "$build" && pwd)"
seconds="${1:?usage: tools/fuzz.sh SECONDS [TARGET...]}"
shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(config setup_block archive_index gzip scrambled terrain_hf tileinfo tilemap
  terrain_image qm shp timing_gates pictures demo)
fuzz="$build/fuzz"
if [ ! -x "$fuzz/fuzz_config" ]; then
  echo "No fuzz targets in $build: build it with clang (see tools/fuzz.sh)" >&2
  exit 1
fi
work="$fuzz/work"
data="$build/data"
mkdir -p "$work/artifacts"
"$fuzz/dwfuzzseeds" "$work/generated"

# The data files a target starts from (the reader's own file type).
data_seeds() {
  local t="$1" out="$2"
  case "$t" in
    archive_index) cp "$data"/*.saf "$out/" ;;
    terrain_hf) for f in "$data"/tracks/*/terrain.hf; do cp "$f" "$out/$(basename "$(dirname "$f")").hf"; done ;;
    tileinfo) for f in "$data"/tracks/*/tileinfo; do { printf 0; cat "$f"; } > "$out/$(basename "$(dirname "$f")")"; done ;;
    tilemap) { printf '\x0b'; cat "$data/tracks/flattest/tilemap"; } > "$out/flattest" ;;
    terrain_image) cp "$data"/tracks/flattest/*.p?m "$out/" ;;
    qm) ls -S "$data"/*.qm | tail -6 | xargs -I{} cp {} "$out/" ;;
    shp) cp "$data"/*.shp "$out/" ;;
    timing_gates) for f in "$data"/tracks/*/timing_gates; do cp "$f" "$out/$(basename "$(dirname "$f")")"; done ;;
    # The first byte picks the reader: 0 PNG, 1 PPM.
    pictures)
      for f in $(ls -S "$data"/*.png | tail -4); do { printf '\x00'; cat "$f"; } > "$out/$(basename "$f")"; done
      for f in "$data"/*.ppm; do { printf '\x01'; cat "$f"; } > "$out/$(basename "$f")"; done ;;
  esac
}

export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
for t in "${targets[@]}"; do
  corpus="$work/corpus/$t"
  mkdir -p "$corpus"
  for d in "fuzz/seeds/$t" "$work/generated/$t"; do
    [ -d "$d" ] && cp -n "$d"/* "$corpus/" 2>/dev/null || true
  done
  [ -d "$data" ] && data_seeds "$t" "$corpus"
  log="$work/$t.log"
  # Run from the work folder so nothing the fuzzer writes lands in the tree.
  if (cd "$work" && "$fuzz/fuzz_$t" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$work/artifacts/$t-" -print_final_stats=1 "$corpus" > "$log" 2>&1); then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
    echo "fuzz_$t: clean, $runs runs in ${seconds}s"
  else
    echo "fuzz_$t: FAILED (see $log and $work/artifacts/)" >&2
    tail -30 "$log" >&2
    status=1
  fi
done
exit $status
