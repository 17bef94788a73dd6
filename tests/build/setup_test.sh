#!/usr/bin/env bash
# Tests of scripts/setup.sh on a stand-in machine: dpkg-query, apt-get, sudo and id are small scripts on PATH,
# so it runs as root and as a user, with and without sudo, with packages present or missing.
set -uo pipefail
SETUP="$(cd "$(dirname "$0")/../.." && pwd)/scripts/setup.sh"
BASH_BIN="$(command -v bash)"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# make_machine dir with_sudo: a PATH holding the stand-ins and the few real tools the script needs.
make_machine() {
  local bin="$1/bin"
  mkdir -p "$bin"
  for tool in bash env grep cat; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
  # A package is installed unless its name is in $FAKE_MISSING.
  cat >"$bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
pkg="${!#}"
for m in $FAKE_MISSING; do [ "$m" = "$pkg" ] && { echo -n "unknown ok not-installed"; exit 0; }; done
echo -n "install ok installed"
STUB
  cat >"$bin/id" <<'STUB'
#!/usr/bin/env bash
echo "${FAKE_UID}"
STUB
  # apt-get refuses anyone but root, as the real one does for update and install.
  cat >"$bin/apt-get" <<'STUB'
#!/usr/bin/env bash
[ "$FAKE_UID" -eq 0 ] || { echo "apt-get: are you root?" >&2; exit 100; }
echo "apt-get $* frontend=${DEBIAN_FRONTEND:-}" >>"$FAKE_LOG"
[ "$1" = install ] && [ -n "${FAKE_INSTALL_FAILS:-}" ] && exit 100
exit 0
STUB
  if [ "$2" = yes ]; then
    cat >"$bin/sudo" <<'STUB'
#!/usr/bin/env bash
echo "sudo" >>"$FAKE_LOG"
FAKE_UID=0 exec "$@"
STUB
  fi
  chmod +x "$bin"/*
}

failures=0
# case name uid sudo missing install_fails expected_exit expected_log
check() {
  local name="$1" uid="$2" sudo="$3" missing="$4" fails="$5" want_rc="$6" want_log="$7"
  local dir="$WORK/$name"
  make_machine "$dir" "$sudo"
  : >"$dir/log"
  PATH="$dir/bin" FAKE_UID="$uid" FAKE_MISSING="$missing" FAKE_LOG="$dir/log" FAKE_INSTALL_FAILS="$fails" \
    "$BASH_BIN" "$SETUP" >"$dir/out" 2>&1
  local rc=$?
  local log
  log="$(cat "$dir/log")"
  if [ "$rc" -ne "$want_rc" ] || [ "$log" != "$want_log" ]; then
    echo "FAIL $name: exit $rc (want $want_rc)"
    echo "  log:  ${log//$'\n'/ | }"
    echo "  want: ${want_log//$'\n'/ | }"
    sed 's/^/  out: /' "$dir/out"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

UPDATE="apt-get update -qq frontend=noninteractive"
INSTALL="apt-get install -y -qq --no-install-recommends xvfb xdotool frontend=noninteractive"
check all_present_user 1000 yes "" "" 0 ""
check all_present_root 0 no "" "" 0 ""
check missing_root_no_sudo 0 no "xvfb xdotool" "" 0 "$UPDATE"$'\n'"$INSTALL"
check missing_user_sudo 1000 yes "xvfb xdotool" "" 0 "sudo"$'\n'"$UPDATE"$'\n'"sudo"$'\n'"$INSTALL"
check missing_user_no_sudo 1000 no "xvfb xdotool" "" 1 ""
check install_fails 0 no "xvfb xdotool" yes 100 "$UPDATE"$'\n'"$INSTALL"

[ "$failures" -eq 0 ]
