#!/usr/bin/python3
"""Checks the winget manifests and the Scoop manifest that packaging/channels
wrote in OUT for the Windows .zip of the release in RELEASE, of VERSION, at
the GitHub repository REPOSITORY (owner/name): each against its JSON Schema
in .ci/schemas/, then what no schema can say: that they are of one package
and version, name the .zip by its URL on the release and by its SHA-256,
find the game where the .zip holds it, and have the summary, the
description and the copyright notice as the source tarball has them.

    /usr/bin/python3 .ci/check_store_manifests.py OUT RELEASE VERSION REPOSITORY
"""

import hashlib
import json
import pathlib
import sys
import tarfile
import xml.etree.ElementTree as ElementTree
import zipfile

import jsonschema
import yaml

schemas = pathlib.Path(__file__).resolve().parent / "schemas"


def check(condition, message):
    if not condition:
        sys.exit(message)


def valid(document, schema_name, path):
    schema = json.loads((schemas / schema_name).read_text())
    resolver = jsonschema.RefResolver(base_uri=schemas.as_uri() + "/", referrer=schema)
    validator = jsonschema.Draft202012Validator(schema, resolver=resolver,
                                                format_checker=jsonschema.Draft202012Validator.FORMAT_CHECKER)
    errors = sorted(validator.iter_errors(document), key=lambda error: list(error.path))
    check(not errors, "\n".join(f"{path}: {'/'.join(map(str, error.path))}: {error.message}" for error in errors))
    return document


def source_texts(tarball_path, version):
    """The summary, the description (its text with each run of white space
    one space) and the copyright line of the source tarball."""
    with tarfile.open(tarball_path) as tarball:
        def member(path):
            return tarball.extractfile(f"matchsticks-{version}/{path}").read().decode()
        metainfo = ElementTree.fromstring(member("packaging/matchsticks.metainfo.xml.in"))
        (copyright,) = [line for line in member("LICENSE").splitlines() if line.startswith("Copyright (c) ")]
    description = " ".join("".join(metainfo.find("description").itertext()).split())
    return metainfo.findtext("summary"), description, copyright


def main(out, release, version, repository):
    identifier = repository.split("/")[0] + ".matchsticks"
    zip_name = f"matchsticks-{version}-win64.zip"
    zip_path = pathlib.Path(release, zip_name)
    zip_url = f"https://github.com/{repository}/releases/download/v{version}/{zip_name}"
    summary, description, copyright = source_texts(pathlib.Path(release, f"matchsticks-{version}.tar.gz"), version)
    zip_sha256 = hashlib.sha256(pathlib.Path(zip_path).read_bytes()).hexdigest()
    zip_members = set(zipfile.ZipFile(zip_path).namelist())
    source = "https://github.com/" + repository

    manifests = {}
    for manifest_type, suffix in {"version": "", "installer": ".installer", "defaultLocale": ".locale.en-US"}.items():
        path = pathlib.Path(out, "winget", f"{identifier}{suffix}.yaml")
        manifest = valid(yaml.safe_load(path.read_text()), f"winget-{manifest_type}.schema.json", path)
        check(manifest["PackageIdentifier"] == identifier and manifest["PackageVersion"] == version,
              f"{path} is not of {identifier} {version}")
        manifests[manifest_type] = manifest
    check(manifests["version"]["DefaultLocale"] == manifests["defaultLocale"]["PackageLocale"],
          "the default locale has no manifest")
    installer = manifests["installer"]
    (nested,) = installer["NestedInstallerFiles"]
    check(nested["RelativeFilePath"].replace("\\", "/") in zip_members,
          f"{nested['RelativeFilePath']} is not in the .zip, which holds {sorted(zip_members)}")
    check(nested.get("PortableCommandAlias") == "matchsticks", "the portable command is not matchsticks")
    (entry,) = installer["Installers"]
    check(entry == {"Architecture": "x64", "InstallerUrl": zip_url, "InstallerSha256": zip_sha256.upper()},
          f"the installer is {entry}, not the .zip of the release, {zip_url} {zip_sha256}")
    locale = manifests["defaultLocale"]
    check(locale["License"] == "MIT" and locale["PublisherSupportUrl"] == source + "/issues",
          "the locale's licence or support")
    for field, text in {"ShortDescription": summary, "Description": description, "Copyright": copyright}.items():
        check(locale[field] == text, f"the locale's {field} is {locale[field]!r}, not the source's {text!r}")
    print("winget: the version, installer and defaultLocale manifests of", identifier, version)

    path = pathlib.Path(out, "scoop", "matchsticks.json")
    scoop = valid(json.loads(path.read_text()), "scoop.schema.json", path)
    check(scoop["version"] == version and scoop["license"] == "MIT", f"{path}: version or licence")
    check(scoop["description"] == summary, f"{path}: the description is {scoop['description']!r}, not {summary!r}")
    build = scoop["architecture"]["64bit"]
    check(build["url"] == zip_url and build["hash"] == zip_sha256,
          f"{path}: the download is {build}, not the .zip of the release, {zip_url} {zip_sha256}")
    check(f"{build['extract_dir']}/{scoop['bin']}" in zip_members, f"{path}: the game is not in the .zip where it says")
    check(scoop["checkver"] == {"github": source}, f"{path}: checkver reads {scoop['checkver']}")
    update = scoop["autoupdate"]
    check({key: value.replace("$version", version) for key, value in update["architecture"]["64bit"].items()} ==
          {"url": build["url"], "extract_dir": build["extract_dir"]},
          f"{path}: autoupdate does not make this release's download")
    check(update["hash"] == {"url": "$baseurl/SHA256SUMS"}, f"{path}: autoupdate's hash is not from SHA256SUMS")
    print("scoop: matchsticks", scoop["version"])


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
