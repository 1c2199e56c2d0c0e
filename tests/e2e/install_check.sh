#!/usr/bin/env bash
# Installs the built tree into a scratch prefix and checks the layout a user gets: both
# programs side by side, and a menu entry that starts Updrift from that prefix. Then it
# runs the installed programs offscreen: Trawlix reaches its event loop, and Updrift,
# pointed at a loopback update server with nothing to update, ends with 18 and starts
# the installed Trawlix.
set -euo pipefail
build=$1
prefix=$(realpath -m "$build")/install-check
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
fail() { echo "install check: $*; kept $prefix for looking at" >&2; exit 1; }
for program in Trawlix Updrift trawlix-crawl; do
    [ -x "$prefix/bin/$program" ] || fail "no $prefix/bin/$program"
done
entry=$prefix/share/applications/trawlix-updrift.desktop
[ -f "$entry" ] || fail "no menu entry $entry"
grep -qx "Exec=$prefix/bin/Updrift" "$entry" || fail "menu entry does not start $prefix/bin/Updrift"
grep -qx "Type=Application" "$entry" || fail "menu entry is not an application"
[ -f "$prefix/share/icons/hicolor/64x64/apps/updrift.png" ] || fail "no menu icon"

export QT_QPA_PLATFORM=offscreen XDG_CACHE_HOME=$prefix/cache
work=$prefix/work
mkdir -p "$work"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT

# A Qt program waiting for events sits in one of these calls on its main thread.
in_event_loop() {  # pid
    local call
    call=$(cut -d' ' -f1 "/proc/$1/syscall" 2>/dev/null) || return 1
    case "$call" in 7 | 232 | 271 | 281) return 0 ;; *) return 1 ;; esac
}
wait_event_loop() {  # pid what
    for _ in $(seq 300); do
        kill -0 "$1" 2>/dev/null || fail "$2 ended before its window was up: $(cat "$work/$2.err")"
        in_event_loop "$1" && return 0
        sleep 0.1
    done
    fail "$2 did not reach its event loop within 30 s"
}
installed_trawlix_pids() {
    local pid
    for pid in $(pgrep -x Trawlix); do
        if [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$prefix/bin/Trawlix" ]; then
            echo "$pid"
        fi
    done
}

"$prefix/bin/Trawlix" >"$work/Trawlix.err" 2>&1 &
pids+=($!)
wait_event_loop $! Trawlix
# Updrift starts no second Trawlix beside a running one of the same folder: end this one.
kill -TERM "${pids[0]}"
wait "${pids[0]}" 2>/dev/null || true

# The update server: a manifest that matches version.ini, so nothing is downloaded.
command -v python3 >/dev/null || fail "python3 is needed for the loopback update server"
mkdir -p "$work/site/up"
printf '[Config]\nVersion=2\n\n[updatefiles]\nNumber=1\nupdatefile0:Ver=7\nupdatefile0:Name=a.txt\n' \
    >"$work/site/up/manifest.ini"
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$work/site" >"$work/server.log" 2>&1 &
pids+=($!)
port=""
for _ in $(seq 100); do
    port=$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$work/server.log" | head -n 1)
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || fail "the loopback update server did not start: $(cat "$work/server.log")"
printf '[Config]\r\nVersion=1\r\nUrl=http://127.0.0.1:%s/up\r\nName=manifest\r\nType=ini\r\n\r\n[updatefiles]\r\nupdatefile0:Ver=7\r\n' \
    "$port" >"$prefix/bin/version.ini"
# Without a default route Updrift's connectivity test asks a person: that half is skipped,
# and ctest says so.
if ! ip route show default 2>/dev/null | grep -q .; then
    cleanup
    trap - EXIT
    rm -rf "$prefix"
    echo "install check: Updrift not run, this machine has no default route"
    exit 77
else
    code=0
    timeout 60 "$prefix/bin/Updrift" >"$work/Updrift.err" 2>&1 || code=$?
    [ "$code" = 18 ] || fail "installed Updrift ended with $code, not 18: $(cat "$work/Updrift.err")"
    grep -q 'GET /up/manifest.ini' "$work/server.log" || fail "Updrift did not ask for the manifest"
    started=""
    for _ in $(seq 300); do
        started=$(installed_trawlix_pids | head -n 1)
        [ -n "$started" ] && break
        sleep 0.1
    done
    [ -n "$started" ] || fail "Updrift did not start the installed Trawlix"
    pids+=("$started")
    wait_event_loop "$started" Trawlix-from-Updrift
fi
cleanup
trap - EXIT
rm -rf "$prefix"
echo "install check: ok"
