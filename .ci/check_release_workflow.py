#!/usr/bin/python3
"""Checks the order that the release workflow keeps: one release at a
time, none cancelled; the repositories signed only once every build has
succeeded; the release published whole, from a draft; and the channels
moved only by the newest version.

    /usr/bin/python3 .ci/check_release_workflow.py .github/workflows/release.yml
"""

import sys

import yaml


def check(condition, message):
    if not condition:
        sys.exit(f"the release workflow {message}")


def runs(job):
    return [step.get("run", "") for step in job["steps"]]


def main(path):
    with open(path) as file:
        workflow = yaml.safe_load(file)
    jobs = workflow["jobs"]

    concurrency = workflow.get("concurrency", {})
    check(concurrency.get("group") and concurrency.get("cancel-in-progress") is False,
          "runs more than one release at a time, or cancels one")

    builds = {"make", "macos", "container", "assemble", "earlier"}
    check(builds <= set(jobs), f"has not the jobs {sorted(builds)}")
    check(builds <= set(jobs["repositories"]["needs"]),
          f"signs the repositories before {sorted(builds - set(jobs['repositories']['needs']))} succeed")

    published = runs(jobs["publish"])
    created = [index for index, run in enumerate(published) if "gh release create" in run]
    edited = [index for index, run in enumerate(published) if "gh release edit" in run]
    check(len(created) == 1 and "--draft" in published[created[0]].split(),
          "does not upload the files to a draft release")
    check(len(edited) == 1 and edited[0] > created[0] and "--draft=false" in published[edited[0]].split(),
          "does not publish the draft once its files are uploaded")

    check(jobs["channels"].get("if") == "needs.earlier.outputs.newest == github.ref_name",
          "moves the channels for a release that is not the newest")
    print("one release at a time; signed after every build; published from a draft; channels by the newest")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
