#!/usr/bin/python3
"""Checks that the release workflow's check, .ci/check_release_workflow.py
with the rules of .ci/release_wiring.py, catches each slip that a
maintainer makes: each slip below, put into the release workflow (or a
file that the rules read) in memory, alone, fails the check with the
slip's rule named, or with the words that the check says of it; the
files as they are pass.

    /usr/bin/python3 .ci/check_release_workflow_slips.py
"""

import os
import re
import sys

import check_release_workflow
import release_wiring

WORKFLOW = release_wiring.WORKFLOW

# Each slip: what it is, the file (or the files, of which the first that
# has the text), the text that it changes (every place that has it, or a
# pattern, re.sub's), what it puts there, and the rule that catches it,
# or, for the workflow's order, what the check says of it.
SLIPS = [
    # The order of the jobs, and the artifacts across waits and runs again.
    ("the image pushed before the repositories can refuse the release", WORKFLOW,
     re.compile(r"^    needs: \[make, assemble, repositories\]$", re.M), "    needs: [make, assemble]",
     "writes outside the run in image (packages: write, id-token: write, attestations: write)"
     " before earlier, repositories can refuse the release"),
    ("the channels pushed before the release can be refused", WORKFLOW,
     re.compile(r"^    needs: publish$", re.M), "    needs: assemble",
     "writes outside the run in channels (secrets.AUR_SSH_KEY, secrets.CHANNELS_TOKEN, secrets.WINGET_TOKEN)"
     " before earlier, repositories can refuse"),
    ("the release made before its tag is checked", WORKFLOW,
     re.compile(r"^    needs: tag\n", re.M), "", "builds the release in make before the tag is checked"),
    ("the tag not checked", WORKFLOW,
     re.compile(r"^.*packaging/check_tag.*\n", re.M), "", "never runs packaging/check_tag"),
    ("one Pages artifact for every attempt", WORKFLOW,
     "github-pages-${{ github.run_attempt }}", "github-pages",
     'run again at once by "Re-run all jobs", pages fails in attempt 2:'
     ' Multiple artifacts named "github-pages" were unexpectedly found'),
    ("the Pages artifact deployed by its default name", WORKFLOW,
     re.compile(r"^.*artifact_name:.*\n", re.M), "",
     'pages fails in attempt 1: No artifacts named "github-pages" were found for this workflow run'),
    ("the site kept a day less than a run again may wait", WORKFLOW,
     re.compile(r"(name: site\n(?:.*\n)*? *)retention-days: 30"), r"\1retention-days: 29",
     'with pages run again 29 days later by "Re-run failed jobs", pages fails in attempt 2:'
     " Unable to download artifact(s): Artifact not found for name: site"),
    ("the site kept a day less than an approval may wait", WORKFLOW,
     re.compile(r"(name: site\n(?:.*\n)*? *)retention-days: 30"), r"\1retention-days: 29", "3c"),
    ("two artifacts of one name in one attempt", WORKFLOW,
     re.compile(r"name: signature$", re.M), "name: site",
     "repositories fails in attempt 1: Failed to CreateArtifact: (409) Conflict:"
     " an artifact with this name already exists on the workflow run (site)"),
    ("a run cancelled while it waits", WORKFLOW, re.compile(r"^  queue: max\n", re.M), "",
     "its concurrency has no queue: max"),
    ("the tags left without a release named only in a run that succeeds", WORKFLOW,
     re.compile(r"^    if: always\(\)\n", re.M), "",
     "does not name the tags left without a release in the summary of every run"),
    # The wiring.
    ("the signing key given to the image's push step", WORKFLOW,
     "        name: Push the image by its digest, untagged\n        env:\n",
     "        name: Push the image by its digest, untagged\n        env:\n"
     "          SIGNING_KEY: ${{ secrets.SIGNING_KEY }}\n", "1a"),
    ("the AUR's key in the channels job's env", WORKFLOW,
     "      has_aur_key: ${{ secrets.AUR_SSH_KEY != '' }}\n",
     "      has_aur_key: ${{ secrets.AUR_SSH_KEY != '' }}\n      AUR_SSH_KEY: ${{ secrets.AUR_SSH_KEY }}\n", "1a"),
    ("a secret in a run block", WORKFLOW,
     'fingerprint=$(bash packaging/import_signing_key "$RUNNER_TEMP/gnupg")',
     'fingerprint=$(SIGNING_KEY="${{ secrets.SIGNING_KEY }}" bash packaging/import_signing_key "$RUNNER_TEMP/gnupg")',
     "1a"),
    ("the tap's token given to the AUR step", WORKFLOW,
     "          GH_TOKEN: ${{ github.token }}\n          AUR_SSH_KEY:",
     "          GH_TOKEN: ${{ secrets.CHANNELS_TOKEN }}\n          AUR_SSH_KEY:", "1c"),
    ("the environment dropped from repositories", WORKFLOW,
     "      image: debian:12\n    environment: release\n", "      image: debian:12\n", "1b"),
    ("the environment dropped from channels", WORKFLOW,
     "    environment: release\n    permissions:\n      contents: read\n    env:\n      has_channels_token",
     "    permissions:\n      contents: read\n    env:\n      has_channels_token", "1b"),
    ("a secret that the maintainer's list puts in no environment", release_wiring.SETTINGS,
     "CHANNELS_TOKEN, ", "", "1b"),
    ("a secret that RELEASING.md's set-up leaves out", "RELEASING.md",
     "  - `WINGET_TOKEN`, optional", "  - The winget token, optional", "1b"),
    ("a channel step's if: inverted", WORKFLOW,
     "if: env.has_winget_token == 'true'", "if: env.has_winget_token != 'true'", "1c"),
    ("a channel step's GH_TOKEN from another channel's secret", WORKFLOW,
     "GH_TOKEN: ${{ secrets.WINGET_TOKEN }}", "GH_TOKEN: ${{ secrets.CHANNELS_TOKEN }}", "1c"),
    ("contents: write in the channels job", WORKFLOW,
     "    environment: release\n    permissions:\n      contents: read\n    env:\n      has_channels_token",
     "    environment: release\n    permissions:\n      contents: write\n    env:\n      has_channels_token", "2"),
    ("contents: read in the job that makes the release", WORKFLOW,
     "    permissions:\n      contents: write\n", "    permissions:\n      contents: read\n", "2"),
    ("id-token: write dropped where the files are attested", WORKFLOW,
     "      contents: write\n      id-token: write\n", "      contents: write\n", "2"),
    ("artifact-metadata: write beside no push-to-registry", WORKFLOW,
     "      contents: write\n      id-token: write\n",
     "      contents: write\n      id-token: write\n      artifact-metadata: write\n", "2"),
    ("a download whose name no upload has", WORKFLOW,
     "          name: signature\n          path: signature\n", "          name: signatures\n          path: signature\n",
     "3a"),
    ("a download without the needs of its upload's job", WORKFLOW,
     "  container:\n    needs: make\n", "  container:\n", "3a"),
    ("an artifact across jobs named by the run's attempt", WORKFLOW,
     "          name: channels\n", "          name: channels-${{ github.run_attempt }}\n", "3b"),
    ("an artifact's retention-days below the longest wait for an approval", WORKFLOW,
     re.compile(r"( +name: complete\n +path: release/\n +if-no-files-found: error\n)( +retention-days: \d+\n)?"),
     r"\1          retention-days: 7\n", "3c"),
    ("the repository's retention below the longest wait for an approval", release_wiring.SETTINGS,
     "artifact_retention_days: 90", "artifact_retention_days: 14", "3c"),
    ("a retention in RELEASING.md's set-up other than the maintainer's", "RELEASING.md",
     "retention: 90 days", "retention: 14 days", "3c"),
    ("an output that its run step does not write", WORKFLOW,
     "subject-digest: ${{ steps.image.outputs.digest }}", "subject-digest: ${{ steps.image.outputs.index_digest }}",
     "4a"),
    ("an output of a job that is not needed", WORKFLOW,
     "      VERSION: ${{ needs.make.outputs.version }}\n    steps:\n      - uses: actions/checkout",
     "      VERSION: ${{ needs.earlier.outputs.version }}\n    steps:\n      - uses: actions/checkout", "4a"),
    ("the attestation's bundle-path misspelt bundle_path", WORKFLOW,
     "steps.attest.outputs.bundle-path", "steps.attest.outputs.bundle_path", "4b"),
    ("an action pinned at a tag that the list of outputs has not", WORKFLOW,
     "# v4.1.0", "# v4.2.0", "4b"),
    ("fetch-depth: 0 dropped where the tags and main are read", WORKFLOW,
     "          fetch-depth: 0\n      - name: Install rpm", "      - name: Install rpm", "5a"),
    ("--verify-tag dropped", (WORKFLOW, "packaging/publish_release"), " --verify-tag", "", "5b"),
    ("the concurrency group made per ref", WORKFLOW,
     "  group: release\n", "  group: release-${{ github.ref }}\n", "5c"),
    ("defaults: run: shell: bash dropped", WORKFLOW,
     "defaults:\n  run:\n    shell: bash\n", "", "5d"),
    ("push-to-registry: false", WORKFLOW, "push-to-registry: true", "push-to-registry: false", "5e"),
    ("the .debs alone attested", WORKFLOW, "subject-path: release/*\n", "subject-path: release/*.deb\n", "6"),
    ("a file into the release after the attestation", WORKFLOW,
     '        run: cp "$BUNDLE" "release/matchsticks-${GITHUB_REF_NAME#v}.sigstore.json"\n',
     '        run: |\n          cp "$BUNDLE" "release/matchsticks-${GITHUB_REF_NAME#v}.sigstore.json"\n'
     '          touch release/unattested\n', "6"),
    ("the channels' outcome said only while every step before it succeeds", WORKFLOW,
     "      - name: Each channel's outcome, in the run's summary\n        if: always()\n",
     "      - name: Each channel's outcome, in the run's summary\n", "7"),
    ("a channel's outcome left out of the summary", WORKFLOW,
     "          AUR: ${{ steps.aur.outcome }}\n", "", "7"),
]


def caught(found, rule):
    """The failure of found that names the rule, or says its words."""
    if rule in release_wiring.RULES:
        return next((failure for failure in found if failure.startswith(f"rule {rule} ")), None)
    return next((failure for failure in found if rule in failure), None)


def main():
    root = check_release_workflow.ROOT
    real = {}

    def original(path):
        if path not in real:
            full = os.path.join(root, path)
            real[path] = open(full).read() if os.path.isfile(full) else None
        return real[path]

    problems = [f"on the files as they are: {failure}" for failure in check_release_workflow.problems(original)]
    for what, paths, old, new, rule in SLIPS:
        paths = [paths] if isinstance(paths, str) else paths
        found = [path for path in paths if original(path) is not None
                 and (old.search(original(path)) if isinstance(old, re.Pattern) else old in original(path))]
        if not found:
            problems.append(f"the slip {what!r} finds no {old!r} in {' or '.join(paths)}")
            continue
        path = found[0]
        slipped = old.sub(new, original(path)) if isinstance(old, re.Pattern) else original(path).replace(old, new)
        found = check_release_workflow.problems(lambda name: slipped if name == path else original(name))
        said = caught(found, rule)
        if said is None:
            problems.append(f"the slip {what!r} is not caught as {rule!r}; the check says " + ("; ".join(found) or "nothing"))
        else:
            print(f"{what}: {said}")
    if problems:
        sys.exit("\n".join(problems))
    print(f"each of the {len(SLIPS)} slips is caught; the files as they are pass")


if __name__ == "__main__":
    main()
