"""The artifacts of one run of a workflow, across its attempts, as the
actions that keep them document them:

- actions/upload-artifact keeps an artifact for its retention-days, by
  default the repository's (.ci/release_settings.yml); within one attempt it
  refuses a second artifact of a name ("an artifact with this name already
  exists on the workflow run") unless it says overwrite: true, which
  deletes the first; an attempt after it adds one of the same name;
- actions/download-artifact takes, of the artifacts of a name, the newest;
- actions/upload-pages-artifact uploads the artifact github-pages unless
  named otherwise, kept for the days that its pinned version's
  retention-days defaults to (.ci/action_outputs.yml) unless it says more;
- actions/deploy-pages deploys the artifact of its artifact_name, by
  default github-pages, and refuses where the run has none of that name,
  or more than one.

An expired artifact is taken for gone.  replay runs the workflow's
artifact steps through these, job after job as they need each other, as
GitHub runs a release that waits for an approval, is run again by "Re-run
failed jobs", or again by "Re-run all jobs", up to the 30 days for which
GitHub does both, and says what fails.
"""

import os
import re

import yaml

UPLOAD = "actions/upload-artifact@"
DOWNLOAD = "actions/download-artifact@"
PAGES = "actions/upload-pages-artifact@"
DEPLOY = "actions/deploy-pages@"
HERE = os.path.dirname(os.path.abspath(__file__))


def read_yaml(name):
    with open(os.path.join(HERE, name)) as file:
        return yaml.safe_load(file)


# The repository's retention, and upload-pages-artifact's default, each
# kept in the file that the wiring rules read too.
DEFAULT_RETENTION = read_yaml("release_settings.yml")["artifact_retention_days"]
PAGES_RETENTION = next(int(action["defaults"]["retention-days"])
                       for pin, action in read_yaml("action_outputs.yml").items()
                       if pin.startswith(PAGES.rstrip("@") + " "))
# How many days GitHub lets a job wait for its approval, and a run be run
# again; the last of them is the day WAIT - 1 after the run began.
WAIT = 30
LAST_DAY = WAIT - 1


class Refused(Exception):
    pass


class Run:
    def __init__(self):
        # [name, attempt, day uploaded, days kept], oldest first.
        self.artifacts = []

    def kept(self, name, day):
        return [artifact for artifact in self.artifacts
                if artifact[0] == name and artifact[2] <= day < artifact[2] + artifact[3]]

    def upload(self, name, attempt, day, retention, overwrite=False):
        same = [artifact for artifact in self.kept(name, day) if artifact[1] == attempt]
        if same and not overwrite:
            raise Refused(f"Failed to CreateArtifact: (409) Conflict: an artifact with this name already exists"
                          f" on the workflow run ({name})")
        for artifact in same:
            self.artifacts.remove(artifact)
        self.artifacts.append([name, attempt, day, retention])

    def download(self, name, day):
        if not self.kept(name, day):
            raise Refused(f"Unable to download artifact(s): Artifact not found for name: {name}")
        return self.kept(name, day)[-1]

    def deploy(self, name, day):
        found = self.kept(name, day)
        if not found:
            raise Refused(f'No artifacts named "{name}" were found for this workflow run')
        if len(found) > 1:
            raise Refused(f'Multiple artifacts named "{name}" were unexpectedly found for this workflow run.'
                          f" Artifact count is {len(found)}.")


def needs(job):
    named = job.get("needs", [])
    return [named] if isinstance(named, str) else named


def in_order(jobs):
    """The jobs' names, each after those that it needs."""
    done = []
    while len(done) < len(jobs):
        done += [name for name, job in jobs.items()
                 if name not in done and all(need in done for need in needs(job))]
    return done


def after(jobs, name):
    """The job named, and every job that needs it, or needs one that does."""
    found = {name}
    for other in in_order(jobs):
        if found & set(needs(jobs[other])):
            found.add(other)
    return found


def value(given, attempt):
    return re.sub(r"\$\{\{\s*github\.run_attempt\s*\}\}", str(attempt), str(given))


def run_job(run, job, attempt, day):
    """The job's artifact steps, in its attempt on its day."""
    for step in job.get("steps", []):
        uses = step.get("uses", "")
        given = {key: value(setting, attempt) for key, setting in (step.get("with") or {}).items()}
        if uses.startswith(UPLOAD):
            run.upload(given.get("name", "artifact"), attempt, day,
                       int(given.get("retention-days", 0)) or DEFAULT_RETENTION,
                       given.get("overwrite", "false").lower() == "true")
        elif uses.startswith(DOWNLOAD):
            run.download(given["name"], day)
        elif uses.startswith(PAGES):
            run.upload(given.get("name", "github-pages"), attempt, day,
                       int(given.get("retention-days", PAGES_RETENTION)))
        elif uses.startswith(DEPLOY):
            run.deploy(given.get("artifact_name", "github-pages"), day)


def scenarios(jobs):
    """Each way of running the workflow: what it is, and its attempts, each
    a list of the jobs run, in order, each with its day."""
    order = in_order(jobs)
    whole = [(name, 0) for name in order]
    yield "run once", [whole]
    for name in order:
        if "environment" in jobs[name]:
            late = after(jobs, name)
            yield (f"with {name} approved {LAST_DAY} days late",
                   [[(other, LAST_DAY if other in late else 0) for other in order]])
    for name in order:
        again = after(jobs, name)
        yield (f'with {name} run again {LAST_DAY} days later by "Re-run failed jobs"',
               [whole, [(other, LAST_DAY) for other in order if other in again]])
    for when, day in (("at once", 0), (f"{LAST_DAY} days later", LAST_DAY)):
        yield f'run again {when} by "Re-run all jobs"', [whole, [(name, day) for name in order]]


def replay(workflow):
    """What fails, as each scenario runs the workflow's artifact steps."""
    jobs = workflow["jobs"]
    failures = []
    for what, attempts in scenarios(jobs):
        run = Run()
        for attempt, ran in enumerate(attempts, 1):
            for name, day in sorted(ran, key=lambda job: job[1]):
                try:
                    run_job(run, jobs[name], attempt, day)
                except Refused as refused:
                    failures.append(f"{what}, {name} fails in attempt {attempt}: {refused}")
                    break
            else:
                continue
            break
        if what == "run once" and failures:
            break
    return failures
