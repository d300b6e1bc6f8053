#!/usr/bin/env bash
# Alt+Enter under a real X server and window manager: full screen sticks, and the window
# comes back to the place it left, switch after switch.
# mode_switch.sh TARVOSE SAMPLE_DIR
set -u
tarvose=$1
sample=$2
for tool in Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# The game writes its global save into its folder: a copy keeps the build's sample as it is.
cp -r "$sample" "$work/game"


Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp > "$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")
openbox > /dev/null 2>&1 &
pids+=($!)
sleep 0.5
SDL_AUDIODRIVER=dummy "$tarvose" "$work/game" > "$work/log" 2>&1 &
pids+=($!)

window=
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --class tarvose 2>/dev/null | head -n1)
  [ -z "$window" ] && window=$(xdotool search --onlyvisible --name . 2>/dev/null | head -n1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "no game window appeared"; cat "$work/log"; exit 1; }
sleep 1

geometry() { xdotool getwindowgeometry "$window" | awk '/Position/ {p=$2} /Geometry/ {g=$2} END {print p, g}'; }
# Waits up to two seconds for the wanted size, then checks it still holds a second later.
settles() {
  local want=$1 now=
  for _ in $(seq 20); do
    now=$(geometry)
    [ "${now#* }" = "$want" ] && break
    sleep 0.1
  done
  sleep 1
  now=$(geometry)
  [ "${now#* }" = "$want" ] || { echo "expected size $want, window is at $now"; return 1; }
  echo "$now"
}

# XTest keys go to the focused window, as a player's would.
press() { xdotool windowfocus --sync "$window" 2>/dev/null; xdotool key alt+Return; }

start=$(settles 800x600) || exit 1
echo "windowed: $start"
for round in 1 2 3; do
  press
  full=$(settles 1024x768) || { echo "round $round: full screen did not stick"; exit 1; }
  press
  back=$(settles 800x600) || { echo "round $round: no return to a window"; exit 1; }
  [ "$back" = "$start" ] || { echo "round $round: window came back at $back, not $start"; exit 1; }
  echo "round $round: $full, back at $back"
done
