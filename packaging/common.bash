# Sourced by the scripts of packaging/ and .ci/: what they all say and do
# the same way.

# step words...: a heading in the log for what comes next.
step() {
    printf '\n== %s\n' "$*"
}

# fail words...: the words on stderr, and the end of the script.
fail() {
    echo "$*" >&2
    exit 1
}

# machines: the Linux machines of the release, one a line, as
# packaging/machines lists them, without its comments: Debian's
# architecture, RPM's, the GNU triplet and the emulator, "-" where a
# field is empty.  Read as: while read -r architecture rpm_architecture
# triplet emulator; do ...; done < <(machines)
machines() {
    grep -v '^#' "${BASH_SOURCE[0]%/*}/machines"
}
