# Sourced by packaging/push_image and packaging/tag_image, after
# packaging/common.bash: the release's container image in the code host's
# registry, and how they log in and copy to it.
#
# The registry is ghcr.io, or MATCHSTICKS_REGISTRY, HOST:PORT, for tests,
# reached the same way, over TLS that is verified.  The image is
# REGISTRY/OWNER/matchsticks, OWNER of MATCHSTICKS_REPOSITORY in lower
# case, as the registry names it.  skopeo logs in with GH_TOKEN, read on
# its standard input, as GITHUB_ACTOR, into the Docker config,
# ~/.docker/config.json, which actions/attest-build-provenance reads.

repository=$(github_repository)
owner=${repository%/*}
host=${MATCHSTICKS_REGISTRY:-ghcr.io}
if [[ ! $host =~ ^[a-z0-9.-]+(:[0-9]+)?$ ]]; then
    fail "MATCHSTICKS_REGISTRY is not a registry, HOST or HOST:PORT"
fi
# shellcheck disable=SC2034 # for the scripts
image=$host/${owner,,}/matchsticks
authfile=${HOME:?is where the Docker config is}/.docker/config.json

version=$(bash packaging/check_version)
# index_digest archive: the digest of the index that the archive, the
# version's, names by the version in its index.json, as skopeo reads it
# from oci-archive:ARCHIVE:VERSION.
index_digest() {
    local digest
    if [[ ${1##*/} != "matchsticks-$version.oci.tar" ]]; then
        fail "$1 is not the image of $version, matchsticks-$version.oci.tar"
    fi
    digest=$(tar -xOf "$1" index.json | jq -r --arg version "$version" '[.manifests[] |
        select(.annotations["org.opencontainers.image.ref.name"] == $version) | .digest] |
        if length == 1 then .[0] else empty end')
    if [[ ! $digest =~ ^sha256:[0-9a-f]{64}$ ]]; then
        fail "$1 names no one index of $version"
    fi
    echo "$digest"
}

# registry_login: skopeo logs in to the registry, the token on its
# standard input, never on a command line.
registry_login() {
    : "${GITHUB_ACTOR:?is the user whose GH_TOKEN pushes}" "${GH_TOKEN:?is the token that pushes}"
    printf '%s\n' "$GH_TOKEN" | skopeo login --authfile "$authfile" --username "$GITHUB_ACTOR" --password-stdin "$host" >&2
}

# copy_index source destination digest: skopeo copies the index and every
# image of it, their digests kept, and fails unless the destination
# received the index of that digest.
copy_index() {
    local file status=0 received
    file=$(mktemp)
    skopeo copy --quiet --all --preserve-digests --src-authfile "$authfile" --dest-authfile "$authfile" \
        --digestfile "$file" "$1" "$2" >&2 || status=$?
    received=$(cat "$file")
    rm -f "$file"
    if ((status != 0)); then
        fail "skopeo did not copy $1 to $2"
    fi
    if [[ $received != "$3" ]]; then
        fail "$2 received the index ${received:-of no digest}, not the archive's, $3"
    fi
}
