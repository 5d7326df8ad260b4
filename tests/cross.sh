#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds translitor and lat2cyr for s390x (big-endian) and aarch64
# with Debian's cross compilers, runs the unit tests of both filters, of
# support/ and the linkage test under qemu-user, and compares both filters'
# output, standard error and exit status byte for byte with a build for
# this machine, in seven locales, on the inputs of tests/cross_inputs.py.
#
#   tests/cross.sh [TARGET...]        (TARGET: s390x, aarch64; default both)
#
# Everything is made under build-cross/ (CROSS_DIR); a second run reuses
# the run-time roots, GoogleTest and the locales made there. JOBS limits
# the parallel jobs (default: the number of CPUs). The missing Debian
# packages are installed first when run as root.
#
# Each target runs in a user and mount namespace of its own, where qemu is
# registered with binfmt_misc for the target's programs (Linux 6.7 and
# later give each user namespace its own binfmt_misc), so that a target
# program that a test starts runs too; the host's binfmt_misc is never
# touched. Where the kernel cannot do that, every target program runs
# through qemu explicitly, as CMAKE_CROSSCOMPILING_EMULATOR has ctest do.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
cross_dir=$(realpath -m "${CROSS_DIR:-build-cross}")
jobs=${JOBS:-$(nproc)}

# Each target's Debian architecture, the binfmt_misc magic and mask of the
# ELF header of its executables and PIEs, and its byte order. Its compiler
# is g++-TARGET-linux-gnu, its emulator qemu-TARGET.
declare -A debian_arch=([s390x]=s390x [aarch64]=arm64)
declare -A elf_magic=(
    [s390x]='\x7fELF\x02\x02\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x16'
    [aarch64]='\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00')
declare -A elf_mask=(
    [s390x]='\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff'
    [aarch64]='\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff')
declare -A byte_order=([s390x]=big [aarch64]=little)
# The number of the kernel's first user namespace, whose binfmt_misc is
# the host's.
initial_user_namespace=4026531837

# The locales of the comparison: NAME SOURCE CHARMAP. C is the C
# library's own. ISO-8859-2 and GB18030 hold the Latin letters; the others
# do not, and BIG5-HKSCS is converted a line at a time.
locales=(
    "C.UTF-8 C UTF-8"
    "sr_RS.UTF-8 sr_RS UTF-8"
    "cross.ISO-8859-2 hr_HR ISO-8859-2"
    "cross.ISO-8859-5 ru_RU ISO-8859-5"
    "cross.GB18030 zh_CN GB18030"
    "cross.BIG5-HKSCS zh_HK BIG5-HKSCS"
)
# The inputs of all/ run in every locale, those of every length in three:
# one without conversion, one with, and one converted a line at a time.
declare -A set_locales=(
    [all]="C C.UTF-8 sr_RS.UTF-8 cross.ISO-8859-2 cross.ISO-8859-5
           cross.GB18030 cross.BIG5-HKSCS"
    [lengths]="C.UTF-8 cross.ISO-8859-2 cross.BIG5-HKSCS")
filters=(translitor lat2cyr)
# The unit tests of both filters and of support/: every target of these
# directories, so that a new test there is built and run too; and the
# linkage test of tests/.
test_dirs=(translitor lat2cyr support)

# ------------------------------------------------------------ run a filter

# Where a filter of a build lives.
filter_path() { # BUILD FILTER
    case $2 in
    translitor) echo "$1/translitor/translitor" ;;
    lat2cyr) echo "$1/tree/bin/lat2cyr" ;;
    esac
}

# Runs one filter on one input; the output, standard error and exit status
# go to OUT.out, OUT.err and OUT.status. The program is called as
# ./NAME in its own directory, so that its messages are the same from every
# build. LAUNCH is empty, or the emulator and its options.
run_filter() { # PROGRAM LOCALE INPUT OUT
    local program=$1 locale=$2 input=$3 out=$4 status=0
    mkdir -p "$(dirname "$out")"
    # shellcheck disable=SC2086
    env -i -C "$(dirname "$program")" PATH=/usr/bin:/bin LC_ALL="$locale" \
        LOCPATH="$LOCPATH" ${QEMU_LD_PREFIX:+QEMU_LD_PREFIX=$QEMU_LD_PREFIX} \
        timeout 300 $LAUNCH "./${program##*/}" \
        <"$input" >"$out.out" 2>"$out.err" || status=$?
    echo "$status" >"$out.status"
}
export -f run_filter

# Runs both filters of BUILD over each set of inputs in the locales of the
# set, results under OUT.
run_filters() { # BUILD OUT
    local build=$1 out=$2 filter program set locale input
    rm -rf "$out"
    {
        for filter in "${filters[@]}"; do
            program=$(filter_path "$build" "$filter")
            for set in all lengths; do
                for locale in ${set_locales[$set]}; do
                    for input in "$cross_dir/inputs/$set"/*; do
                        printf '%s\0' "$program" "$locale" "$input" \
                            "$out/$filter/$locale/$set-${input##*/}"
                    done
                done
            done
        done
    } | xargs -0 -n 4 -P "$jobs" bash -c 'run_filter "$@"' run
}

# ------------------------------------------------- inside a target's namespace

# Registers qemu for the target in this namespace's own binfmt_misc, and
# says whether the target's programs then run as they are, and this
# machine's still do. The kernel decodes the \x escapes itself.
register_qemu() { # TARGET BUILD
    local target=$1 build=$2
    # Never the host's: only in a user namespace that the outer part made,
    # never in the one it runs in, nor in the kernel's first.
    local own
    own=$(readlink /proc/self/ns/user) || return 1
    [[ -n ${CROSS_OUTER_USERNS:-} && $own != "$CROSS_OUTER_USERNS" &&
        $own != "user:[$initial_user_namespace]" ]] &&
        mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>/dev/null &&
        printf '%s' ":qemu-$target:M::${elf_magic[$target]}:${elf_mask[$target]}:/usr/bin/qemu-$target:FP" \
            >/proc/sys/fs/binfmt_misc/register &&
        "$build/translitor/translitor" --version >/dev/null 2>&1 &&
        /bin/true
}

# The unit tests and the comparison of one target, in a user and mount
# namespace of its own where there can be one.
inside() { # TARGET
    local target=$1
    local build=$cross_dir/$target root=$cross_dir/$target-root
    export LOCPATH=$cross_dir/locales-${byte_order[$target]}
    export QEMU_LD_PREFIX=$root LAUNCH=
    if register_qemu "$target" "$build"; then
        echo "-- $target: qemu-$target registered with binfmt_misc in this" \
             "namespace"
    else
        echo "-- $target: qemu-$target cannot be registered in a binfmt_misc" \
             "of this step's own user namespace (that needs Linux 6.7 or" \
             "later): qemu runs each target program explicitly"
        unset QEMU_LD_PREFIX
        LAUNCH="qemu-$target -L $root"
    fi

    echo "-- $target: unit tests under qemu-user"
    local failed=0 dir
    for dir in "${test_dirs[@]}" tests; do
        local only=()
        [[ $dir == tests ]] && only=(--tests-regex '^(Programs/)?Linkage\.')
        ctest --test-dir "$build/$dir" -j "$jobs" --output-on-failure \
            "${only[@]}" || failed=1
        # What ctest does not show: why a test skipped.
        grep -h -A1 ': Skipped$' "$build/$dir/Testing/Temporary/LastTest.log" |
            grep -v -e ': Skipped$' -e '^--$' | sort | uniq -c |
            sed "s/^ *\([0-9]*\) /   skipped in $dir: \1 tests: /" || true
    done

    echo "-- $target: both filters on every input"
    run_filters "$build" "$cross_dir/out/$target"
    return $failed
}

if [[ ${1:-} == --inside ]]; then
    shift
    inside "$@"
    exit
fi

# ---------------------------------------------------------------- packages

targets=("$@")
((${#targets[@]})) || targets=(s390x aarch64)
# The Hunspell dictionaries are what the build makes lat2cyr's word sets from.
packages=(cmake g++ googletest locales python3 binutils qemu-user hunspell-sr
          hunspell-en-us)
for target in "${targets[@]}"; do
    [[ -n ${debian_arch[$target]:-} ]] || {
        echo "cross.sh: no such target: $target" >&2
        exit 2
    }
    packages+=("g++-$target-linux-gnu")
done
tests/install_packages.sh "${packages[@]}"

mkdir -p "$cross_dir"

# ------------------------------------------------------ the build for here

echo "-- this machine: the filters to compare with"
cmake -S . -B "$cross_dir/host" -DLEXORA_TESTS=OFF >/dev/null
cmake --build "$cross_dir/host" -j "$jobs" --target translitor lat2cyr \
    catalogues >/dev/null

# ----------------------------------------------------- run-time roots etc.

# The target's C library, libstdc++, gconv modules and C.UTF-8 locale, as
# its Debian installs them, unpacked from its packages into ROOT. apt works
# on a list of the target's packages of its own, so that the host's
# architectures and package lists stay as they are.
make_root() { # TARGET
    local target=$1 arch=${debian_arch[$1]}
    local root=$cross_dir/$target-root apt=$cross_dir/apt-$arch
    [[ -f $root/.complete ]] && return
    rm -rf "$root" "$apt"
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/debs"
    touch "$apt/status"
    local options=(-o "Dir::State::Lists=$apt/lists"
                   -o "Dir::State::status=$apt/status"
                   -o "Dir::Cache=$apt/cache" -o "APT::Architecture=$arch"
                   -o "APT::Architectures::=$arch" -o Debug::NoLocking=1
                   -o APT::Sandbox::User=root)
    apt-get -qq "${options[@]}" update
    (cd "$apt/debs" && apt-get -qq "${options[@]}" download \
        "libc6:$arch" "libc-bin:$arch" "libgcc-s1:$arch" "libstdc++6:$arch")
    local deb
    for deb in "$apt"/debs/*.deb; do
        dpkg-deb -x "$deb" "$root"
    done
    touch "$root/.complete"
}

# GoogleTest from Debian's sources, built with the target's compiler.
make_gtest() { # TARGET
    local target=$1 dir=$cross_dir/gtest-$1
    [[ -f $dir/prefix/lib/cmake/GTest/GTestConfig.cmake ]] && return
    cmake -S /usr/src/googletest -B "$dir" -DBUILD_GMOCK=OFF \
        -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/toolchain-$target.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$dir/prefix" \
        >/dev/null
    cmake --build "$dir" -j "$jobs" >/dev/null
    cmake --install "$dir" >/dev/null
}

# The locales of the comparison in one byte order, for LOCPATH. localedef
# exits with 1 for a warning and still writes the locale.
make_locales() { # big|little
    local dir=$cross_dir/locales-$1 entry name source charmap
    mkdir -p "$dir"
    for entry in "${locales[@]}"; do
        read -r name source charmap <<<"$entry"
        [[ -f $dir/$name/LC_CTYPE ]] ||
            localedef --"$1"-endian --no-archive -c -i "$source" \
                -f "$charmap" "$dir/$name" >/dev/null 2>&1 &
    done
    wait
    for entry in "${locales[@]}"; do
        read -r name _ <<<"$entry"
        [[ -f $dir/$name/LC_CTYPE ]] || {
            echo "cross.sh: localedef could not make $name in $dir" >&2
            exit 1
        }
    done
}

echo "-- run-time roots, GoogleTest and locales"
orders=(little)
for target in "${targets[@]}"; do
    make_root "$target"
    make_gtest "$target"
    orders+=("${byte_order[$target]}")
done
for order in $(printf '%s\n' "${orders[@]}" | sort -u); do
    make_locales "$order"
done

# Both targets' builds; each runs translitor and mo_compile through qemu
# to make the catalogues, and GoogleTest's test discovery.
for target in "${targets[@]}"; do
    echo "-- $target: build"
    cmake -S . -B "$cross_dir/$target" \
        -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/toolchain-$target.cmake" \
        -DLEXORA_TARGET_ROOT="$cross_dir/$target-root" \
        -DGTest_DIR="$cross_dir/gtest-$target/prefix/lib/cmake/GTest" \
        >/dev/null
    cmake --build "$cross_dir/$target" -j "$jobs" --target translitor \
        lat2cyr hostname pagefetch catalogues linkage_test >/dev/null
    for dir in "${test_dirs[@]}"; do
        cmake --build "$cross_dir/$target/$dir" -j "$jobs" >/dev/null
    done
done

# ------------------------------------------------------------- comparison

echo "-- inputs, and this machine's filters on them"
rm -rf "$cross_dir/inputs"
python3 tests/cross_inputs.py "$cross_dir/inputs" \
    "$cross_dir/host/po/sr@latin.po"
(
    export LOCPATH=$cross_dir/locales-little LAUNCH=
    run_filters "$cross_dir/host" "$cross_dir/out/host"
)

failed=()
CROSS_OUTER_USERNS=$(readlink /proc/self/ns/user)
export CROSS_OUTER_USERNS
for target in "${targets[@]}"; do
    namespace=(unshare --user --map-root-user --mount)
    "${namespace[@]}" true 2>/dev/null || namespace=()
    "${namespace[@]}" "$source_dir/tests/cross.sh" --inside "$target" ||
        failed+=("$target: tests")

    # Byte for byte: every run's output, messages and status, and the
    # catalogues that the target's own translitor and mo_compile made.
    runs=$(find "$cross_dir/out/host" -name '*.status' | wc -l)
    if diff -r -q "$cross_dir/out/host" "$cross_dir/out/$target" \
        >"$cross_dir/$target.diff"; then
        echo "-- $target: $runs runs of the filters give the same bytes"
    else
        echo "-- $target: runs that differ from this machine's:" >&2
        head -20 "$cross_dir/$target.diff" >&2
        failed+=("$target: $(wc -l <"$cross_dir/$target.diff") files differ")
    fi
    for file in po/sr@latin.po po/locale/sr/LC_MESSAGES/lexora-tools.mo \
        po/locale/sr@latin/LC_MESSAGES/lexora-tools.mo; do
        cmp "$cross_dir/host/$file" "$cross_dir/$target/$file" ||
            failed+=("$target: $file")
    done
done

if ((${#failed[@]})); then
    printf 'cross builds failed: %s\n' "${failed[@]}" >&2
    exit 1
fi
echo "-- cross builds: ${targets[*]} pass"
