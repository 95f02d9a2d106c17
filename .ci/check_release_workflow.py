#!/usr/bin/python3
"""Checks the order that the release workflow keeps: one release at a
time, none cancelled, every run waiting its turn, and each tag left
without a release named at the end of every run; the tag refused before
anything is built unless it is on main and newer than every release;
nothing written outside the run before all that can refuse the release
has passed; the repositories signed only once every build has succeeded;
every artifact that a job of an environment needs kept for as long as its
approval or a run again may wait, and the site deployed after a wait or a
run again; the release published whole, from a draft, once the image,
the site and the channels are made, and marked Latest only as the newest
version; after it, only what points players at the release, each part
once it finds again which releases are published; and every artifact
uploaded with the hidden files that the release's scripts write into it;
and the wiring of its secrets, permissions, artifacts, outputs, history
and attestation, with the scripts that it calls (.ci/release_wiring.py).
Each NAME=FOLDER is what CI's run of those scripts wrote as the artifact
NAME; without one, the artifacts are not checked.

    /usr/bin/python3 .ci/check_release_workflow.py .github/workflows/release.yml [NAME=FOLDER...]
"""

import os
import re
import sys

import yaml

import artifact_runs
import release_wiring
import upload_artifact

failures = []
# The checkout, which the workflow's steps run in.
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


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


def text(step):
    """What the step runs: its run, and the text of each packaging/ script
    that it runs with bash, after it."""
    run = step.get("run", "")
    scripts = re.findall(r"\bbash (packaging/[\w.]+)", run)
    return "\n".join([run] + [open(os.path.join(ROOT, script)).read()
                                for script in scripts if os.path.isfile(os.path.join(ROOT, script))])


def find(found, name):
    """Where name is first in the text, outside a comment; -1 where not."""
    for match in re.finditer(re.escape(name), found):
        if "#" not in found[found.rfind("\n", 0, match.start()) + 1:match.start()]:
            return match.start()
    return -1


def command(found, name):
    """The command that begins with name in the text, its lines continued
    by a backslash joined; "" where there is none."""
    at = find(found, name)
    if at < 0:
        return ""
    end = at
    while (end := found.find("\n", end) + 1) and found[end - 2] == "\\":
        pass
    return found[at:end - 1] if end else found[at:]


def check_publishing(jobs):
    publishers = jobs_that(jobs, lambda step: find(text(step), "gh release edit") >= 0)
    check(len(publishers) == 1, "has not one job that publishes the release")
    if len(publishers) != 1:
        return
    publisher = publishers.pop()
    published = [text(step) for step in jobs[publisher]["steps"]]
    # Where each command is first, by its step and its place in the step.
    created = [(index, find(run, "gh release create")) for index, run in enumerate(published)
               if find(run, "gh release create") >= 0]
    edited = [(index, find(run, "gh release edit")) for index, run in enumerate(published)
              if find(run, "gh release edit") >= 0]
    create = command(published[created[0][0]], "gh release create") if len(created) == 1 else ""
    edit_step = published[edited[0][0]] if len(edited) == 1 else ""
    edit = command(edit_step, "gh release edit")
    check("--draft" in create.split(), "does not upload the files to a draft release")
    check(create and edit and edited[0] > created[0] and "--draft=false" in edit.split(),
          "does not publish the draft once its files are uploaded")
    # --latest="$latest", worked out in the same step from the releases
    # published then.
    latest = re.search(r'--latest="?\$\{?(\w+)', edit)
    worked_out = edit_step[:find(edit_step, "gh release edit")]
    check(latest and re.search(rf"^\s*{latest.group(1)}=", worked_out, re.M)
          and find(worked_out, "packaging/newest_release") >= 0,
          "publishes the draft without --latest worked out in its step from the releases published")

    made = {"the image": jobs_that(jobs, running("push_image")),
            "the site": jobs_that(jobs, running("site ")),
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


# The secret that signs in the run; every other secret reaches outside it.
SIGNING = "SIGNING_KEY"
# The scripts that can refuse the release before anything leaves the run:
# the tag's check, the signing key's import and check, the repositories
# and the site signed, the checksums signed, and the channels written and
# checked.
REFUSING = ("check_tag", "import_signing_key", "site", "sign_checksums", "channels")


def writes(job):
    """What the job may write outside the run: its token's write scopes,
    the OIDC token of attestations and Pages among them, and the secrets
    that reach outside, the channels' tokens and keys."""
    permissions = job.get("permissions", {})
    if isinstance(permissions, str):
        return [permissions] if "write" in permissions else []
    found = [f"{scope}: write" for scope, grant in permissions.items() if grant == "write"]
    used = set(re.findall(r"secrets\.(\w+)", yaml.safe_dump(job))) - {SIGNING}
    return found + [f"secrets.{name}" for name in sorted(used)]


def check_refusals(jobs):
    """Nothing leaves the run before all that can refuse the release: each
    job that writes outside it needs every job that writes nothing outside
    and runs after none that does."""
    writers = {name for name in jobs if writes(jobs[name])}
    refusers = {name for name in jobs if name not in writers and not before(jobs, name) & writers}
    for name in sorted(writers):
        missing = refusers - before(jobs, name)
        check(not missing, f"writes outside the run in {name} ({', '.join(writes(jobs[name]))})"
              f" before {', '.join(sorted(missing))} can refuse the release")
    for script in REFUSING:
        found = jobs_that(jobs, running(f"{script} "))
        check(found, f"never runs packaging/{script}")
        for name in sorted(found - refusers):
            check(False, f"runs packaging/{script}, which can refuse the release, in {name},"
                  " which writes outside the run or runs after a job that does")
    tagged = jobs_that(jobs, running("check_tag "))
    first = [name for name in tagged if not needs(jobs[name])]
    check(first, "does not check the tag in a job that needs none")
    for name in sorted(jobs_that(jobs, running("release "))):
        check(set(first) & before(jobs, name), f"builds the release in {name} before the tag is checked")


def check_waits(workflow):
    """The site is deployed after each wait and each run again that GitHub
    allows (how long each artifact is kept is the wiring's rule 3c)."""
    for failure in artifact_runs.replay(workflow):
        check(False, failure)


def check_queue(workflow):
    """No run is lost in the queue: every run waits its turn, and each run
    names at its end, whatever became of it, the tags left without a
    release."""
    jobs = workflow["jobs"]
    check(workflow.get("concurrency", {}).get("queue") == "max",
          "lets GitHub cancel a run that waits for another: its concurrency has no queue: max")
    summing = [name for name, job in jobs.items()
               if any(running("unreleased_tags")(step) and '>>"$GITHUB_STEP_SUMMARY"' in step.get("run", "")
                      for step in job["steps"])]
    check(len(summing) == 1 and jobs[summing[0]].get("if") == "always()"
          and before(jobs, summing[0]) == set(jobs) - set(summing),
          "does not name the tags left without a release in the summary of every run, once all its other jobs end")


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


def problems(read, wrote=None):
    """Every failure of the release workflow, read(path) giving each file
    of the checkout by its path in it, the workflow's too; its artifacts
    are checked against wrote, NAME: FOLDER, where given."""
    failures.clear()
    workflow = yaml.safe_load(read(release_wiring.WORKFLOW))
    jobs = workflow["jobs"]

    concurrency = workflow.get("concurrency", {})
    check(concurrency.get("group") and concurrency.get("cancel-in-progress") is False,
          "runs more than one release at a time, or cancels one")

    builds = {"make", "macos", "container", "assemble", "earlier"}
    check(builds <= set(jobs), f"has not the jobs {sorted(builds)}")
    check(builds <= set(needs(jobs["repositories"])),
          f"signs the repositories before {sorted(builds - set(needs(jobs['repositories'])))} succeed")

    check_publishing(jobs)
    check_pointers(jobs)
    check_refusals(jobs)
    check_waits(workflow)
    check_queue(workflow)
    if wrote:
        check_artifacts(workflow, wrote)
    failures.extend(release_wiring.failures(ROOT, read))
    return list(failures)


def main(path, *artifacts):
    wrote = dict(artifact.split("=", 1) for artifact in artifacts)

    # The workflow at path, with the checkout's scripts.
    def read(name):
        full = path if name == release_wiring.WORKFLOW else os.path.join(ROOT, name)
        if not os.path.isfile(full):
            return None
        with open(full) as file:
            return file.read()
    found = problems(read, wrote)
    if found:
        sys.exit("\n".join(found))
    print("one release at a time, each waiting its turn, the tags left without a release named;"
          " nothing written outside the run before all that can refuse it; the site deployed after a wait"
          " or a run again; signed after every build; published whole from a draft, after all but"
          " what points players, Latest by version; each pointer by the releases published then;"
          + (f" the hidden files of {', '.join(sorted(wrote))} kept;" if wrote else "")
          + f" wired as rules {', '.join(release_wiring.RULES)} say")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    main(*sys.argv[1:])
