"""The inspector's JSON against its contract: every --json output (and dump, and
errors with --json) validated against its schema in docs/schemas/; the schemas
closed, so that a field camdb adds or renames fails here until the schema and
docs/json.md say so; and the schemas shown to refuse what camdb must not print.

Run by ctest:  json_schemas_test.py --camdb PATH --schemas DIR --docs FILE
[--runner wine]  (camdb.exe under Wine: the same outputs, read through Wine)
[--library FILE] (native: the libcamdb.so the inspector loads, for the version check)
"""

import argparse
import copy
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import jsonschema

ARGS = None

# (schema, command line, exit code); an error's JSON is on stderr, every other on stdout.
CASES = [
    ("dump", ["dump"], 0),
    ("models", ["models", "--json"], 0),
    ("names", ["names", "--json"], 0),
    ("record", ["record", "Fennic W8", "--json"], 0),
    ("record", ["record", "0x70333047", "--json"], 0),
    ("record", ["record", "Selen60 MC", "--json"], 0),
    ("props", ["props", "Fennic K1", "--json"], 0),
    ("props", ["props", "Fennic K6", "--mode", "4", "--json"], 0),
    ("props", ["props", "Astra-9X", "--mode", "1", "--json"], 0),
    ("prop", ["prop", "Fennic K1", "0xD049", "--value", "--json"], 0),
    ("prop", ["prop", "Fennic K6", "0xD00A", "--mode", "4", "--json"], 0),
    ("prop", ["prop", "Astra-9X", "0xD02C", "--mode", "1", "--value", "--json"], 0),
    ("prop", ["prop", "Fennic H1", "0xD01F", "--hex", "--json"], 0),
    ("prop", ["prop", "Fennic K1", "0xD032", "--value", "--json"], 0),
    ("matrix", ["matrix", "--json"], 0),
    ("matrix", ["matrix", "--key", "Fennic W8", "--key", "Kiva73i", "--mode", "0", "--json"], 0),
    ("error", ["record", "fennic k6", "--json"], 1),
    ("error", ["record", "0x1234", "--json"], 1),
    ("error", ["props", "Nope", "--json"], 1),
    ("error", ["prop", "Fennic K6", "0xD040", "--json"], 1),
    ("prop", ["prop", "Fennic K6", "0xD00A", "--value", "--json"], 0),
    ("codes", ["props", "--codes", "--json"], 0),
    ("keys", ["props", "--keys", "--json"], 0),
    ("error", ["prop", "Fennic K6", "0xD0AA", "--json"], 1),
    ("error", ["recrod", "--json"], 2),
    ("error", ["matrix", "--key", "Open", "--json"], 1),
    ("error", ["prop", "Fennic K6", "0x10000", "--json"], 2),
    ("error", ["props", "--json"], 2),
    ("error", ["dump", "--json"], 2),
    ("error", ["dump", "--colour"], 2),
    ("error", ["tour", "--json"], 2),
]

FORMAT = re.compile(r"^camdb-([a-z]+)/([1-9][0-9]*)$")


def run_camdb(args, env=None):
    command = ([ARGS.runner] if ARGS.runner else []) + [ARGS.camdb] + args
    done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, env=env, timeout=300)
    return done.returncode, done.stdout.decode("utf-8"), done.stderr.decode("utf-8")


def load_schemas():
    directory = pathlib.Path(ARGS.schemas).resolve()
    schemas = {}
    for path in sorted(directory.glob("*.schema.json")):
        schemas[path.name[: -len(".schema.json")]] = (path.as_uri(), json.loads(path.read_text("utf-8")))
    return schemas


def validator(schemas, name):
    uri, schema = schemas[name]
    # The references between the files resolve from this store, never from outside.
    store = {u: s for u, s in schemas.values()}
    resolver = jsonschema.RefResolver(base_uri=uri, referrer=schema, store=store)
    return jsonschema.Draft202012Validator(schema, resolver=resolver, format_checker=jsonschema.FormatChecker())


SCHEMA_MAPS = ("properties", "$defs", "dependentSchemas")
SCHEMA_LISTS = ("allOf", "anyOf", "oneOf", "prefixItems")
SCHEMA_ONES = ("items", "not", "if", "then", "else", "contains", "additionalProperties")
COMBINATORS = ("allOf", "anyOf", "oneOf", "not", "if", "then", "else", "dependentSchemas")


def subschemas(node, where="#", through=""):
    """Every schema inside a schema, with its JSON pointer and the keyword that led to it."""
    if not isinstance(node, dict):
        return
    yield where, node, through
    for key in SCHEMA_MAPS:
        for name, value in node.get(key, {}).items():
            yield from subschemas(value, f"{where}/{key}/{name}", key)
    for key in SCHEMA_LISTS:
        for i, value in enumerate(node.get(key, [])):
            yield from subschemas(value, f"{where}/{key}/{i}", key)
    for key in SCHEMA_ONES:
        yield from subschemas(node.get(key), f"{where}/{key}", key)


def declares_object(node):
    kind = node.get("type")
    return kind == "object" or (isinstance(kind, list) and "object" in kind)


def property_names(schema):
    names = set()
    for _, node, _ in subschemas(schema):
        names.update(node.get("properties", {}).keys())
    return names


class Outputs(unittest.TestCase):
    """What camdb prints, validated."""

    @classmethod
    def setUpClass(cls):
        cls.schemas = load_schemas()

    def document(self, name, args, exit_code):
        code, out, err = run_camdb(args)
        self.assertEqual(code, exit_code, f"exit code; stderr: {err[:400]}")
        if name == "error":
            self.assertEqual(out, "", "an error prints nothing on stdout")
            text = err
        else:
            self.assertEqual(err, "")
            text = out
        return json.loads(text)

    def test_every_output_holds_to_its_schema(self):
        for name, args, exit_code in CASES:
            with self.subTest(args=args):
                doc = self.document(name, args, exit_code)
                errors = sorted(validator(self.schemas, name).iter_errors(doc), key=str)
                self.assertEqual([f"{list(e.absolute_path)}: {e.message[:300]}" for e in errors], [])
                if exit_code != 0:
                    self.assertEqual(doc["exitCode"], exit_code)

    def test_every_schema_is_used(self):
        used = {name for name, _, _ in CASES}
        self.assertEqual(sorted(set(self.schemas) - {"common"} - used), [])


class Schemas(unittest.TestCase):
    """The schemas themselves: valid, closed, one format each, in the docs."""

    @classmethod
    def setUpClass(cls):
        cls.schemas = load_schemas()
        cls.docs = pathlib.Path(ARGS.docs).read_text("utf-8")

    def test_schemas_are_valid_draft_2020_12(self):
        for name, (_, schema) in self.schemas.items():
            with self.subTest(schema=name):
                self.assertEqual(schema.get("$schema"), "https://json-schema.org/draft/2020-12/schema")
                jsonschema.Draft202012Validator.check_schema(schema)

    def test_every_object_is_closed(self):
        for name, (_, schema) in self.schemas.items():
            for where, node, through in subschemas(schema):
                with self.subTest(schema=name, at=where):
                    if declares_object(node):
                        self.assertIs(node.get("additionalProperties"), False)
                    elif "properties" in node:
                        # Only a constraint on an object declared around it (if, then, oneOf).
                        self.assertIn(through, COMBINATORS)

    def test_one_format_tag_a_schema_named_after_it(self):
        for name, (_, schema) in self.schemas.items():
            if name == "common":
                continue
            with self.subTest(schema=name):
                tag = schema["properties"]["format"]["const"]
                match = FORMAT.match(tag)
                self.assertIsNotNone(match, tag)
                self.assertEqual(match.group(1), name)
                self.assertIn("format", schema["required"])
                self.assertTrue(f"`{tag}`" in self.docs, f"docs/json.md does not name {tag}")

    def test_docs_name_every_field_and_every_schema(self):
        for name, (_, schema) in self.schemas.items():
            with self.subTest(schema=name):
                self.assertTrue(f"schemas/{name}.schema.json" in self.docs, f"docs/json.md does not link {name}")
                for field in sorted(property_names(schema)):
                    self.assertTrue(f"`{field}`" in self.docs, f"docs/json.md does not describe {field}")


class Refusals(unittest.TestCase):
    """The schemas refuse outputs that break the contract: real outputs, changed."""

    @classmethod
    def setUpClass(cls):
        cls.schemas = load_schemas()
        cls.docs = {}
        for name, args in [("dump", ["dump"]), ("record", ["record", "Fennic W8", "--json"]),
                           ("prop", ["prop", "Fennic K6", "0xD00A", "--mode", "4", "--json"]),
                           ("models", ["models", "--json"])]:
            code, out, err = run_camdb(args)
            assert code == 0, err
            cls.docs[name] = json.loads(out)
        code, _, err = run_camdb(["props", "fennic k6", "--json"])
        assert code == 1, err
        cls.docs["error"] = json.loads(err)

    def refused(self, name, change):
        doc = copy.deepcopy(self.docs[name])
        change(doc)
        return not validator(self.schemas, name).is_valid(doc)

    def test_changes_are_refused(self):
        def set_in(path, value):
            def change(doc):
                node = doc
                for key in path[:-1]:
                    node = node[key]
                node[path[-1]] = value
            return change

        def drop(path):
            def change(doc):
                node = doc
                for key in path[:-1]:
                    node = node[key]
                del node[path[-1]]
            return change

        changes = [
            ("dump", "an old format tag", set_in(["format"], "camdb-dump 1")),
            ("dump", "a field no schema names", set_in(["generatedAt"], "today")),
            ("dump", "a model ID as a number", set_in(["catalogue", 0, "modelId"], 0x70333031)),
            ("dump", "a model ID in lower case", set_in(["nameLookups", 0, "modelId"], "0x7033304b")),
            ("dump", "the hex twin of old", set_in(["catalogue", 0, "modelIdHex"], "0x70333031")),
            ("dump", "a version that is no version", set_in(["libraryVersion"], "6.0.0.9-dirty")),
            ("dump", "no library version", drop(["libraryVersion"])),
            ("dump", "a description without its bytes", drop(["properties", 0, "descriptions", 0, "bytes"])),
            ("dump", "a code without its 0x", set_in(["properties", 0, "code"], "0001")),
            ("record", "a field inside the record", set_in(["record", "position"], 3)),
            ("record", "a lookup by both", set_in(["lookup", "modelId"], "0x70333053")),
            ("record", "a fifth image size", lambda d: d["record"]["imageSizes"].extend(d["record"]["imageSizes"][:2])),
            ("prop", "an enumeration form without its values", drop(["property", "description", "enumeration"])),
            ("prop", "a mode as text", set_in(["mode"], "4")),
            ("prop", "a value without its bytes", set_in(["property", "value"], 1)),
            ("models", "a bare array", lambda d: d.update(models=None)),
            ("error", "a kind of error no one documents", set_in(["error"], "oops")),
            ("error", "an exit code beside its kind", set_in(["exitCode"], 2)),
            ("error", "the hint inside the message", set_in(["message"], "unknown model\nRun 'camdb --help'.")),
            ("error", "an empty hint", set_in(["hint"], "")),
            ("prop", "no label", drop(["property", "label"])),
            ("prop", "no value beside the value's bytes",
             lambda d: d["property"].update(valueBytes="00", value=0, noValue="none")),
        ]
        for name, what, change in changes:
            with self.subTest(schema=name, change=what):
                self.assertTrue(self.refused(name, change))
        # And the outputs as printed pass, so each refusal above is the change's.
        for name in self.docs:
            with self.subTest(schema=name, change="none"):
                self.assertFalse(self.refused(name, lambda d: None))


@unittest.skipIf(os.name != "posix", "native only")
class LibraryVersion(unittest.TestCase):
    """The version the inspector reports is the loaded library's, not its own."""

    def test_reads_the_version_of_the_library_it_loaded(self):
        if ARGS.runner or not ARGS.library:
            self.skipTest("needs the native inspector and its library")
        with tempfile.TemporaryDirectory() as scratch:
            # The soname the inspector asks for, linking to a file of another version.
            shutil.copy(ARGS.library, os.path.join(scratch, "libcamdb.so.6.7.8.9"))
            os.symlink("libcamdb.so.6.7.8.9", os.path.join(scratch, "libcamdb.so.6"))
            env = dict(os.environ, LD_LIBRARY_PATH=scratch)
            code, out, err = run_camdb(["--version"], env)
            self.assertEqual(code, 0, err)
            lines = out.splitlines()
            self.assertEqual(len(lines), 2, out)
            self.assertRegex(lines[0], r"^camdb inspector [0-9]+(\.[0-9]+)*$")
            self.assertNotIn("6.7.8.9", lines[0])
            self.assertEqual(lines[1], f"camdb library 6.7.8.9 ({os.path.realpath(scratch)}/libcamdb.so.6.7.8.9)")
            code, out, err = run_camdb(["dump"], env)
            self.assertEqual(code, 0, err)
            self.assertEqual(json.loads(out)["libraryVersion"], "6.7.8.9")
            # A file whose name holds no version: said so, not made up.
            os.rename(os.path.join(scratch, "libcamdb.so.6.7.8.9"), os.path.join(scratch, "libcamdb-patched.so"))
            os.remove(os.path.join(scratch, "libcamdb.so.6"))
            os.symlink("libcamdb-patched.so", os.path.join(scratch, "libcamdb.so.6"))
            code, out, err = run_camdb(["dump"], env)
            self.assertEqual(code, 0, err)
            self.assertIsNone(json.loads(out)["libraryVersion"])
            code, out, err = run_camdb(["--version"], env)
            self.assertEqual(out.splitlines()[1],
                             f"camdb library of unknown version ({os.path.realpath(scratch)}/libcamdb-patched.so)")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--camdb", required=True)
    parser.add_argument("--schemas", required=True)
    parser.add_argument("--docs", required=True)
    parser.add_argument("--runner", default="")
    parser.add_argument("--library", default="")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
