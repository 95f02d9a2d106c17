# Sourced by .ci/run and each of its steps, in the project's root.
# shellcheck source=packaging/common.bash
source packaging/common.bash

# Where a step failed, for the last line of .ci/run: the file, line and
# command, noted in the file that ci_failure_note names.  Only the step's
# own shell notes it: there, with set -e, the first failure ends the step,
# where one in a command substitution may not end anything.  The ERR trap
# reaches into functions (set -E); fail notes its caller.  Where that is
# in a file that the step sources, the step's line that called it too.
note_failure() {
    local from=
    if [[ -n ${ci_failure_note:-} && $BASHPID == "$$" ]]; then
        if [[ $1 != "${BASH_SOURCE[-1]}" ]]; then
            from=" (from ${BASH_SOURCE[-1]}:${BASH_LINENO[-2]})"
        fi
        printf '%s:%s: %s%s\n' "$1" "$2" "${3//$'\n'/ }" "$from" >"$ci_failure_note"
    fi
}
set -E
trap 'note_failure "${BASH_SOURCE[0]}" "$LINENO" "$BASH_COMMAND"' ERR

# shellcheck disable=SC2034 # for the steps
# The steps build with two jobs, as CI's machines have two cores.
jobs=2

# commands_in file [heading]: the first block of commands in the file, or
# the first after the heading, one command a line.  The README's first
# two are the one that builds and starts the game and the one that builds
# and runs every test.
commands_in() {
    awk -v heading="${2:-}" '
        heading != "" && !found { found = $0 == heading; next }
        /^```/ { if (inside) exit; inside = 1; next }
        inside' "$1"
}

# The documented game, as at a terminal.
documented_game=$PWD/tests/documented_game.txt

# plays_the_game command...: the command plays the documented game, with
# no terminal, under a time-out.  The dot after its output keeps the line
# breaks at its end, which $(...) would drop.
plays_the_game() {
    local played expected
    played=$(documented_game_input "$documented_game" | timeout 30 setsid -w "$@" && echo .)
    expected=$(documented_game_output "$documented_game" && echo .)
    diff <(printf '%s' "${expected%.}") <(printf '%s' "${played%.}")
}

# same fault expected actual: where actual is not expected, fails saying
# the fault in words, which a diff or a bare test would not, with what was
# expected and what was found.
same() {
    if [[ $3 != "$2" ]]; then
        fail "$1: expected ${2:-nothing}, found ${3:-nothing}"
    fi
}

# same_lines what list expected actual: where the lines of the file actual,
# what is listed there, are not those of the file expected, as the file
# list keeps them, in the same order, shows the diff and fails naming each
# line extra or missing.  Each file is read once, so may be a pipe.
same_lines() {
    local expected actual extra missing said=
    expected=$(cat "$3")
    actual=$(cat "$4")
    if [[ $actual != "$expected" ]]; then
        # The lines, each with its line break, and none of none.
        expected=${expected:+$expected$'\n'}
        actual=${actual:+$actual$'\n'}
        diff <(printf '%s' "$expected") <(printf '%s' "$actual") || true
        extra=$(comm -13 <(printf '%s' "$expected" | sort) <(printf '%s' "$actual" | sort) | paste -s -d ' ')
        missing=$(comm -23 <(printf '%s' "$expected" | sort) <(printf '%s' "$actual" | sort) | paste -s -d ' ')
        said=${extra:+ not listed there: $extra}${extra:+${missing:+;}}${missing:+ missing: $missing}
        fail "$1 is not as $2 lists it:${said:- the same lines, in another order or one twice}"
    fi
}

# clang-tidy counts on stderr the warnings that it did not show; its
# findings go to stdout.
tidy() {
    clang-tidy --quiet "$@" 2> >(grep -v 'warnings generated' >&2)
}
