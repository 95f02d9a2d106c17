# Sourced by the steps that check the release that the step release makes,
# after .ci/common.bash: where it is, the home that it is made at, and the
# checks that several of them make.

# shellcheck disable=SC2034 # for the steps
# The home of test values that the release is made at.
ci_repository=CI-Owner/matchsticks-ci
ci_maintainer="CI Tester <ci@matchsticks.test>"
ci_homepage=https://ci-owner.github.io/matchsticks-ci/
appstream_id=io.github.ci_owner.matchsticks_ci

version=$(bash packaging/check_version)
name=matchsticks-$version
# The release, and its build: the unpacked source tarball with its build
# folders.
released=$PWD/build-release/release
first=$PWD/build-release/build/$name
if [[ ${1:-} != --making && (! -d $released || ! -d $first) ]]; then
    fail "the release of $version is not in build-release/: bash .ci/run release makes it"
fi

# A folder of the step's own, removed at its end.
work=$(mktemp -d)
trap 'rm -rf --one-file-system "$work"' EXIT

# The builds that a packager's machine runs are by a user who is not root,
# $builder, made by the first step that needs it and left.
builder=matchsticks-builder
make_builder() {
    if ! id -u "$builder" >/dev/null 2>&1; then
        useradd --system --user-group --home-dir /nonexistent --shell /usr/sbin/nologin "$builder"
    fi
    chmod a+x "$work"
}
# as_builder home command...: the command as a packager's machine runs a
# build: by $builder, with the folder home, which $builder owns, as its
# HOME, in a network namespace with loopback alone, and with no other
# environment than HOME and PATH, so not as CI.
as_builder() {
    unshare --net sh -c 'ip link set lo up && exec "$@"' sh \
        setpriv --reuid="$builder" --regid="$builder" --init-groups \
        env -i HOME="$1" PATH="$PATH" "${@:2}"
}

# check_static_game game architecture: the game needs no shared library and
# no program interpreter, only a Linux kernel, and is hardened as far as its
# ELF headers show.  hardening-check takes a static-pie program for a shared
# library and looks for the stack protector and checked buffer calls among
# the dynamic symbols, which a static program has not; the game is linked
# from the same objects as the .deb's, which it checks.  Debian's armhf C
# library has no start file for -static-pie, so that game is linked at a
# fixed address, and has no dynamic section to bind now.
check_static_game() {
    local elf_type
    readelf --wide --program-headers --dynamic "$1" >"$work/elf"
    if grep -E 'NEEDED|INTERP' "$work/elf"; then
        fail "$1 is not linked static"
    fi
    grep -q 'GNU_RELRO' "$work/elf" || fail "$1 has no read-only relocations"
    # The oldest kernel that it runs on, as the C library notes it: 3.2,
    # or 3.7 for arm64, which came later.
    readelf --notes "$1" | sed -n 's/^ *OS: Linux, ABI: //p' | tee "$work/kernel"
    if [[ $2 == arm64 ]]; then
        test "$(cat "$work/kernel")" = 3.7.0
    else
        test "$(cat "$work/kernel")" = 3.2.0
    fi
    elf_type=DYN
    if [[ $2 == armhf ]]; then
        elf_type=EXEC
    fi
    grep -q "Elf file type is $elf_type" "$work/elf" || fail "$1 is not of the type $elf_type"
    if [[ $elf_type == DYN ]] && ! grep -q -E 'FLAGS_1.*NOW PIE' "$work/elf"; then
        fail "$1 is not marked PIE and bound at start"
    fi
}

# plays_in_root root game emulator: the game, a path inside root, plays
# there with nothing else that root holds, entered with chroot.  The other
# machines' games run there under qemu-user's static build, copied in
# beside them: qemu-user outside, even with an empty -L, would take what
# the root lacks from this system, which has those machines' C libraries.
# emulator is the machine's, or "-" for this one.
plays_in_root() {
    if [[ $3 != - ]]; then
        cp "$(command -v "$3-static")" "$1/"
        plays_the_game chroot "$1" "/$3-static" "$2"
    else
        plays_the_game chroot "$1" "$2"
    fi
}

# The packages' shared files, as packaging/ has them.
same_shared_files() {
    local file
    for file in applications/matchsticks.desktop icons/hicolor/scalable/apps/matchsticks.svg; do
        cmp "$1/usr/share/$file" "packaging/${file##*/}"
    done
    cmp "$1/usr/share/metainfo/$appstream_id.metainfo.xml" "$first/build-$2/home/$appstream_id.metainfo.xml"
}

# layout package: the files that the package (deb, rpm or tgz) installs,
# as packaging/layout lists them, under its prefix, in sorted order.
layout() {
    awk -v package="$1" -v id="$appstream_id" '!/^#/ && index("," $1 ",", "," package ",") {
        sub(/APPSTREAM_ID/, id, $2); print $2 }' packaging/layout | sort
}

# game package: where the package installs the game, under its prefix.
game() {
    layout "$1" | grep -E '^(bin|games)/'
}

# attestation_bundle workflow ref runner commit subject...: a stand-in for
# the bundle that actions/attest-build-provenance makes, as .ci/gh_stand_in
# reads one: one attestation whose subject is the subjects, each a file by
# its name and SHA-256, or an image, NAME@sha256:HEX, by its digest, by
# the workflow (OWNER/NAME/PATH) for the ref and the commit on that runner.
attestation_bundle() {
    local subject
    for subject in "${@:5}"; do
        if [[ -f $subject ]]; then
            jq -n --arg name "$subject" --arg sha256 "$(sha256sum <"$subject" | cut -d ' ' -f 1)" \
                '{name: $name, digest: {sha256: $sha256}}'
        else
            jq -n --arg name "${subject%@sha256:*}" --arg sha256 "${subject##*@sha256:}" \
                '{name: $name, digest: {sha256: $sha256}}'
        fi
    done | jq -c -s --arg workflow "$1" --arg ref "$2" --arg runner "$3" --arg commit "$4" \
        '{subject: ., certificate: {workflow: $workflow, ref: $ref, runner: $runner, commit: $commit}}'
}
