#!/usr/bin/python3
"""Prints what the step named NAME of the job JOB in the workflow runs, for
the steps that run it as the workflow does.

    /usr/bin/python3 .ci/workflow_step.py WORKFLOW JOB NAME
"""

import sys

import yaml


def main(path, job, name):
    with open(path) as file:
        workflow = yaml.safe_load(file)
    found = [step["run"] for step in workflow["jobs"][job]["steps"] if step.get("name") == name and "run" in step]
    if len(found) != 1:
        sys.exit(f"the job {job} of {path} has not one step named {name!r} that runs a command")
    print(found[0], end="" if found[0].endswith("\n") else "\n")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
