#!/usr/bin/python3
"""Copies the folder FROM into TO as actions/upload-artifact keeps the
upload of the artifact NAME in the workflow, for the job that downloads
it: as the action documents, from v4.4 on, every file with a name that
begins with a dot, or in a folder whose name does, is left out, unless the
upload says include-hidden-files: true.

    /usr/bin/python3 .ci/upload_artifact.py WORKFLOW NAME FROM TO
"""

import os
import shutil
import sys

import yaml

ACTION = "actions/upload-artifact@"


def uploads(workflow):
    """Each upload-artifact step of the workflow, with its job's name."""
    for name, job in workflow["jobs"].items():
        for step in job.get("steps", []):
            if step.get("uses", "").startswith(ACTION):
                yield name, step


def keeps_hidden(upload):
    return str(upload.get("with", {}).get("include-hidden-files", "false")).lower() == "true"


def files(folder):
    """The files under the folder, by their paths in it."""
    for root, _, names in os.walk(folder):
        for name in names:
            yield os.path.relpath(os.path.join(root, name), folder)


def hidden(path):
    return any(part.startswith(".") for part in path.split(os.sep))


def dropped(upload, folder):
    """The files of the folder that the upload leaves out."""
    if keeps_hidden(upload):
        return []
    return sorted(path for path in files(folder) if hidden(path))


def main(path, name, source, target):
    with open(path) as file:
        workflow = yaml.safe_load(file)
    found = [step for _, step in uploads(workflow) if step.get("with", {}).get("name") == name]
    if len(found) != 1:
        sys.exit(f"{path} has not one upload of the artifact {name}")
    left_out = set(dropped(found[0], source))
    for relative in files(source):
        if relative not in left_out:
            os.makedirs(os.path.dirname(os.path.join(target, relative)), exist_ok=True)
            shutil.copy2(os.path.join(source, relative), os.path.join(target, relative))
    for relative in sorted(left_out):
        print(f"the artifact {name} leaves out {relative}")


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
