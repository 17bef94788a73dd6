#!/usr/bin/env bash
# Starts or stops a JACK server with the dummy back end for the tests that need real audio and MIDI devices.
#   jack-dummy.sh start <server name> <state folder> [period] [rate] [sync]
#                                                      starts it (period in frames, 64 by default; sample rate
#                                                      in Hz, 44100 by default; "sync" for a server that waits
#                                                      for every client each cycle) and waits until clients can
#                                                      connect
#   jack-dummy.sh stop  <server name> <state folder>   stops the server this script started
set -euo pipefail

action="$1"
server="$2"
state="$3"
period="${4:-64}"
rate="${5:-44100}"
# Asynchronous by default: a client that is late for its cycle misses it, and the MIDI events and audio of that
# cycle never reach it. A test that records what a player sent it through a chain of clients wants every cycle
# run by every client, however busy the machine: a synchronous server waits for them (up to the timeout) and
# only its wall-clock deadlines slip. A client's activation under load can wait ten timeouts, hence not longer.
mode=()
if [ "${6:-}" = sync ]; then
  mode=(--sync --timeout 2000)
fi
full_wait_seconds=300 # how long a start waits for room among the machine's JACK servers
pidfile="$state/$server.pid"
log="$state/$server.log"

case "$action" in
start)
  mkdir -p "$state"
  # A server of this name left over from an interrupted run goes first.
  "$0" stop "$server" "$state" || true
  # --no-realtime: the tests need no real-time scheduling and CI machines may not grant it. Servers share a
  # registry in shared memory, so a start that collides with another server's start is tried again. The registry
  # holds eight servers for the whole machine: while others fill it (another build tree's tests, a user's own
  # servers) the start waits up to a few minutes for one of them to end, as a run of tests would wait for a lock.
  attempt=0
  until [ "$attempt" -ge 3 ]; do
    jackd --no-realtime "${mode[@]}" --name "$server" -d dummy -r "$rate" -p "$period" >"$log" 2>&1 &
    pid=$!
    echo "$pid" >"$pidfile"
    for _ in $(seq 100); do
      if [ "$(jack_wait --server "$server" --check 2>/dev/null)" = "running" ]; then
        exit 0
      fi
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    "$0" stop "$server" "$state" || true
    if grep -q "too many servers already active" "$log" && [ "$SECONDS" -lt "$full_wait_seconds" ]; then
      [ -n "${told_full:-}" ] || echo "jack-dummy: the machine runs all the JACK servers it can; waiting for room" >&2
      told_full=1
      sleep 1
      continue
    fi
    attempt=$((attempt + 1))
    echo "jack-dummy: server $server did not start (attempt $attempt)" >&2
    cat "$log" >&2
    sleep 0.5
  done
  exit 1
  ;;
stop)
  [ -f "$pidfile" ] || exit 0
  pid="$(cat "$pidfile")"
  rm -f "$pidfile"
  if kill "$pid" 2>/dev/null; then
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || exit 0
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
  fi
  ;;
*)
  echo "usage: $0 start|stop <server name> <state folder> [period] [rate]" >&2
  exit 2
  ;;
esac
