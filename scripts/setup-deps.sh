#!/usr/bin/env bash
# Installs the Debian packages that are missing, and only those: a second run asks dpkg and
# touches no network.
#   setup-deps.sh           what building and running the three programs needs
#   setup-deps.sh --tests   that, and what the tests, the benchmarks and formatting add
# Installing needs root (or sudo); with nothing missing it needs neither.
# No service is started while packages are installed, and the services of the packages
# the tests bring (nginx: the tests run their own, in the foreground) are disabled and
# masked, so nothing listens on this machine once the script has ended.
set -euo pipefail

usage() {
    echo "usage: $0 [--tests]" >&2
    exit 2
}
with_tests=0
case "${1:-}" in
"") ;;
--tests) with_tests=1 ;;
*) usage ;;
esac
[ $# -le 1 ] || usage

# Building and running: compiler and build tools, Qt, TinyXML, libcurl (Updrift's
# downloads), OpenSSL (https), libidn2 (host names), utf8proc (file names), the Qt
# platform plugins and translations, a Korean font, xdg-open (opening a result) and the
# system's certificate authorities.
run_packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-qpa-plugins libgl-dev
    libtinyxml-dev
    libcurl4-openssl-dev
    libssl-dev openssl ca-certificates
    libidn2-dev
    libutf8proc-dev qt6-translations-l10n
    fonts-nanum xdg-utils
)
# The tests and benchmarks: the second compiler with its sanitizers and fuzzer, GoogleTest
# and Google Benchmark, the loopback web server and the tools the tests and benchmark
# scripts call, the package check's tools (file for the dependency scan, gio to launch a
# menu entry), window-manager tests (Xvfb, openbox), FUSE, the resource images' generator,
# and clang-format.
test_packages=(
    clang-14 libclang-rt-14-dev clang-format
    libgtest-dev libgmock-dev libbenchmark-dev
    nginx-light curl wget python3 iproute2 procps
    file libglib2.0-bin openbox xvfb fuse3
    imagemagick
)
# Services a package of ours installs: disabled and masked when this script installed it.
declare -A package_services=([nginx-light]=nginx)

packages=("${run_packages[@]}")
[ $with_tests = 1 ] && packages+=("${test_packages[@]}")

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q '^install ok installed$'
}

missing=()
for p in "${packages[@]}"; do
    installed "$p" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        echo "These packages are missing: ${missing[*]}" >&2
        echo "Installing them needs root: run this as root, or install and set up sudo." >&2
        exit 1
    fi
    sudo=(sudo)
fi

# While packages install, a policy-rc.d that denies every start keeps their services from
# starting. Ours is removed on every way out, a failure or an interrupt included; one that
# was there before is left alone.
policy=${TRAWLIX_POLICY_RC_D:-/usr/sbin/policy-rc.d}
remove_policy=0
cleanup() {
    if [ $remove_policy = 1 ]; then
        "${sudo[@]}" rm -f "$policy"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
if [ ! -e "$policy" ]; then
    remove_policy=1
    printf '#!/bin/sh\nexit 101\n' | "${sudo[@]}" tee "$policy" >/dev/null
    "${sudo[@]}" chmod +x "$policy"
fi

"${sudo[@]}" apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"

for p in "${missing[@]}"; do
    service=${package_services[$p]:-}
    [ -n "$service" ] || continue
    echo "Disabling the $service service that $p installs (the tests run their own)"
    if command -v systemctl >/dev/null; then
        # Works without a running systemd too: it only changes the unit links.
        "${sudo[@]}" systemctl disable "$service.service" >/dev/null 2>&1 || true
        "${sudo[@]}" systemctl mask "$service.service" >/dev/null
        "${sudo[@]}" systemctl stop "$service.service" >/dev/null 2>&1 || true
    fi
    if command -v update-rc.d >/dev/null && [ -e "/etc/init.d/$service" ]; then
        "${sudo[@]}" update-rc.d "$service" disable >/dev/null 2>&1 || true
    fi
done
