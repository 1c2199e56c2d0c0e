#!/usr/bin/env bash
# What a user gets, checked on the built tree <build>:
# 1. cmake --install into a prefix whose path holds a blank, quotes and a dollar sign: the
#    three programs side by side and a menu entry that starts that Updrift (launched by a
#    real desktop-entry reader). The installed Trawlix reaches its event loop offscreen,
#    and Updrift, pointed at a loopback update server with nothing to update, ends with
#    18 and starts the installed Trawlix.
# 2. The Debian package made by cpack: the programs, the menu entry that starts Trawlix
#    and its icon, the runtime dependencies declared; unpacked into a scratch root, its
#    Trawlix reaches its event loop offscreen.
set -euo pipefail
build=$(realpath "$1")
scratch=$build/install-check
rm -rf "$scratch"
mkdir -p "$scratch"
prefix="$scratch/user's \"programs\" \$HOME"
fail() { echo "install check: $*; kept $scratch for looking at" >&2; exit 1; }
for tool in cpack dpkg-deb gio python3 pgrep; do
    command -v "$tool" >/dev/null || fail "$tool is needed (scripts/setup-deps.sh --tests)"
done

cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$scratch/install.log")"
for program in Trawlix Updrift trawlix-crawl; do
    [ -x "$prefix/bin/$program" ] || fail "no $prefix/bin/$program"
done
entry=$prefix/share/applications/trawlix-updrift.desktop
[ -f "$entry" ] || fail "no menu entry $entry"
grep -qx "Type=Application" "$entry" || fail "menu entry is not an application"
[ -f "$prefix/share/icons/hicolor/64x64/apps/updrift.png" ] || fail "no menu icon"
[ ! -e "$prefix/share/applications/trawlix.desktop" ] || fail "the package's entry was installed"

export QT_QPA_PLATFORM=offscreen XDG_CACHE_HOME=$scratch/cache
work=$scratch/work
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
trawlix_pids_of() {  # program path
    local pid
    for pid in $(pgrep -x Trawlix); do
        if [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$1" ]; then
            echo "$pid"
        fi
    done
}
start_and_end_trawlix() {  # program path, what
    "$1" >"$work/$2.err" 2>&1 &
    local pid=$!
    pids+=("$pid")
    wait_event_loop "$pid" "$2"
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null || true
}

# Updrift starts no second Trawlix beside a running one of the same folder: this one ends.
start_and_end_trawlix "$prefix/bin/Trawlix" Trawlix

# The update server: a manifest that matches version.ini, so nothing is downloaded.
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
# and ctest says so at the end.
updrift_skipped=0
if ! ip route show default 2>/dev/null | grep -q .; then
    updrift_skipped=1
    echo "install check: Updrift not run, this machine has no default route"
else
    code=0
    timeout 60 "$prefix/bin/Updrift" >"$work/Updrift.err" 2>&1 || code=$?
    [ "$code" = 18 ] || fail "installed Updrift ended with $code, not 18: $(cat "$work/Updrift.err")"
    grep -q 'GET /up/manifest.ini' "$work/server.log" || fail "Updrift did not ask for the manifest"
    started=""
    for _ in $(seq 300); do
        started=$(trawlix_pids_of "$prefix/bin/Trawlix" | head -n 1)
        [ -n "$started" ] && break
        sleep 0.1
    done
    [ -n "$started" ] || fail "Updrift did not start the installed Trawlix"
    pids+=("$started")
    wait_event_loop "$started" Trawlix-from-Updrift
fi
cleanup
pids=()

# The menu entry as a desktop reads it: a stand-in in Updrift's place records how it
# was started.
mv "$prefix/bin/Updrift" "$prefix/bin/Updrift.real"
printf '#!/bin/sh\nprintf "%%s\\n" "$0" "$#" >"%s/launched"\n' "$work" >"$prefix/bin/Updrift"
chmod +x "$prefix/bin/Updrift"
env -u DISPLAY -u WAYLAND_DISPLAY gio launch "$entry" >"$work/gio.err" 2>&1 ||
    fail "the menu entry could not be launched: $(cat "$work/gio.err"); $(grep '^Exec=' "$entry")"
for _ in $(seq 300); do
    [ -s "$work/launched" ] && break
    sleep 0.1
done
[ "$(cat "$work/launched" 2>/dev/null)" = "$prefix/bin/Updrift"$'\n'0 ] ||
    fail "the menu entry did not start $prefix/bin/Updrift: $(grep '^Exec=' "$entry")"

# The Debian package, made from the same tree.
package_dir=$scratch/package
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$package_dir" >"$scratch/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$scratch/cpack.log")"
debs=("$package_dir"/*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}
depends=$(dpkg-deb -f "$deb" Depends)
for dependency in libqt6widgets6 libcurl4 libssl3 libtinyxml2.6.2v5 qt6-qpa-plugins xdg-utils; do
    grep -q "\b$dependency\b" <<<"$depends" || fail "the package does not depend on $dependency: $depends"
done
root=$scratch/root
dpkg-deb -x "$deb" "$root"
for program in Trawlix Updrift trawlix-crawl; do
    [ -x "$root/usr/bin/$program" ] || fail "the package has no /usr/bin/$program"
done
system_entry=$root/usr/share/applications/trawlix.desktop
[ -f "$system_entry" ] || fail "the package has no menu entry"
grep -qx 'Exec="/usr/bin/Trawlix"' "$system_entry" || fail "the package's entry does not start Trawlix"
grep -qx "Icon=trawlix" "$system_entry" || fail "the package's entry has no icon"
[ -f "$root/usr/share/icons/hicolor/48x48/apps/trawlix.png" ] || fail "the package has no icon"
[ ! -e "$root/usr/share/applications/trawlix-updrift.desktop" ] ||
    fail "the package holds the per-user entry"
"$root/usr/bin/trawlix-crawl" --help >/dev/null || fail "the packaged trawlix-crawl --help failed"
start_and_end_trawlix "$root/usr/bin/Trawlix" Trawlix-from-package

cleanup
trap - EXIT
rm -rf "$scratch"
if [ $updrift_skipped = 1 ]; then
    exit 77
fi
echo "install check: ok"
