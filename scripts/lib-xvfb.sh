# Sourced by the scripts: starts a private Xvfb on a free display number.
# Sets XVFB_PID and DISPLAY; stop it with stop_xvfb.

free_display() {
  local n
  for n in $(seq 90 199); do
    [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ] || { echo "$n"; return 0; }
  done
  return 1
}

start_xvfb() { # [geometry]
  local geometry=${1:-1920x1080x24} n
  n=$(free_display) || { echo "no free display number" >&2; return 1; }
  Xvfb ":$n" -screen 0 "$geometry" -noreset -nolisten tcp +extension MIT-SHM >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  echo "Xvfb did not come up on :$n" >&2
  return 1
}

stop_xvfb() {
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=""
}
