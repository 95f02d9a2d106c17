# Sourced by the steps that make and check the apt and dnf repositories,
# after .ci/release.bash: the next version's packages, which the step
# new_version makes, keys made for the test, packaging/repositories run
# with them, and the sites served on 127.0.0.1.

# shellcheck disable=SC2034,SC2154 # after .ci/release.bash, for the steps
# The version after the release's, its last number one more.
last=${version##*.}
next=${version%"$last"}$((last + 1))
next_released=$PWD/build-release/next-release
if [[ ${1:-} != --making && ! -d $next_released ]]; then
    fail "the version $next is not in build-release/: bash .ci/run new_version makes it"
fi

# next_page folder: into the folder, the next version's web page's .zip,
# matchsticks-$next-web.zip: the release's page, its folder so named, and
# its index marked as the next version's, so that a step can tell the two.
next_page() {
    rm -rf "$work/next-page"
    mkdir "$work/next-page"
    unzip -q "$released/$name-web.zip" -d "$work/next-page"
    mv "$work/next-page/$name-web" "$work/next-page/matchsticks-$next-web"
    echo "<!-- $next -->" >>"$work/next-page/matchsticks-$next-web/index.html"
    (cd "$work/next-page" && zip -q -r -X "$(realpath "$1")/matchsticks-$next-web.zip" "matchsticks-$next-web")
}

# The keyring that the steps sign with, which holds the signing subkeys'
# secrets alone, as CI's SIGNING_KEY does; and keys, the primary keys'
# secrets, for adding subkeys and for the tests that need them.
export GNUPGHOME=$work/gnupg
keys=$work/keys
server=
# Whatever happens: the server stopped, gpg's agents too, and the files
# removed, never across into a file system mounted inside them.
clean_up() {
    local home
    if [[ -n $server ]]; then
        kill "$server" 2>/dev/null || true
    fi
    for home in "$GNUPGHOME" "$keys"; do
        if [[ -d $home ]]; then
            GNUPGHOME=$home gpgconf --kill all
        fi
    done
    rm -rf --one-file-system "$work"
}
trap clean_up EXIT

# in_keys gpg-argument...: gpg in the keyring of the primary keys, at
# key_time, by default in 2020, before any release, as a project's key is
# made.  The time stands still (!): a key made over more than a second
# would otherwise be from the future to the next call, which starts at
# key_time again, and gpg would refuse to add to it.
in_keys() {
    GNUPGHOME=$keys gpg --batch --quiet --passphrase '' \
        --faked-system-time "${key_time:-20200101T000000}!" "$@" 2> >(grep -v 'running with faked system time' >&2)
}
# new_key name [algorithm [usage [gpg-option...]]]: in $keys, the key
# "matchsticks name test key <name@example.org>", by default RSA of 3072
# bits that only certifies; its fingerprint on stdout.
new_key() {
    in_keys "${@:4}" --quick-generate-key "matchsticks $1 test key <$1@example.org>" "${2:-rsa3072}" "${3:-cert}" never
    GNUPGHOME=$keys fingerprint "$1"
}
# new_subkey key [algorithm [expiry [gpg-option...]]]: a signing subkey
# added to the key in $keys, by default RSA of 3072 bits, and its secret
# alone imported into GNUPGHOME; its fingerprint on stdout.
new_subkey() {
    local subkey
    in_keys "${@:4}" --quick-add-key "$1" "${2:-rsa3072}" sign "${3:-never}"
    subkey=$(GNUPGHOME=$keys gpg --batch --with-colons --list-keys "$1" |
        awk -F: '$1 == "fpr" { fingerprint = $10 } END { print fingerprint }')
    # gpg says how to move a stub's secret to a smartcard, which it is not.
    GNUPGHOME=$keys gpg --batch --export-secret-subkeys "$subkey!" |
        gpg --batch --quiet --import 2> >(grep -v "To migrate 'secring.gpg'" >&2)
    echo "$subkey"
}

# make_keys: the keys of the project and of another, each an RSA primary
# key that only certifies and an RSA signing subkey, as the project's is,
# and a third whose signing subkey is EdDSA; the fingerprints of the
# subkeys, which sign, in project_key, other_key and eddsa_key.  Trees in
# which packaging/repositories takes the project's key as the committed
# one (project), and takes any (unchecked), as before the key is
# committed.
make_keys() {
    local name_and_algorithm checked
    mkdir -m 700 "$GNUPGHOME" "$keys"
    # No trust is needed to make keys and sign, and none is reckoned.
    echo 'trust-model always' | tee "$GNUPGHOME/gpg.conf" >"$keys/gpg.conf"
    for name_and_algorithm in project:rsa3072 other:rsa3072 eddsa:ed25519; do
        new_subkey "$(new_key "${name_and_algorithm%:*}")" "${name_and_algorithm#*:}" >/dev/null
    done
    project_key=$(newest_subkey project)
    other_key=$(newest_subkey other)
    eddsa_key=$(newest_subkey eddsa)
    for checked in project unchecked; do
        mkdir -p "$work/$checked/packaging"
        cp packaging/repositories packaging/check_archive_key packaging/common.bash packaging/machines \
            "$work/$checked/packaging/"
    done
    gpg --batch --armor --export "$project_key" >"$work/project/packaging/matchsticks-archive-key.asc"
}
# add_signing_subkey key [expiry]: a signing subkey added now to the key
# (its primary's fingerprint or a subkey's), RSA, as packaging/repositories
# takes it, its secret alone in GNUPGHOME; its fingerprint on stdout.
add_signing_subkey() {
    local primary
    primary=$(GNUPGHOME=$keys gpg --batch --with-colons --list-keys "$1" |
        awk -F: '$1 == "fpr" { print $10; exit }')
    key_time=$(date -u +%Y%m%dT%H%M%S) new_subkey "$primary" rsa3072 "${2:-never}"
}
# fingerprint name: the fingerprint of the primary key of name@example.org
# in GnuPG's keyring; newest_subkey name: of its newest subkey.
fingerprint() {
    gpg --batch --with-colons --list-secret-keys "$1@example.org" |
        awk -F: '$1 == "fpr" { print $10; exit }'
}
newest_subkey() {
    gpg --batch --with-colons --list-secret-keys "$1@example.org" |
        awk -F: '$1 == "fpr" { fingerprint = $10 } END { print fingerprint }'
}

# repositories key tree site release...: packaging/repositories of that
# tree signs with the key the site of the releases, served at $url.
repositories() {
    MATCHSTICKS_SIGNING_KEY=$1 bash "$work/$2/packaging/repositories" "$url" "${@:3}"
}

# live_date: the Date of the site at $url, as packaging/live_date of the
# tree of the project's key reads it, with the release published there.
live_date() {
    cp packaging/live_date "$work/project/packaging/"
    mkdir -p "$work/published"
    echo "v$version" >"$work/published/releases"
    bash "$work/project/packaging/live_date" "$work/published" "$url"
}

# dated_after site live: fails unless the site's repository is dated after
# live, the live site's Date in seconds: apt takes an InRelease that is not
# newer than its own, with other files, for a mirror caught in its sync,
# and refuses it ("File has unexpected size").
dated_after() {
    local dated
    dated=$(date -d "$(sed -n 's/^Date: //p' "$work/$1/apt/dists/stable/InRelease")" +%s)
    if ((dated <= $2)); then
        fail "the repository $1 is dated $(date -u -d "@$dated"), not after the live one, of $(date -u -d "@$2"), which apt would refuse as a mirror in its sync"
    fi
}

# make_sites: in $work, the sites that the clients are shown: first, of
# the release; both, of both versions, as a release tagged on a commit a
# day older than the first's makes it, with the first site live;
# other-key, signed by another key; changed, whose packages for this
# machine are changed after signing; and unsigned, whose packages are not
# signed, in a repository that is.  Leaves the first site published.
make_sites() {
    local package live
    repositories "$project_key" project "$work/first" "$released"
    publish first
    live=$(live_date)
    SOURCE_DATE_EPOCH=$((live - 86400)) MATCHSTICKS_LIVE_DATE=$live \
        repositories "$project_key" project "$work/both" "$released" "$next_released"
    dated_after both "$live"
    repositories "$other_key" unchecked "$work/other-key" "$released" >/dev/null
    # A byte near the end of each of the release's packages.
    cp -a "$work/first" "$work/changed"
    for package in "$work/changed/apt/pool/main/m/matchsticks/matchsticks_${version}_amd64.deb" \
        "$work/changed/rpm/matchsticks-$version-1.x86_64.rpm"; do
        printf '\377' | dd of="$package" bs=1 seek=$(($(stat -c %s "$package") - 100)) conv=notrunc status=none
    done
    # Its metadata made again and signed.
    cp -a "$work/first" "$work/unsigned"
    rpmsign --delsign "$work/unsigned"/rpm/*.rpm >/dev/null
    createrepo_c --quiet --no-database "$work/unsigned/rpm"
    gpg --batch --yes --local-user "$project_key!" --armor --detach-sign "$work/unsigned/rpm/repodata/repomd.xml"
}

# serve: the sites served from $work/www/matchsticks, at $url, a link to
# the site that is published.
serve() {
    local port=
    mkdir -p "$work/www"
    python3 -u -m http.server --bind 127.0.0.1 --directory "$work/www" 0 >"$work/server.log" 2>&1 &
    server=$!
    for _ in $(seq 50); do
        port=$(sed -n 's/^Serving HTTP on 127.0.0.1 port \([0-9]*\) .*/\1/p' "$work/server.log")
        if [[ -n $port ]]; then
            break
        fi
        sleep 0.1
    done
    if [[ -z $port ]]; then
        cat "$work/server.log" >&2
        fail "the server did not start"
    fi
    url=http://127.0.0.1:$port/matchsticks/
    echo "$url"
}

# publish site: the site is served, its files of the time of publishing,
# each later than any before, as a host gives them: the server answers
# apt's If-Modified-Since from them, to the second.
published=$(date +%s)
publish() {
    published=$((published + 1))
    find "$work/$1" -type f -exec touch -d "@$published" {} +
    ln -s -f -n "$work/$1" "$work/www/matchsticks"
}
