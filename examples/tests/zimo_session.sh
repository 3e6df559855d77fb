#!/usr/bin/env bash
# Runs the example server on a local endpoint of its own and the Python
# example controller against it for one second; fails when either fails or
# the controller's output lacks the handshake or the sensor values.
#
#   zimo_session.sh <zimo_server> <zimo_controller.py> <model.korvo> <python message dir>
set -euo pipefail
server=$1 controller=$2 model=$3
export KORVO_ZIMO_PYTHON=$4
dir=$(mktemp -d)
endpoint="ipc://$dir/zimo.ipc"
"$server" "$model" "$endpoint" >"$dir/server.log" 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; rm -rf "$dir"' EXIT
/usr/bin/python3 "$controller" "$endpoint" 1 >"$dir/controller.log" 2>&1 || {
  cat "$dir/server.log" "$dir/controller.log"
  exit 1
}
cat "$dir/controller.log"
grep -q "^robot arm" "$dir/controller.log"
grep -q "  control event suction: Activated" "$dir/controller.log"
grep -q "    tool: position" "$dir/controller.log"
grep -q "a sensor request without a step: t = 1.000 s" "$dir/controller.log"
