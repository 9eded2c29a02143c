#!/usr/bin/env python3
"""Reads a KESTRA survey document with parsers of its own, python's json and the JSON Schema,
and prints one line per drive: its letter, its state, its mount point's UTF-8 bytes in hex.

Usage: check_survey.py SCHEMA DOCUMENT [PYTHON-EXPRESSION ...]
Each expression is evaluated with the document as d and must be true."""
import json
import sys

import jsonschema

schema_path, document_path = sys.argv[1], sys.argv[2]
with open(document_path, "rb") as file:
    raw = file.read()
# Escaped to ASCII: nothing but printable characters and the layout's line feeds.
unsafe = sorted({byte for byte in raw if not (32 <= byte < 127 or byte == 10)})
if unsafe:
    sys.exit("bytes outside printable ASCII: %r" % unsafe[:8])
if not raw.endswith(b"}\n") or raw.count(b"\n}\n") != 1:
    sys.exit("not one document and a line feed")
document = json.loads(raw)
with open(schema_path, encoding="ascii") as file:
    schema = json.load(file)
jsonschema.Draft202012Validator.check_schema(schema)
jsonschema.Draft202012Validator(schema).validate(document)
for expression in sys.argv[3:]:
    if not eval(expression, {}, {"d": document}):  # noqa: S307 - the test's own expressions
        sys.exit("false: " + expression)
for drive in document["drives"]:
    mount = drive["mountPoint"].encode("utf-8", "surrogatepass").hex()
    print(drive["letter"], drive["state"].replace(" ", "_"), mount or "-")
