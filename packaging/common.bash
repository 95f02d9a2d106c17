# Sourced by the scripts of packaging/ and .ci/: what they all say and do
# the same way.

# step words...: a heading in the log for what comes next.
step() {
    printf '\n== %s\n' "$*"
}

# fail words...: the words on stderr, and the end of the script; in CI's
# steps, noted as where the step failed (.ci/common.bash).
fail() {
    echo "$*" >&2
    if declare -F note_failure >/dev/null; then
        note_failure "${BASH_SOURCE[1]}" "${BASH_LINENO[0]}" "fail $*"
    fi
    exit 1
}

# needs_tools doing tool:package...: fails where a tool is missing, naming
# it with the Debian package that has it, as what the script is doing
# needs it.
needs_tools() {
    local doing=$1 tool
    shift
    for tool in "$@"; do
        if ! command -v "${tool%%:*}" >/dev/null; then
            fail "$doing needs ${tool%%:*} (Debian: ${tool#*:})"
        fi
    done
}

# machines: the Linux machines of the release, one a line, as
# packaging/machines lists them, without its comments: Debian's
# architecture, RPM's, the GNU triplet, the emulator ("-" where a field
# is empty), Arch Linux's architecture and the container's platform.
# Read as: while read -r architecture rpm_architecture triplet emulator
# arch_architecture platform; do ...; done < <(machines)
machines_table=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/machines
machines() {
    grep -v '^#' "$machines_table"
}

# other_machines: the same, but for this machine's: those that the game is
# cross-built for.
other_machines() {
    machines | awk '$3 != "-"'
}

# release_downloads version: the downloads that packaging/release makes of
# the version, one a line.
release_downloads() {
    local name=matchsticks-$1 architecture rpm_architecture
    printf '%s\n' "$name.tar.gz" "$name-win64.zip" "$name-web.zip"
    while read -r architecture rpm_architecture _; do
        printf '%s\n' "matchsticks_$1_$architecture.deb" "$name-1.$rpm_architecture.rpm" \
            "$name-Linux-$architecture.tar.gz"
    done < <(machines)
}

# project_homepage: the project's homepage, as packaging/home.cmake names it from
# MATCHSTICKS_REPOSITORY and MATCHSTICKS_MAINTAINER.
project_homepage() {
    cmake -DMATCHSTICKS_REPOSITORY="${MATCHSTICKS_REPOSITORY:-}" -DMATCHSTICKS_MAINTAINER="${MATCHSTICKS_MAINTAINER:-}" \
        -P packaging/home.cmake | sed -n 's/^matchsticks_homepage=//p'
}

# listed_sha256 folder file: the file's SHA-256 as the folder's SHA256SUMS
# lists it, which the file must match.
listed_sha256() {
    local listed
    listed=$(awk -v file="$2" '$2 == file || $2 == "*" file { print $1 }' "$1/SHA256SUMS")
    if [[ -z $listed ]]; then
        fail "$2 is not in $1/SHA256SUMS"
    fi
    if [[ $(sha256sum <"$1/$2" | cut -d ' ' -f 1) != "$listed" ]]; then
        fail "$2 does not match its SHA-256 in $1/SHA256SUMS"
    fi
    echo "$listed"
}

# plain_url url: fails unless the URL, ending in /, is a plain address:
# https://, or http:// to this machine's loopback alone (127.0.0.0/8,
# [::1] or localhost, for tests), a host name, a port, and a path of
# letters, digits and . _ ~ - in each of its parts.  apt, dnf and zypper
# take a space or a comma in a URL for the end of one and the start of
# another, $ for a variable and # for a comment.
plain_url() {
    local label='[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?'
    local octet='(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])'
    local plain="^(https://$label([.]$label)*|http://(127([.]$octet){3}|localhost|\\[::1\\]))(:[0-9]{1,5})?(/[A-Za-z0-9._~-]+)*/$"
    if [[ ! $1 =~ $plain ]]; then
        fail "$1 is not a plain https:// URL, or an http:// one to the loopback"
    fi
}

# xml_text: the text of the XML on stdin, without its tags, its entities
# read as the characters that they stand for, &amp; last.
xml_text() {
    sed 's/<[^>]*>//g; s/&lt;/</g; s/&gt;/>/g; s/&quot;/"/g; s/&apos;/'\''/g; s/&amp;/\&/g'
}

# metainfo_summary file: the summary that the AppStream metadata gives.
metainfo_summary() {
    sed -n 's|^ *<summary>\(.*\)</summary>$|\1|p' "$1" | xml_text
}

# project_version: the project's version, which lives in one place, the
# VERSION of project() in CMakeLists.txt of the folder that this is run in.
project_version() {
    sed -n 's/^project(matchsticks VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt
}

# newest_tag tag...: of the tags v<version>, the newest version's.
newest_tag() {
    printf '%s\n' "$@" | sort -V | tail -n 1
}

# github_repository: MATCHSTICKS_REPOSITORY, the project's repository on
# GitHub, OWNER/NAME; fails where it is not one.
github_repository() {
    if [[ ! ${MATCHSTICKS_REPOSITORY:-} =~ ^[A-Za-z0-9-]+/[A-Za-z0-9._-]+$ ]]; then
        fail "MATCHSTICKS_REPOSITORY is not a GitHub repository, OWNER/NAME"
    fi
    echo "$MATCHSTICKS_REPOSITORY"
}

# published_tags: the tags v<version> of the releases of
# MATCHSTICKS_REPOSITORY=OWNER/NAME that are published now, drafts and
# pre-releases aside, one a line, as gh lists them with its token GH_TOKEN.
published_tags() {
    local repository listed
    repository=$(github_repository)
    listed=$(gh release list --repo "$repository" --exclude-drafts --exclude-pre-releases \
        --limit 1000 --json tagName --jq '.[].tagName') || fail "gh could not list the releases"
    grep -E '^v[0-9]+(\.[0-9]+)*$' <<<"$listed" || true
}

# release_time: the time that a release's files carry, SOURCE_DATE_EPOCH,
# by default the time of the commit checked out, so that the same commit
# gives the same files.
release_time() {
    echo "${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}"
}

# The game that the manual page and the README document, from the file
# that has it as at a terminal, tests/documented_game.txt, where each
# prompt's line ends with what the player typed.  The functions below read
# it with what macOS has too (bash 3.2, BSD's awk).

# documented_prompt file: the prompt's second half, where the player
# types: the game's fourth line, the first prompt's, less what the player
# typed there.  Taken from the game itself, so that no script names it.
documented_prompt() {
    awk 'NR == 4 { sub(/[-+]?[0-9]+$/, ""); print; found = 1; exit } END { exit !found }' "$1" ||
        fail "$1 has no prompt on its fourth line"
}

# documented_win file: the game's last line, the computer's win.
documented_win() {
    tail -n 1 "$1"
}

# documented_game_input file: the player's entries, one a line.
documented_game_input() {
    local prompt
    prompt=$(documented_prompt "$1")
    awk -v prompt="$prompt" 'index($0, prompt) == 1 { print substr($0, length(prompt) + 1) }' "$1"
}

# documented_game_output file [entries]: what the game writes through a
# pipe, where nothing echoes the entries; with entries, a number, what it
# writes given that many entries and then the end of its input: the game
# up to the prompt after them, and the line break that it writes there.
documented_game_output() {
    local prompt
    prompt=$(documented_prompt "$1")
    awk -v prompt="$prompt" -v entries="${2:--1}" '
        index($0, prompt) != 1 { print; next }
        { printf "%s", prompt }
        taken++ == entries { print ""; exit }' "$1"
}

# documented_game_excerpt file transcript: whether the transcript, a file,
# shows consecutive lines of the documented game, each as it is there but
# for the last, which may be a prompt with nothing typed.
documented_game_excerpt() {
    local prompt
    prompt=$(documented_prompt "$1")
    awk -v prompt="$prompt" '
        FNR == NR { game[++lines] = $0; next }
        { shown[++length_shown] = $0 }
        END {
            for (first = 1; first + length_shown - 1 <= lines; first++) {
                for (at = 1; at <= length_shown; at++) {
                    line = game[first + at - 1]
                    if (shown[at] != line && !(at == length_shown && shown[at] == prompt && index(line, prompt) == 1)) {
                        break
                    }
                }
                if (at > length_shown) {
                    exit 0
                }
            }
            exit 1
        }' "$1" "$2"
}
