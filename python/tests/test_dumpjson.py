"""The reader of the dump: the documented shape is read, another one refused."""

from __future__ import annotations

import json

import pytest

import camdb
import dumpjson

DOCUMENT = {
    "format": "camdb-dump/2", "libraryVersion": "6.0.0.9",
    "catalogue": [{"modelId": "0x70333031", "item13Nibbles": 0, "sizeEstimates": [{"estimatedBytes": 5}]}],
    "modelNames": ["Fennic K1"], "rowKeys": ["Fennic K1"],
    "nameLookups": [{"name": "Fennic K1", "modelId": "0x70333031"}, {"name": "Nix", "modelId": None}],
    "modes": [None, 4],
    "properties": [{"key": "Fennic K1", "code": "0xD00A",
                    "descriptions": [{"modes": [None], "status": 96},
                                     {"modes": [4], "status": 0, "size": 2, "bytes": "0AD0",
                                      "error": "truncated dataset: the dataset head at offset 0"}],
                    "value": {"status": 0, "size": 1, "bytes": "07", "value": 7}}],
}


def test_the_documented_shape_is_read():
    dump = dumpjson.parse(json.dumps(DOCUMENT))
    assert (dump.format, dump.library_version) == ("camdb-dump/2", "6.0.0.9")
    assert dump.catalogue == [{"model_id": 0x70333031, "item13_nibbles": 0, "size_estimates": [{"estimated_bytes": 5}]}]
    assert dump.name_lookups == {"Fennic K1": 0x70333031, "Nix": None}
    assert dump.descriptions["Fennic K1", 0xD00A, None].status == 96
    refused = dump.descriptions["Fennic K1", 0xD00A, 4]
    assert (refused.raw, refused.decoded, refused.error[:9]) == (b"\x0a\xd0", None, "truncated")
    assert dump.values["Fennic K1", 0xD00A].decoded == {"value": 7}


def edited(path, value):
    document = json.loads(json.dumps(DOCUMENT))
    *parents, last = path
    target = document
    for step in parents:
        target = target[step]
    target[last] = value
    return json.dumps(document)


@pytest.mark.parametrize("path, value, message", [
    (("format",), "camdb-dump 1", "not a camdb-dump/2"),
    (("format",), "camdb-dump/3", "not a camdb-dump/2"),
    (("catalogue", 0, "modelId"), 0x70333031, "not a model ID"),
    (("nameLookups", 0, "modelId"), "0x7033303", "not a model ID"),
    (("properties", 0, "code"), 0xD00A, "not a property code"),
    (("properties", 0, "code"), "0xd00a", "not a property code"),
    (("properties", 0, "value", "size"), 2, "size 2"),
])
def test_another_shape_is_refused(path, value, message):
    with pytest.raises(ValueError, match=message):
        dumpjson.parse(edited(path, value))


@pytest.mark.parametrize("field, attribute", [
    ("modelId", "model_id"), ("item4Kind", "item4_kind"), ("item13Nibbles", "item13_nibbles"),
    ("sizeEstimateCount", "size_estimate_count"), ("datasetBytes", "dataset_bytes"), ("label", "label"),
])
def test_field_names_become_attribute_names(field, attribute):
    assert dumpjson.snake(field) == attribute


def test_the_dump_names_the_library_loaded(dump):
    assert dump.format == dumpjson.FORMAT
    assert dump.library_version == camdb.library().version
