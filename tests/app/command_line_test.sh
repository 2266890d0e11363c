#!/usr/bin/env bash
# Exit codes and messages of pool's command line.
set -u
pool=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
check() {  # name, expected code, command...
  local name=$1 want=$2
  shift 2
  "$@" >"$tmp/out" 2>"$tmp/err"
  local got=$?
  if [ "$got" != "$want" ]; then
    echo "FAIL $name: exit $got, wanted $want"; cat "$tmp/out" "$tmp/err"; fail=1
  else
    echo "ok   $name"
  fi
}

check help 0 "$pool" --help
grep -q -- '--headless' "$tmp/out" || { echo "FAIL help text lacks --headless"; fail=1; }
check version 0 "$pool" --version
grep -q '^pool (Baize & Brass) ' "$tmp/out" || { echo "FAIL version line"; fail=1; }
check unknown-flag 2 "$pool" --bogus
grep -q "unknown option '--bogus'" "$tmp/err" || { echo "FAIL unknown flag message"; fail=1; }
check missing-value 2 "$pool" --frames
check bad-number 2 "$pool" --frames ten
check headless 0 "$pool" --headless --frames 30 --seed 7 --data-dir "$tmp/data"
[ -f "$tmp/data/pool.log" ] || { echo "FAIL no log file in the data folder"; fail=1; }
check no-display 1 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$pool" --data-dir "$tmp/data"
[ "$(wc -l <"$tmp/err")" = 1 ] || { echo "FAIL no-display message is not one line:"; cat "$tmp/err"; fail=1; }
grep -q -- '--headless' "$tmp/err" && grep -q -- '--screenshot' "$tmp/err" || { echo "FAIL no-display message"; fail=1; }
# make run without a display: a few lines a person reads, then who won the demo
# match and in how many shots; no JSON and no log lines on the terminal
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(dirname "$(dirname "$pool")")
check demo 0 env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME="$tmp/xdg" "$root/scripts/run-game" "$build"
[ "$(wc -l <"$tmp/out")" -le 4 ] || { echo "FAIL the demo printed more than a few lines:"; head -20 "$tmp/out"; fail=1; }
grep -q 'pool.log' "$tmp/out" || { echo "FAIL the demo does not say where the log is"; fail=1; }
grep -Eq ' beat .* in [0-9]+ shots' "$tmp/out" || { echo "FAIL the demo's summary line:"; cat "$tmp/out"; fail=1; }
grep -q '^{' "$tmp/out" && { echo "FAIL the demo printed JSON"; fail=1; }
[ -s "$tmp/err" ] && { echo "FAIL the demo wrote to stderr:"; head -5 "$tmp/err"; fail=1; }
# a shot simulated to rest, and the same shot through the game's frames
shots=$(dirname "$0")/../data/shots
check simulate 0 "$pool" --headless --simulate "$shots/cut-02.json" --data-dir "$tmp/data"
cp "$tmp/out" "$tmp/simulated.json"
check simulate-frames 0 "$pool" --headless --simulate "$shots/cut-02.json" --frame-loop --data-dir "$tmp/data"
python3 - "$tmp/simulated.json" "$tmp/out" <<'PY' || fail=1
import json, sys
a, b = (json.load(open(f)) for f in sys.argv[1:3])
ok = a["finished"] and b["finished"] and [e["type"] for e in a["events"]] == [e["type"] for e in b["events"]]
for x, y in zip(a["balls"], b["balls"]):
    ok = ok and x["potted"] == y["potted"] and (x["potted"] or abs(x["x"] - y["x"]) + abs(x["y"] - y["y"]) < 0.0067)
print("ok   simulate-agrees" if ok else "FAIL simulate and --frame-loop differ:\n%s\n%s" % (a, b))
sys.exit(0 if ok else 1)
PY
# the shot's motion as a trace, and what --trace and the seats refuse
check simulate-trace 0 "$pool" --headless --simulate "$shots/cut-02.json" --trace "$tmp/trace.json" --data-dir "$tmp/data"
python3 - "$tmp/trace.json" <<'PY' || fail=1
import json, sys
d = json.load(open(sys.argv[1]))
ok = d["format"] == "pool-shot-trace" and len(d["frames"]) > 10 and all(len(f["balls"]) == 16 for f in d["frames"])
ok = ok and d["frames"][0]["t"] == 0 and 0 in d["frames"][-1]["onTable"]
print("ok   simulate-trace-document" if ok else "FAIL the trace document")
sys.exit(0 if ok else 1)
PY
check trace-alone 2 "$pool" --headless --trace "$tmp/t.json" --data-dir "$tmp/data"
grep -q -- "--trace writes the motion of --simulate" "$tmp/err" || { echo "FAIL --trace alone: no message"; fail=1; }
check bad-seat 2 "$pool" --headless --autoplay --seat1 expert
grep -q -- "--seat1 needs pro or standard, got 'expert'" "$tmp/err" || { echo "FAIL the bad seat's message"; fail=1; }
echo '{"balls": [{"number": 1, "x": 0, "y": 0}], "strike": {"direction": 0, "power": 10}}' >"$tmp/bad.json"
check simulate-bad-file 2 "$pool" --headless --simulate "$tmp/bad.json" --data-dir "$tmp/data"
grep -q "cue ball" "$tmp/err" || { echo "FAIL the bad shot file's message does not name the cue ball"; fail=1; }
if command -v xvfb-run >/dev/null; then
  # a window given --frames closes by itself after them (in sanitizer builds
  # the system's GL and D-Bus libraries leak on their own, so leaks are not checked here)
  check window-frames 0 timeout 60 xvfb-run -a env SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 \
    "$pool" --offline --frames 30 --data-dir "$tmp/data"
  grep -q 'stopped after 30 frames' "$tmp/out" "$tmp/err" || { echo "FAIL window did not stop after its frames"; fail=1; }
fi
exit $fail
