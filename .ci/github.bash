# Sourced by the steps that run the release's publishing and channels'
# scripts with no GitHub, after .ci/release.bash.  GitHub is bare
# repositories in $github, which git reaches for https://github.com/, and
# the gh stand-in, which serves from $work/gh; git commits as the
# maintainer, as the workflow sets it; the workflow's steps run in a
# checkout of the project's scripts.

# shellcheck disable=SC2034,SC2154 # after .ci/release.bash, for the steps
mkdir "$work/bin"
cp .ci/gh_stand_in "$work/bin/gh"
github=$work/gh/github
export PATH=$work/bin:$PATH GH_STAND_IN=$work/gh MATCHSTICKS_REPOSITORY=$ci_repository \
    GIT_CONFIG_GLOBAL=$work/gitconfig GIT_CONFIG_NOSYSTEM=1
git config --global url."file://$github/".insteadOf https://github.com/
address=${ci_maintainer##*<}
git config --global user.name "${ci_maintainer% <*}"
git config --global user.email "${address%>}"
git config --global init.defaultBranch main
git config --global uploadpack.allowFilter true
owner=${ci_repository%/*}
maintainer="${ci_maintainer% <*} ${address%>}"

# repository OWNER/NAME branch path...: a repository on GitHub, its first
# commit of the paths (each a file of its own name) on the branch.
repository() {
    local seed=$work/seed/$1 path
    git init --quiet --bare --initial-branch="$2" "$github/$1"
    git init --quiet --initial-branch="$2" "$seed"
    for path in "${@:3}"; do
        mkdir -p "$(dirname "$seed/$path")"
        echo "$path" >"$seed/$path"
    done
    git -C "$seed" add .
    git -C "$seed" commit --quiet -m "The first"
    git -C "$seed" push --quiet "$github/$1" "$2"
}
# tip OWNER/NAME branch: the branch's commit.
tip() {
    git --git-dir="$github/$1" rev-parse --verify "refs/heads/$2"
}
# commit OWNER/NAME revision: the commit's author, message and parent,
# and what it changed.
commit() {
    git --git-dir="$github/$1" show --no-patch --format='%an %ae%n%s%n%P' "$2"
    git --git-dir="$github/$1" diff-tree --no-commit-id --name-status -r "$2"
}

# published TAG...: the releases published, newest first, and no draft.
published() {
    mkdir -p "$work/gh/releases"
    printf '%s\n' "$@" >"$work/gh/releases/tags"
    : >"$work/gh/releases/drafts"
}
# project_home: the project's repository, with the tag v$version pushed.
project_home() {
    repository "$ci_repository" main README.md
    git --git-dir="$github/$ci_repository" tag "v$version" main
}
# winget_home: winget's community repository, and the fork of it by the
# token's user, ci-fork, made before winget's master had its latest
# commit.
winget_home() {
    repository microsoft/winget-pkgs master manifests/a/Another/app/1.0/Another.app.yaml
    git clone --quiet --bare "$github/microsoft/winget-pkgs" "$github/ci-fork/winget-pkgs"
    echo later >"$work/seed/microsoft/winget-pkgs/later"
    git -C "$work/seed/microsoft/winget-pkgs" add later
    git -C "$work/seed/microsoft/winget-pkgs" commit --quiet -m "The latest"
    git -C "$work/seed/microsoft/winget-pkgs" push --quiet "$github/microsoft/winget-pkgs" master
    echo ci-fork >"$work/gh/user"
    echo "ci-fork/winget-pkgs microsoft/winget-pkgs" >"$work/gh/forks"
}
# aur_home: the AUR, bare repositories in $work/ssh/aur, empty as for a
# package that it has not yet, which the ssh stand-in reaches.
aur_home() {
    local package
    cp .ci/ssh_stand_in "$work/bin/ssh"
    export SSH_STAND_IN=$work/ssh
    for package in matchsticks matchsticks-bin; do
        git init --quiet --bare --initial-branch=master "$work/ssh/aur/$package.git"
    done
}

# A checkout of the project's scripts, where the workflow's steps run as
# GitHub's runner runs them, for the tag v$version: run_step job name.
checkout=$work/checkout
mkdir "$checkout"
ln -s "$PWD/packaging" "$PWD/CMakeLists.txt" "$checkout/"
run_step() {
    local run
    run=$(/usr/bin/python3 .ci/workflow_step.py .github/workflows/release.yml "$1" "$2")
    (cd "$checkout" && GITHUB_REF_NAME=v$version GITHUB_REPOSITORY=$ci_repository GH_TOKEN=stand-in \
        bash --noprofile --norc -e -o pipefail -c "$run")
}
