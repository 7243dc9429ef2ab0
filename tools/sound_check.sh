#!/usr/bin/env bash
# Plays the ball game and the ending in a window with SDL's disk audio driver, which writes what
# the sound card would get to a file, and counts the samples at full scale (clipped): there must
# be none. Runs in real time (about a minute); under Xvfb when there is no display.
#   tools/sound_check.sh [BUILD_DIR]     (default build/release; run ./test first)
# Output goes to BUILD_DIR/sound_check/. Exits 1 when any rendering clips.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
one=""
if [[ ${1:-} == --one ]]; then  # inside xvfb-run: render one NAME:SCRIPT and stop
  one=$3
  set -- "$2"
fi
build="${1:-$root/build/release}"
game="$build/game/bramblekin"
out="$build/sound_check"
[[ -x $game ]] || { echo "sound_check: no game at $game (run ./test)"; exit 2; }
mkdir -p "$out"

run() { # NAME SCRIPT: renders one script to NAME.raw
  local name=$1 script=$2 args=()
  local first
  first=$(head -1 "$script")
  [[ $first == "# args: "* ]] && read -r -a args <<<"${first#\# args: }"
  rm -rf "$out/$name.data"
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/$name.raw" "$game" --renderer=software \
    --data-dir "$out/$name.data" --screenshots "$out/$name.shots" --seed 1 --script "$script" "${args[@]}" >/dev/null 2>"$out/$name.log"
}

if [[ -n $one ]]; then
  run "${one%%:*}" "$root/${one#*:}"
  exit 0
fi
scripts=(ball:tests/e2e/game_ball.txt ending:tests/e2e/ending_playthrough.txt)
for s in "${scripts[@]}"; do
  if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
    xvfb-run -a -s "-screen 0 1366x768x24" "$0" --one "$build" "$s"
  else
    run "${s%%:*}" "$root/${s#*:}"
  fi
done

# The mixer opens the device as 32-bit float, mono, 22050 Hz; full scale is 1.0.
python3 - "$out" <<'PY'
import array, math, sys, pathlib
out = pathlib.Path(sys.argv[1])
bad = 0
for name in ("ball", "ending"):
    raw = array.array("f", (out / f"{name}.raw").read_bytes())
    full = sum(1 for x in raw if abs(x) >= 32767 / 32768)
    peak = max((abs(x) for x in raw), default=0)
    rms = math.sqrt(sum(x * x for x in raw) / len(raw)) if raw else 0
    print(f"sound_check: {name}: {len(raw) / 22050:.1f} s, peak {peak:.3f} "
          f"({20 * math.log10(peak) if peak else -math.inf:.1f} dBFS), rms {rms:.3f}, "
          f"{full} samples at full scale")
    bad += full
sys.exit(1 if bad else 0)
PY
