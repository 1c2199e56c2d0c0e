#!/usr/bin/env bash
# scripts/setup-deps.sh against stand-ins for dpkg-query, apt-get and the service tools:
# which packages each set installs, that nothing is asked when nothing is missing, that
# no service is left enabled, and that the policy-rc.d which keeps services from starting
# during the install is gone on every way out (success, failure, interrupt) unless it was
# there before.
set -euo pipefail
source_dir=$(realpath "$1")
scratch=$(realpath -m "$2")/setup-deps-check
rm -rf "$scratch"
mkdir -p "$scratch/bin"
fail() { echo "setup-deps check: $*; kept $scratch for looking at" >&2; exit 1; }

# dpkg-query: every package is installed but those in $STUB_MISSING.
cat >"$scratch/bin/dpkg-query" <<'EOF'
#!/bin/sh
pkg=$3
for m in $STUB_MISSING; do [ "$m" = "$pkg" ] && exit 1; done
printf 'install ok installed'
EOF
# apt-get: records its arguments and whether a denying policy-rc.d was in place; fails
# or interrupts the script when told to.
cat >"$scratch/bin/apt-get" <<'EOF'
#!/bin/sh
policy=absent
if [ -x "$TRAWLIX_POLICY_RC_D" ]; then "$TRAWLIX_POLICY_RC_D" nginx start; policy="denies:$?"; fi
echo "apt-get $* [$policy]" >>"$STUB_LOG"
case "$1:$STUB_APT" in
install:fail) exit 100 ;;
install:interrupt) kill -TERM "$PPID"; exit 0 ;;
esac
exit 0
EOF
for tool in systemctl update-rc.d; do
    printf '#!/bin/sh\necho "%s $*" >>"$STUB_LOG"\n' "$tool" >"$scratch/bin/$tool"
done
printf '#!/bin/sh\necho 0\n' >"$scratch/bin/id"
chmod +x "$scratch/bin/"*

policy=$scratch/policy-rc.d
log=$scratch/log
run() {  # missing apt-mode args...
    local missing=$1 mode=$2
    shift 2
    rm -f "$log"
    touch "$log"
    STUB_MISSING=$missing STUB_APT=$mode STUB_LOG=$log TRAWLIX_POLICY_RC_D=$policy \
        PATH="$scratch/bin:$PATH" bash "$source_dir/scripts/setup-deps.sh" "$@" \
        >"$scratch/out" 2>&1
}
expect_log() {  # what expected
    [ "$(cat "$log")" = "$2" ] || fail "$1: the calls were
$(cat "$log")
and not
$2"
}

# Nothing missing: no apt-get, no policy file, no root needed.
run "" ok --tests || fail "nothing missing: exit $?"
expect_log "nothing missing" ""
[ ! -e "$policy" ] || fail "nothing missing: a policy-rc.d was left"

# The run set: a test package that is missing is not installed.
run "fonts-nanum nginx-light clang-14" ok || fail "run set: exit $?"
expect_log "run set" "apt-get update -q [denies:101]
apt-get install -y -q fonts-nanum [denies:101]"
[ ! -e "$policy" ] || fail "run set: the policy-rc.d was left"

# The test set: both sets' missing packages; nginx's service disabled and masked.
run "fonts-nanum nginx-light clang-14" ok --tests || fail "test set: exit $?"
sysv=""
[ -e /etc/init.d/nginx ] && sysv=$'\nupdate-rc.d nginx disable'
expect_log "test set" "apt-get update -q [denies:101]
apt-get install -y -q fonts-nanum clang-14 nginx-light [denies:101]
systemctl disable nginx.service
systemctl mask nginx.service
systemctl stop nginx.service$sysv"
[ ! -e "$policy" ] || fail "test set: the policy-rc.d was left"

# A failed install and an interrupted one: the policy-rc.d goes all the same.
for mode in fail interrupt; do
    if run "nginx-light" "$mode" --tests; then fail "$mode: exit 0"; fi
    [ ! -e "$policy" ] || fail "$mode: the policy-rc.d was left"
    grep -q "^apt-get install" "$log" || fail "$mode: apt-get install was not called"
done

# A policy-rc.d of the machine's own stays as it was.
printf '#!/bin/sh\nexit 101\n# own\n' >"$policy"
chmod +x "$policy"
run "fonts-nanum" ok || fail "own policy: exit $?"
grep -q '^# own$' "$policy" || fail "own policy: the machine's policy-rc.d was changed or removed"

# An unknown argument is refused before anything is asked.
if run "fonts-nanum" ok --bogus; then fail "an unknown argument was accepted"; fi
expect_log "unknown argument" ""

rm -rf "$scratch"
echo "setup-deps check: ok"
