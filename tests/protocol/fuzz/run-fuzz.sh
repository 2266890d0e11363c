#!/usr/bin/env bash
# run-fuzz.sh build BUILD_DIR SOURCE_DIR   configure and build the fuzz targets with clang
# run-fuzz.sh run BUILD_DIR TARGET SECONDS  run one target for a bounded time
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
case "$1" in
  build)
    build=$2 src=$3
    command -v clang++ >/dev/null || { echo "run-fuzz: clang++ is missing (scripts/bootstrap installs it)" >&2; exit 1; }
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DPOOL_SOURCE_DIR="$src" >/dev/null
    cmake --build "$build" -j 2
    ;;
  run)
    build=$2 target=$3 seconds=$4
    corpus="$build/corpus-$target"
    mkdir -p "$corpus"
    # A few seeds so the search starts from real messages.
    if [ "$target" = content_fuzz ]; then
      printf '\x01\x05\x00\x00\x00' >"$corpus/int"
      printf '\x03\x03\x00\x00\x003-2' >"$corpus/string"
      printf '\x04\x02\x00\x00\x00\x01\x00\x00\x00\x02\x00\x00\x00' >"$corpus/ints"
      printf '\x07\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x80\x3f' >"$corpus/rotation"
    else
      echo '{"custom_id":"3f2a9c1e","create_account":true}' >"$corpus/login"
      echo '{"data":{"Coins":"1000","Cues":"'"'"'0'"'"'"},"permission":"Public"}' >"$corpus/update"
      echo '{"v":1,"op":"create_room","options":{"max_players":2,"properties":{"payout":200,"isAvailable":true},"lobby_properties":["payout"]}}' >"$corpus/room"
      echo '{"v":1,"op":"raise","code":22,"content":"AQEAAAA="}' >"$corpus/raise"
      printf 'POST /v1/login/custom HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 17\r\n\r\n{"custom_id":"a"}' >"$corpus/http"
    fi
    "$build/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1 \
      -artifact_prefix="$build/$target-" "$corpus" 2>&1 | tail -20
    exit "${PIPESTATUS[0]}"
    ;;
esac
