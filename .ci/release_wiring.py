"""The release workflow's wiring, for .ci/check_release_workflow.py: each
secret in the steps that use it, each write scope explained by a step on
the job's token, artifacts and outputs that meet, the history and identity
that the release needs, and attested what is published.  Each rule reads
the workflow and the scripts that its run blocks call, followed through
"bash packaging/X", "source X" and "$(dirname "$0")/X".  Each failure names
its rule, its job, its step and its line.

The maintainer's settings (secrets, environments, the artifacts'
retention) are .ci/release_settings.yml; the pinned actions' outputs and
defaults are .ci/action_outputs.yml.
"""

import os
import re

import yaml

import artifact_runs

RULES = {
    "1a": "each secret in the step that uses it",
    "1b": "each job that reads a secret names its environment",
    "1c": "each channel step with its own secret alone",
    "2": "each write scope explained by a step on the job's token",
    "3a": "each artifact downloaded after its upload",
    "3b": "no artifact across jobs named by the run's attempt",
    "3c": "each artifact kept while a job of an approval waits",
    "4a": "each step's and job's output written",
    "4b": "each action's output documented at its pinned tag",
    "5a": "the history checked out where it is read",
    "5b": "the release made of its tag alone",
    "5c": "one concurrency group for every release",
    "5d": "every run step with pipefail",
    "5e": "the image's attestation beside it in the registry",
    "6": "attested what is published",
    "7": "the channels' outcome said",
}

WORKFLOW = ".github/workflows/release.yml"
SETTINGS = ".ci/release_settings.yml"
ACTIONS = ".ci/action_outputs.yml"
# The days that an approval or a re-run may wait, which every artifact of
# a job with an approval outlives.
LONGEST_WAIT = artifact_runs.WAIT

SECRET = re.compile(r"\bsecrets\.(\w+)")
FLAG = re.compile(r"^\$\{\{\s*secrets\.(\w+)\s*!=\s*''\s*\}\}$")
TESTED = re.compile(r"^(?:\$\{\{)?\s*env\.(\w+)\s*==\s*'true'\s*(?:\}\})?$")
STEP_OUTPUT = re.compile(r"\bsteps\.([\w-]+)\.(outputs\.([\w-]+)|outcome|conclusion)")
NEEDS_OUTPUT = re.compile(r"\bneeds\.([\w-]+)\.outputs\.([\w-]+)")
JOB_TOKEN = re.compile(r"^\$\{\{\s*(github\.token|secrets\.GITHUB_TOKEN)\s*\}\}$")
# A script that a run block or a script calls: bash or source with a path
# from the checkout's top, where every script runs, or "$(dirname "$0")/X",
# beside the script that calls it.
CALL = re.compile(r'''(?:\bbash\s+|\bsource\s+|\.\s+|"\$\(dirname\s+"\$0"\)/)"?((?:packaging|\.ci)/[\w.-]+|[\w.-]+)''')
RELEASE_FILES = re.compile(r"\bgh\s+release\s+(create|edit|upload|delete)\b")
HISTORY = re.compile(r"origin/main|refs/tags/|\bgit\s+(tag|describe)\b")


class Marks:
    """The lines of the workflow's nodes, from yaml.compose."""

    def __init__(self, text):
        self.root = yaml.compose(text)
        self.text = text.splitlines()

    def line(self, *path):
        node, line = self.root, self.root.start_mark.line
        for key in path:
            if isinstance(node, yaml.MappingNode):
                found = [(k, v) for k, v in node.value if k.value == key]
                if not found:
                    break
                line, node = found[0][0].start_mark.line, found[0][1]
            elif isinstance(node, yaml.SequenceNode) and isinstance(key, int) and key < len(node.value):
                node = node.value[key]
                line = node.start_mark.line
            else:
                break
        return line + 1

    def raw(self, *path):
        return self.text[self.line(*path) - 1]


class Wiring:
    """The workflow, the files that its rules read, and their failures."""

    def __init__(self, root, read=None):
        self.root = root
        self.read = read or self.read_file
        text = self.read(WORKFLOW)
        self.workflow = yaml.safe_load(text)
        self.marks = Marks(text)
        self.jobs = self.workflow["jobs"]
        self.settings = yaml.safe_load(self.read(SETTINGS))
        self.actions = yaml.safe_load(self.read(ACTIONS))
        self.failures = []

    def read_file(self, path):
        full = os.path.join(self.root, path)
        if not os.path.isfile(full):
            return None
        with open(full) as file:
            return file.read()

    def fail(self, rule, message, job=None, step=None, *path, place=None):
        """A failure of the rule, at the node of the path in the step, the
        job or the workflow, or at the place named."""
        where = []
        keys = []
        if job is not None:
            where.append(f"job {job}")
            keys = ["jobs", job]
            if step is not None:
                where.append(f"step {self.step_name(job, step)!r}")
                keys += ["steps", step]
        keys += list(path)
        where.append(place or f"line {self.marks.line(*keys)}")
        self.failures.append(f"rule {rule} ({RULES[rule]}): {', '.join(where)}: {message}")

    def step_name(self, job, index):
        step = self.jobs[job]["steps"][index]
        return step.get("name") or step.get("id") or step.get("uses", "").split("@")[0] or f"step {index + 1}"

    # What a step runs: its run block and every script that it calls.
    def scripts(self, text, caller=""):
        """The text, and that of each script that it calls, followed, each
        once, without their comment lines."""
        seen, texts, waiting = set(), [], [(caller, text)]
        while waiting:
            path, body = waiting.pop()
            body = "\n".join(line for line in body.splitlines() if not line.lstrip().startswith("#"))
            texts.append(body)
            for match in CALL.finditer(body):
                called = match.group(1)
                if match.group(0).startswith('"$(dirname'):
                    called = os.path.normpath(os.path.join(os.path.dirname(path), called))
                found = self.read(called) if "/" in called else None
                if found is not None and called not in seen:
                    seen.add(called)
                    waiting.append((called, found))
        return "\n".join(texts)

    def runs(self, step):
        return self.scripts(step.get("run", "")) if "run" in step else ""

    # The actions, by their pins.
    def action(self, job, index):
        """The listed action of a step, by the tag in its pin's comment, or
        None where it uses none."""
        uses = self.jobs[job]["steps"][index].get("uses")
        if not uses:
            return None
        name = uses.split("@")[0]
        tag = re.search(r"#\s*(v[\w.-]+)\s*$", self.marks.raw("jobs", job, "steps", index, "uses"))
        key = f"{name} {tag.group(1) if tag else '(no tag)'}"
        return self.actions.get(key)

    def default(self, job, index, name):
        step = self.jobs[job]["steps"][index]
        if name in (step.get("with") or {}):
            return step["with"][name]
        listed = self.action(job, index) or {}
        return listed.get("defaults", {}).get(name)

    def steps(self, action=None):
        """Each (job, index, step), of the action named alone if named."""
        for job, body in self.jobs.items():
            for index, step in enumerate(body.get("steps", [])):
                if action is None or step.get("uses", "").startswith(f"actions/{action}@"):
                    yield job, index, step

    def strings(self, value, path=()):
        """Each string in the value, with its path."""
        if isinstance(value, dict):
            for key, item in value.items():
                yield from self.strings(item, path + (key,))
        elif isinstance(value, list):
            for index, item in enumerate(value):
                yield from self.strings(item, path + (index,))
        elif isinstance(value, str):
            yield path, value

    def needs(self, job):
        named = self.jobs[job].get("needs", [])
        return [named] if isinstance(named, str) else list(named)

    def before(self, job):
        found, waiting = set(), self.needs(job)
        while waiting:
            need = waiting.pop()
            if need not in found and need in self.jobs:
                found.add(need)
                waiting.extend(self.needs(need))
        return found

    def environment(self, job):
        named = self.jobs[job].get("environment")
        return named.get("name") if isinstance(named, dict) else named

    # 1. Secrets.
    def check_secrets(self):
        holders = {secret: name for name, secrets in self.settings["environments"].items()
                   for secret in secrets.get("secrets", [])}
        for key, value in self.workflow.get("env", {}).items():
            for secret in SECRET.findall(str(value)):
                self.fail("1a", f"the workflow's env gives {secret} to every step of every job", None, None, "env", key)
        for job, body in self.jobs.items():
            for key, value in body.get("env", {}).items():
                if SECRET.search(str(value)) and not FLAG.match(str(value)):
                    self.fail("1a", f"the job's env gives {', '.join(SECRET.findall(str(value)))} to each of its steps",
                              job, None, "env", key)
            for index, step in enumerate(body.get("steps", [])):
                for part in ("run", "if", "name", "working-directory"):
                    for secret in SECRET.findall(str(step.get(part, ""))):
                        self.fail("1a", f"{secret} is in the step's {part}, not its env", job, index, part)
                ran = self.runs(step)
                for key, value in step.get("env", {}).items():
                    for secret in SECRET.findall(str(value)):
                        if not self.reads(ran, key):
                            self.fail("1a", f"{key}, the secret {secret}, is read by nothing that the step runs",
                                      job, index, "env", key)
            read = {secret for _, value in self.strings(body) for secret in SECRET.findall(value)} - {"GITHUB_TOKEN"}
            environment = self.environment(job)
            for secret in sorted(read):
                if secret not in holders:
                    self.fail("1b", f"{secret} is in no environment of the maintainer's list, {SETTINGS}", job)
                elif holders[secret] != environment:
                    self.fail("1b", f"the job reads {secret} but does not name its environment, {holders[secret]}",
                              job, None, "environment")
            self.check_channel_secrets(job, body)

    @staticmethod
    def reads(ran, name):
        if re.search(rf"\$\{{?{name}\b", ran):
            return True
        # gh reads GH_TOKEN, and so does git once gh is its credential
        # helper.
        return name in ("GH_TOKEN", "GITHUB_TOKEN") and re.search(r"(^|[\s;|&(])(gh|git)\s", ran)

    def check_channel_secrets(self, job, body):
        flags = {key: FLAG.match(str(value)).group(1) for key, value in body.get("env", {}).items()
                 if FLAG.match(str(value))}
        for index, step in enumerate(body.get("steps", [])):
            given = {secret for _, value in self.strings([step.get("env", {}), (step.get("with") or {})])
                     for secret in SECRET.findall(value)}
            channel = given & set(flags.values())
            condition = str(step.get("if", ""))
            mentioned = [flag for flag in flags if re.search(rf"\benv\.{flag}\b", condition)]
            if not channel and not mentioned:
                continue
            tested = TESTED.match(condition.strip())
            flag = tested.group(1) if tested and tested.group(1) in flags else None
            if flag is None:
                self.fail("1c", f"the step's if: is not that one flag of {', '.join(sorted(flags))} is 'true'",
                          job, index, "if")
                continue
            if flags[flag] not in given:
                self.fail("1c", f"the step runs when {flag} is true, without {flags[flag]} in its env",
                          job, index, "env")
            for other in sorted(channel - {flags[flag]}):
                self.fail("1c", f"the step of {flags[flag]} is given another channel's secret, {other}",
                          job, index, "env")

    # 2. Permissions.
    def token(self, job, index):
        """Whether the step works with the job's token."""
        step = self.jobs[job]["steps"][index]
        if "uses" in step:
            given = step.get("with") or {}
            token = given.get("github-token", given.get("token", "${{ github.token }}"))
        else:
            env = step.get("env", {})
            token = env.get("GH_TOKEN", env.get("GITHUB_TOKEN", ""))
        return bool(JOB_TOKEN.match(str(token)))

    def needed_scopes(self, job, index):
        """The write scopes that the step uses the job's token for."""
        step = self.jobs[job]["steps"][index]
        uses = step.get("uses", "")
        if uses.startswith("actions/attest-build-provenance@"):
            scopes = {"id-token", "attestations"}
            if str((step.get("with") or {}).get("push-to-registry", "")).lower() == "true":
                scopes |= {"packages", "artifact-metadata"}
            return scopes
        if uses.startswith("actions/deploy-pages@"):
            return {"pages", "id-token"}
        ran = self.runs(step)
        scopes = set()
        if self.token(job, index):
            if RELEASE_FILES.search(ran):
                scopes.add("contents")
            if re.search(r"\bskopeo\s+copy\b", ran):
                scopes.add("packages")
        return scopes

    def check_permissions(self):
        everyone = self.workflow.get("permissions", {})
        for job, body in self.jobs.items():
            granted = body.get("permissions", everyone)
            if granted == "write-all":
                granted = {scope: "write" for scope in ("contents", "packages", "id-token", "attestations",
                                                         "pages", "artifact-metadata", "actions", "issues")}
            elif not isinstance(granted, dict):
                granted = {}
            writes = {scope for scope, level in granted.items() if level == "write"}
            needed = {}
            for index, _ in enumerate(body.get("steps", [])):
                for scope in self.needed_scopes(job, index):
                    needed.setdefault(scope, index)
            for scope in sorted(writes - set(needed)):
                self.fail("2", f"{scope}: write is explained by no step that uses the job's token for it",
                          job, None, "permissions", scope)
            # artifact-metadata: write lets push-to-registry record where the
            # image is stored; the attestation is made without it.
            for scope, index in sorted(needed.items()):
                if scope not in writes and scope != "artifact-metadata":
                    self.fail("2", f"the step needs {scope}: write, which the job's token has not", job, index)

    # 3. Artifacts.
    def uploads(self):
        """Each (job, index, name, retention) of an upload."""
        for action in ("upload-artifact", "upload-pages-artifact"):
            for job, index, _ in self.steps(action):
                days = self.default(job, index, "retention-days")
                if days is None:
                    days = self.settings["artifact_retention_days"]
                yield job, index, str(self.default(job, index, "name")), days

    def downloads(self):
        for job, index, _ in self.steps("download-artifact"):
            yield job, index, self.default(job, index, "name"), "name"
        for job, index, _ in self.steps("deploy-pages"):
            yield job, index, self.default(job, index, "artifact_name"), "artifact_name"

    def check_artifacts(self):
        uploads = list(self.uploads())
        approving = {name for name, environment in self.settings["environments"].items()
                     if environment.get("approval")}
        for job, index, name, key in self.downloads():
            if name is None:
                self.fail("3a", "the step downloads every artifact of the run, not one by its name", job, index)
                continue
            name = str(name)
            met = [upload for upload in uploads if upload[2] == name
                   and (upload[0] in self.before(job) or (upload[0] == job and upload[1] < index))]
            if not met:
                self.fail("3a", f"the artifact {name} is uploaded by no earlier step of the job, nor by a job that it needs",
                          job, index, "with", key)
                continue
            if "run_attempt" in name and any(upload[0] != job for upload in met):
                self.fail("3b", f"the artifact {name} comes from another job, whose attempt a re-run of failed jobs "
                          "does not repeat", job, index, "with", key)
            # An upload of the job's own waits for no approval; a job after
            # one that waits for its approval waits as long.
            if any(self.environment(waiting) in approving for waiting in self.before(job) | {job}):
                for upload_job, upload_index, _, days in met:
                    if upload_job != job and (not isinstance(days, int) or days < LONGEST_WAIT):
                        self.fail("3c", f"the artifact {name}, which {job} downloads after an approval, "
                                  f"is kept {days} days, not {LONGEST_WAIT}", upload_job, upload_index, "with", "retention-days")

    # 4. Outputs.
    def written(self, job, index, output):
        """Whether the step named writes the output."""
        step = self.jobs[job]["steps"][index]
        if "uses" in step:
            return output in (self.action(job, index) or {}).get("outputs", [])
        for line in step.get("run", "").replace("\\\n", " ").splitlines():
            if "GITHUB_OUTPUT" not in line:
                continue
            if re.search(rf"(^|[\s\"']){re.escape(output)}=", line):
                return True
            # A script whose output the step appends: what it prints.
            if re.search(r">>\s*\"?\$\{?GITHUB_OUTPUT", line):
                printed = self.scripts(line)
                if re.search(rf"\b(echo|printf)\s+(-\w+\s+)?(['\"][^'\"]*['\"]\s+)?[\"']?{re.escape(output)}=", printed):
                    return True
        return False

    def check_outputs(self):
        for job, body in self.jobs.items():
            ids = {step["id"]: index for index, step in enumerate(body.get("steps", [])) if "id" in step}
            for path, value in self.strings(body):
                within = path[1] if path[:1] == ("steps",) else None
                # Where the failure is: the step, or the job.
                at = (within, *path[2:]) if within is not None else (None, *path)
                for match in STEP_OUTPUT.finditer(value):
                    step_id, output = match.group(1), match.group(3)
                    index = ids.get(step_id)
                    if index is None or (within is not None and index >= within):
                        self.fail("4a", f"{match.group(0)} names no earlier step of the job", job, *at)
                    elif output is None:
                        continue
                    elif "uses" in body["steps"][index]:
                        if self.action(job, index) and not self.written(job, index, output):
                            self.fail("4b", f"{match.group(0)} is not an output of {body['steps'][index]['uses'].split('@')[0]}"
                                      " at its pinned tag", job, *at)
                    elif not self.written(job, index, output):
                        self.fail("4a", f"{match.group(0)} is not written to $GITHUB_OUTPUT by that step",
                                  job, *at)
                for match in NEEDS_OUTPUT.finditer(value):
                    need, output = match.groups()
                    if need not in self.needs(job):
                        self.fail("4a", f"{match.group(0)} is of a job that this one does not need", job, *at)
                    elif output not in self.jobs[need].get("outputs", {}):
                        self.fail("4a", f"{match.group(0)} is not among {need}'s outputs", job, *at)
            for index, step in enumerate(body.get("steps", [])):
                if "uses" in step and not step["uses"].startswith("./") and self.action(job, index) is None:
                    self.fail("4b", f"{step['uses'].split('@')[0]} at the tag of its pin's comment is not in {ACTIONS}",
                              job, index, "uses")

    # 5. History and identity.
    def check_history(self):
        for job, body in self.jobs.items():
            steps = body.get("steps", [])
            reading = [index for index, step in enumerate(steps) if HISTORY.search(self.runs(step))]
            checkouts = [step for step in steps if step.get("uses", "").startswith("actions/checkout@")]
            if reading and not any(str((step.get("with") or {}).get("fetch-depth")) == "0" for step in checkouts):
                self.fail("5a", "the job reads origin/main or the tags, but checks out one commit: it needs "
                          "actions/checkout's fetch-depth: 0", job, reading[0])
            for index, step in enumerate(steps):
                for command in self.commands(self.runs(step), "create"):
                    if "--verify-tag" not in command.split():
                        self.fail("5b", "gh release create without --verify-tag makes a missing tag "
                                  "from the default branch", job, index)
                shell = step.get("shell", body.get("defaults", {}).get("run", {}).get("shell", "bash"))
                if "run" in step and shell != "bash":
                    self.fail("5d", f"the step runs in {shell}, not bash, which takes pipefail", job, index, "shell")
                uses = step.get("uses", "")
                given = step.get("with") or {}
                if uses.startswith("actions/attest-build-provenance@") and "subject-digest" in given:
                    if str(given.get("push-to-registry", "")).lower() != "true":
                        self.fail("5e", "the image's attestation is not pushed to the registry beside it",
                                  job, index, "with", "push-to-registry")
        concurrency = self.workflow.get("concurrency")
        group = concurrency.get("group") if isinstance(concurrency, dict) else concurrency
        if not group or "${{" in str(group):
            self.fail("5c", f"the release's concurrency group, {group}, is not one literal for every tag",
                      None, None, "concurrency", "group")
        if self.workflow.get("defaults", {}).get("run", {}).get("shell") != "bash":
            self.fail("5d", "the workflow's defaults do not say run: shell: bash", None, None, "defaults")

    @staticmethod
    def commands(ran, verb):
        """Each gh release VERB command in the text, its continued lines
        joined."""
        joined = ran.replace("\\\n", " ")
        return [line[match.start():] for line in joined.splitlines()
                for match in re.finditer(rf"\bgh\s+release\s+{verb}\b", line)]

    # 6. Attested is published.
    def check_attested(self):
        for job, body in self.jobs.items():
            steps = body.get("steps", [])
            made = [index for index, step in enumerate(steps)
                    if self.commands(self.runs(step), "create") or self.commands(self.runs(step), "upload")]
            if not made:
                continue
            attests = [index for index, step in enumerate(steps)
                       if step.get("uses", "").startswith("actions/attest-build-provenance@")
                       and "subject-path" in (step.get("with") or {})]
            if not attests or attests[0] > made[0]:
                self.fail("6", "the release's files are uploaded without an attestation of them before", job, made[0])
                continue
            attest = attests[0]
            subject = str(steps[attest]["with"]["subject-path"])
            folder = os.path.dirname(subject)
            for index in made:
                for command in self.commands(self.runs(steps[index]), "create") + self.commands(self.runs(steps[index]), "upload"):
                    files = self.files(command, steps[index].get("run", ""), folder)
                    if files != [subject]:
                        self.fail("6", f"the release uploads {' '.join(files) or 'nothing'}, not {subject}, "
                                  "which is attested", job, index)
            bundle = steps[attest].get("id")
            for index in range(attest + 1, made[-1]):
                self.check_between(job, index, folder, bundle)

    @staticmethod
    def files(command, run, folder):
        """The file arguments of a gh release create or upload command: the
        words after its tag that are neither options nor their values.  A
        script's "$folder"/* is taken for FOLDER/* where the step names the
        folder."""
        words = [word.strip("'\"") for word in re.findall(r"(?:\"[^\"]*\"|'[^']*'|[^\s;&|]+)+", command)]
        words = words[3:]
        files, skip = [], False
        valued = {"--repo", "-R", "--title", "-t", "--notes", "-n", "--notes-file", "-F", "--target",
                  "--discussion-category", "--notes-start-tag"}
        for word in words:
            if skip:
                skip = False
            elif word.startswith("-"):
                skip = word in valued
            elif word in (">", ">>", "2>", "||", "&&"):
                break
            else:
                files.append(word)
        files = files[1:]
        named = re.search(rf"(^|\s)\"?{re.escape(folder)}/?\"?(\s|$)", run)
        return [re.sub(r"^\$\{?\w+\}?\"?/", f"{folder}/", file) if named else file for file in files]

    def check_between(self, job, index, folder, bundle):
        """Between the attestation and the upload, only the bundle enters
        the folder."""
        step = self.jobs[job]["steps"][index]
        if "uses" in step:
            if str((step.get("with") or {}).get("path", "")).rstrip("/") == folder:
                self.fail("6", f"the step puts files into {folder} after they are attested", job, index)
            return
        carried = {key for key, value in step.get("env", {}).items()
                   if bundle and f"steps.{bundle}.outputs.bundle-path" in str(value)}
        for line in step.get("run", "").splitlines():
            if not re.search(rf"(^|[\s\"']){re.escape(folder)}/", line):
                continue
            copy = re.match(rf'^\s*(cp|mv)\s+"\$\{{?(\w+)\}}?"\s+"?{re.escape(folder)}/', line)
            if not copy or copy.group(2) not in carried:
                self.fail("6", f"the step changes {folder} after its files are attested, other than by the "
                          "attestation's bundle", job, index, "run")

    # 7. The channels' outcome.
    def check_outcome(self):
        for job, body in self.jobs.items():
            steps = body.get("steps", [])
            flags = [key for key, value in body.get("env", {}).items() if FLAG.match(str(value))]
            channels = [step for step in steps if any(re.search(rf"\benv\.{flag}\b", str(step.get("if", "")))
                                                      for flag in flags)]
            if not channels:
                continue
            last = steps[-1]
            said = " ".join(value for _, value in self.strings([last.get("env", {}), last.get("run", "")]))
            if str(last.get("if", "")).strip() not in ("always()", "${{ always() }}"):
                self.fail("7", "the channels job's last step does not say each channel's outcome, if: always()",
                          job, len(steps) - 1, "if")
            for step in channels:
                if not step.get("id") or f"steps.{step['id']}.outcome" not in said:
                    self.fail("7", f"the last step does not say the outcome of {step.get('name')!r}",
                              job, len(steps) - 1)
            for flag in flags:
                if f"${flag}" not in said and f"${{{flag}}}" not in said:
                    self.fail("7", f"the last step does not tell a channel left out by {flag}",
                              job, len(steps) - 1)

    # The readers' copy of the settings.
    def check_releasing(self):
        text = self.read("RELEASING.md") or ""
        heading = "## Setting up the repository for releases\n"
        start = text.find(heading)
        section = re.match(r"(.*?)^#", text[start + len(heading):], re.M | re.S) if start >= 0 else None
        section = section.group(1) if section else ""
        place = f"RELEASING.md line {text[:start].count(chr(10)) + 1}"
        for name, environment in self.settings["environments"].items():
            if f"Environment `{name}`" not in section:
                self.fail("1b", f"RELEASING.md's set-up does not make the environment {name} of {SETTINGS}",
                          place=place)
            for secret in environment.get("secrets", []):
                if f"`{secret}`" not in section:
                    self.fail("1b", f"RELEASING.md's set-up does not give {name} the secret {secret} of {SETTINGS}",
                              place=place)
        days = self.settings["artifact_retention_days"]
        if not re.search(rf"\b{days} days\b", section) or days < LONGEST_WAIT:
            self.fail("3c", f"RELEASING.md's set-up does not keep the artifacts {days} days, "
                      f"at least {LONGEST_WAIT}, as {SETTINGS} says", place=place)


def failures(root, read=None):
    """Every failure of the rules, for the workflow in the checkout at
    root; read(path), where given, reads each file in its place."""
    wiring = Wiring(root, read)
    wiring.check_secrets()
    wiring.check_permissions()
    wiring.check_artifacts()
    wiring.check_outputs()
    wiring.check_history()
    wiring.check_attested()
    wiring.check_outcome()
    wiring.check_releasing()
    return wiring.failures
