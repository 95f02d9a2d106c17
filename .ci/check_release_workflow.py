#!/usr/bin/python3
"""Checks the order that the release workflow keeps: one release at a
time, none cancelled; the repositories signed only once every build has
succeeded; the release published whole, from a draft, once the image, the
site and the channels are made, and marked Latest only as the newest
version; after it, only what points players at the release, each part
once it finds again which releases are published; and every artifact
uploaded with the hidden files that the release's scripts write into it.
Each NAME=FOLDER is what CI's run of those scripts wrote as the artifact
NAME; without one, the artifacts are not checked.

    /usr/bin/python3 .ci/check_release_workflow.py .github/workflows/release.yml [NAME=FOLDER...]
"""

import re
import sys

import yaml

import upload_artifact

failures = []


def check(condition, message):
    if not condition:
        failures.append(f"the release workflow {message}")


def runs(job):
    return [step.get("run", "") for step in job["steps"]]


def needs(job):
    named = job.get("needs", [])
    return [named] if isinstance(named, str) else named


def before(jobs, name):
    """The jobs that the job named runs after, each that it needs and theirs."""
    found = set()
    waiting = list(needs(jobs[name]))
    while waiting:
        need = waiting.pop()
        if need not in found:
            found.add(need)
            waiting.extend(needs(jobs[need]))
    return found


def jobs_that(jobs, does):
    return {name for name, job in jobs.items() if any(does(step) for step in job["steps"])}


def running(script):
    return lambda step: f"packaging/{script}" in step.get("run", "")


def using(action):
    return lambda step: step.get("uses", "").startswith(f"actions/{action}@")


# The scripts that point players at the release, each run by
# packaging/if_newest; packaging/tag_image, which is given the newest
# release and moves latest alone by it; and the site's deployment.
IF_NEWEST = ("push_channels", "winget_pull_request", "push_aur")


def points(step):
    return (any(running(script)(step) for script in IF_NEWEST + ("tag_image",))
            or using("deploy-pages")(step))


def check_publishing(jobs):
    publishers = jobs_that(jobs, lambda step: "gh release edit" in step.get("run", ""))
    check(len(publishers) == 1, "has not one job that publishes the release")
    if len(publishers) != 1:
        return
    publisher = publishers.pop()
    published = runs(jobs[publisher])
    created = [index for index, run in enumerate(published) if "gh release create" in run]
    edited = [index for index, run in enumerate(published) if "gh release edit" in run]
    check(len(created) == 1 and "--draft" in published[created[0]].split(),
          "does not upload the files to a draft release")
    edit = published[edited[0]] if len(edited) == 1 else ""
    check(len(created) == 1 and edited and edited[0] > created[0] and "--draft=false" in edit.split(),
          "does not publish the draft once its files are uploaded")
    # --latest="$latest", worked out in the same step from the releases
    # published then.
    latest = re.search(r'--latest="?\$\{?(\w+)', edit)
    check(latest and re.search(rf"^\s*{latest.group(1)}=", edit, re.M)
          and "packaging/newest_release" in edit[:edit.index("gh release edit")],
          "publishes the draft without --latest worked out in its step from the releases published")

    made = {"the image": jobs_that(jobs, running("push_image")),
            "the site": jobs_that(jobs, using("upload-pages-artifact")),
            "the channels": jobs_that(jobs, running("channels "))}
    for what, makers in made.items():
        check(makers and makers <= before(jobs, publisher), f"publishes the release before {what} is made")
    for name in jobs_that(jobs, points):
        check(publisher in before(jobs, name), f"points players at the release in {name} before it is published")


def check_pointers(jobs):
    """Each step that points players at the release asks first which
    releases are published."""
    for name, job in jobs.items():
        steps = job["steps"]
        for index, step in enumerate(steps):
            run = step.get("run", "")
            for script in IF_NEWEST:
                if running(script)(step):
                    check(re.match(rf'bash packaging/if_newest "\$GITHUB_REF_NAME" (\S+|"[^"]+") .*packaging/{script} ', run),
                          f"runs {script} in {name} without packaging/if_newest")
            if running("tag_image")(step):
                check("packaging/newest_release" in run[:run.index("packaging/tag_image")],
                      f"tags the image in {name} without asking which release is the newest")
            if using("deploy-pages")(step):
                checked = [earlier.get("id") for earlier in steps[:index] if running("site_is_current")(earlier)]
                check(checked and step.get("if") == f"steps.{checked[0]}.outputs.current == 'true'",
                      f"deploys the site in {name} without packaging/site_is_current")


def check_artifacts(workflow, wrote):
    for job, upload in upload_artifact.uploads(workflow):
        name = upload.get("with", {}).get("name")
        if name in wrote:
            for path in upload_artifact.dropped(upload, wrote[name]):
                check(False, f"uploads the artifact {name} of {job} without {path}, "
                      "a hidden file: it needs include-hidden-files: true")
            keeps = any(upload_artifact.hidden(path) for path in upload_artifact.files(wrote[name]))
        else:
            keeps = False
        check(keeps or not upload_artifact.keeps_hidden(upload),
              f"uploads the artifact {name} of {job} with include-hidden-files, but it has no hidden file")


def main(path, *artifacts):
    with open(path) as file:
        workflow = yaml.safe_load(file)
    jobs = workflow["jobs"]
    wrote = dict(artifact.split("=", 1) for artifact in artifacts)

    concurrency = workflow.get("concurrency", {})
    check(concurrency.get("group") and concurrency.get("cancel-in-progress") is False,
          "runs more than one release at a time, or cancels one")

    builds = {"make", "macos", "container", "assemble", "earlier"}
    check(builds <= set(jobs), f"has not the jobs {sorted(builds)}")
    check(builds <= set(needs(jobs["repositories"])),
          f"signs the repositories before {sorted(builds - set(needs(jobs['repositories'])))} succeed")

    check_publishing(jobs)
    check_pointers(jobs)
    # The artifacts only against what the release's scripts wrote, given.
    if wrote:
        check_artifacts(workflow, wrote)
    if failures:
        sys.exit("\n".join(failures))
    print("one release at a time; signed after every build; published whole from a draft, after all but"
          " what points players, Latest by version; each pointer by the releases published then"
          + (f"; the hidden files of {', '.join(sorted(wrote))} kept" if wrote else ""))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    main(*sys.argv[1:])
