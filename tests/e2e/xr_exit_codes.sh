#!/bin/sh
# `roomevac --xr` and `roomevac run --xr` through the Monado runtime and our test layer, which plays the
# runtime ending or losing the session: each ending has its own exit code, and SIGINT/SIGTERM end the
# session as a Quit does; `run --xr` shows the real room as `--xr` does. Prints SKIPPED without the runtime.
#   xr_exit_codes.sh ROOMEVAC MONADO_MANIFEST LAYER_DIR SESSIONS
set -u
roomevac=$1 manifest=$2 layers=$3 sessions=$4
if [ ! -f "$manifest" ]; then
  echo "SKIPPED: no OpenXR runtime to test against (scripts/setup-monado builds it)"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
port=$((20000 + $$ % 20000))
mkdir -p "$work/config/monado"
echo "{\"remote\":{\"version\":0,\"port\":$port,\"view_count\":2}}" > "$work/config/monado/config_v0.json"
export XR_RUNTIME_JSON="$manifest" XRT_COMPOSITOR_NULL=1 P_OVERRIDE_ACTIVE_CONFIG=remote
export XDG_CONFIG_HOME="$work/config" XR_API_LAYER_PATH="$layers"
export XR_ENABLE_API_LAYERS=XR_APILAYER_ROOMEVAC_fb_extensions
failed=0

# expect NAME CODE TEXT COMMAND...: the command exits with CODE and says TEXT on its standard output.
expect() {
  name=$1 code=$2 text=$3
  shift 3
  "$@" > "$work/$name.out" 2> "$work/$name.err" < /dev/null
  got=$?
  if [ "$got" -ne "$code" ] || ! grep -q "$text" "$work/$name.out"; then
    echo "FAIL $name: exit code $got (expected $code), output:"; cat "$work/$name.out" "$work/$name.err" | grep -v '^ \|^\t\|INFO\|DEBUG' | tail -n 15
    failed=1
  else
    echo "ok   $name: exit code $got, \"$text\""
  fi
}

ROOMEVAC_FB_LAYER_HEADSET="on:0.5 exit" expect runtime_exit 4 "ended the session" \
  "$roomevac" --xr --data-dir "$work/data"
ROOMEVAC_FB_LAYER_HEADSET="on:0.5 lost" expect session_lost 5 "lost the session" \
  "$roomevac" --xr --data-dir "$work/data"
ROOMEVAC_FB_LAYER_HEADSET="on:1 exit" expect run_runtime_exit 4 "played" \
  "$roomevac" run --xr "$sessions/openxr_short_run.json"
expect run_quit 0 ", quit" "$roomevac" run --xr "$sessions/openxr_quit.json"
# A scripted run takes the headset's services as the interactive start does: the real room shows.
expect run_passthrough 0 "passthrough layer" "$roomevac" run --xr "$sessions/openxr_quit.json"

# A signal ends the session as asked; the shell sees 128 + the signal.
for signal in INT:2 TERM:15; do
  number=${signal#*:} signal=${signal%:*}
  ROOMEVAC_XR_CAPTURE="$work/frames-$signal" ROOMEVAC_XR_CAPTURE_IMAGES=0 \
    "$roomevac" --xr --data-dir "$work/data" > "$work/$signal.out" 2> "$work/$signal.err" < /dev/null &
  pid=$!
  sleep 3
  kill -s "$signal" "$pid"
  wait "$pid"
  got=$?
  want=$((128 + number))
  if [ "$got" -ne "$want" ] || ! grep -q "the session ended as asked" "$work/$signal.out"; then
    echo "FAIL SIG$signal: exit code $got (expected $want), output:"; tail -n 5 "$work/$signal.out"
    failed=1
  else
    echo "ok   SIG$signal: exit code $got, the session ended as asked"
  fi
  # The interactive start drew its frames over the real room: passthrough below the projection.
  last=$(grep '"projection"' "$work/frames-$signal/frames.jsonl" | tail -n 1)
  case "$last" in
    *passthroughFB*projection*) echo "ok   SIG$signal: frames handed over as [passthrough, projection]" ;;
    *) echo "FAIL SIG$signal: the last frame's layers: $last"; failed=1 ;;
  esac
done
exit $failed
