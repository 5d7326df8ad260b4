#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the README's two commands, in either order, as root in a fresh
# minimal Debian 12 root made with debootstrap, on a clone of this
# checkout's HEAD, and checks that another user is told what to install.
#
#   tests/package_fresh_root.sh [build-first|test-first] [MIRROR]
#
# As root, with debootstrap installed; it downloads Debian's packages from
# MIRROR (default: the first one apt uses). Not part of the test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
order=${1:-build-first}
mirror=${2:-$(cat /etc/apt/sources.list.d/*.sources \
    /etc/apt/sources.list 2>/dev/null |
    sed -n 's/^URIs: *//p; s/^deb \(http[^ ]*\) .*/\1/p' | head -n 1 || true)}
[[ $(id -u) == 0 ]] || { echo "$0: needs root" >&2; exit 1; }
command -v debootstrap >/dev/null || {
    echo "$0: needs debootstrap (apt-get install debootstrap)" >&2
    exit 1
}

root=$(mktemp -d /tmp/lexora-fresh-root-XXXXXX)
chmod 755 "$root"
cleanup() {
    umount -R "$root" 2>/dev/null || true
    rm -rf "$root"
}
trap cleanup EXIT

debootstrap --variant=minbase bookworm "$root" "$mirror" >/dev/null
# What every real machine has: a host table and a resolver for apt.
printf '127.0.0.1\tlocalhost\n::1\tlocalhost ip6-localhost ip6-loopback\n' \
    >"$root/etc/hosts"
cp /etc/resolv.conf "$root/etc/resolv.conf"
chroot "$root" sh -c 'apt-get update -qq && DEBIAN_FRONTEND=noninteractive
    apt-get install -y -qq --no-install-recommends git ca-certificates' \
    >/dev/null
git clone -q . "$root/src/lexora-tools"

mount --bind "$root" "$root"
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
mount -t sysfs sys "$root/sys"
mount -t tmpfs tmpfs "$root/dev/shm"
mount -t tmpfs tmpfs "$root/tmp"

inside() {
    chroot "$root" /usr/bin/env -i HOME=/root TERM=xterm \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        bash -c "cd /src/lexora-tools && $1"
}
first='./build.sh && printf "Љубав, ЊИВА и Џак\n" |
    LC_ALL=C.UTF-8 build/translitor/translitor'
second='tests/run.sh'

inside 'useradd -m builder'
if inside 'su builder -c ./build.sh' 2>"$root/tmp/user.err"; then
    echo "$0: ./build.sh ran as another user without its packages" >&2
    exit 1
fi
grep -q '^not installed: .*apt-get install ' "$root/tmp/user.err" || {
    echo "$0: the user was not told what to install:" >&2
    cat "$root/tmp/user.err" >&2
    exit 1
}

if [[ $order == test-first ]]; then
    set -- "$second" "$first"
else
    set -- "$first" "$second"
fi
for command in "$@"; do
    echo "== $command"
    start=$SECONDS
    inside "$command" >"$root/tmp/log" 2>&1 || {
        tail -n 40 "$root/tmp/log" >&2
        echo "$0: failed: $command" >&2
        exit 1
    }
    if [[ $command == "$first" ]] &&
        [[ $(tail -n 1 "$root/tmp/log") != 'Ljubav, NJIVA i Džak' ]]; then
        tail -n 5 "$root/tmp/log" >&2
        echo "$0: the example was not printed" >&2
        exit 1
    fi
    tail -n 3 "$root/tmp/log"
    echo "($((SECONDS - start)) s)"
done
echo "== both commands passed ($order)"
