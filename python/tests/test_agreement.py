"""The package against the inspector's dump: the same bytes from the library, the
same reading as the C++ layer's, for every model, row key, property code and mode."""

from __future__ import annotations

from typing import Any, Optional

import pytest

import camdb

ITEMS = range(1, 20)


def plain(value: Any) -> Any:
    """A package value in the dump's terms: named tuples as dicts, tuples as lists."""
    if hasattr(value, "_asdict"):
        return {k: plain(v) for k, v in value._asdict().items()}
    if isinstance(value, (list, tuple)):
        return [plain(v) for v in value]
    return value


def test_catalogue_and_name_list(dump):
    assert camdb.model_ids() == [entry["model_id"] for entry in dump.catalogue]
    assert camdb.names() == dump.model_names


def test_every_model_is_its_catalogue_record(dump):
    models = camdb.models()
    assert [plain(model.image_sizes) for model in models] == [entry["image_sizes"] for entry in dump.catalogue]
    assert [(m.id, m.name, list(m.aliases)) for m in models] == \
        [(entry["model_id"], entry["model_name"], entry["aliases"]) for entry in dump.catalogue]


def test_every_catalogue_record_reads_as_the_cpp_layer_reads_it(dump):
    for entry in dump.catalogue:
        with camdb.record(entry["model_id"]) as record:
            seen = {attribute: plain(getattr(record, attribute)) for attribute in entry}
        assert seen == entry, f"model ID 0x{entry['model_id']:08X}"


def test_records_by_id_by_name_and_by_alias_agree(dump):
    for entry in dump.catalogue:
        with camdb.record(entry["model_id"]) as by_id:
            expected = [by_id.raw_item(n) for n in ITEMS]
        found_by = [name for name, model_id in dump.name_lookups.items() if model_id == entry["model_id"]]
        for name in entry["aliases"] + found_by:
            with camdb.record(name) as by_name:
                assert [by_name.raw_item(n) for n in ITEMS] == expected, name


def test_name_lookups(dump):
    for name, model_id in dump.name_lookups.items():
        if model_id is None:
            with pytest.raises(camdb.NotAvailable):
                camdb.record(name)
        else:
            with camdb.record(name) as record:
                assert record.model_id == model_id, name


def dump_value(value: Any) -> Any:
    return list(value) if isinstance(value, tuple) else value


def reading(d: camdb.PropertyDescription) -> dict:
    """A description in the dump's terms, field by field."""
    fields = {
        "code": int(d.code), "data_type": d.data_type.name, "settable": d.settable,
        "default": dump_value(d.default), "current": dump_value(d.current), "form": d.form.name.lower(),
        "dataset_bytes": d.dataset_bytes, "trailing_zeros": d.trailing_zeros,
    }
    if d.form == camdb.Form.ENUMERATION:
        fields["enumeration"] = [dump_value(v) for v in d.enumeration]
    return fields


def check_description(key: str, code: int, mode: Optional[int], answer) -> None:
    where = f"{key!r} 0x{code:04X} mode {mode}"
    if answer is None or answer.status != 0:
        status = camdb.STATUS_NOT_AVAILABLE if answer is None else answer.status
        for call in (camdb.library().device_prop_desc, camdb.device_prop_desc):
            with pytest.raises(camdb.StatusError) as refused:
                call(key, code, mode)
            assert refused.value.status == status, where
        return
    assert camdb.library().device_prop_desc(key, code, mode) == answer.raw, where
    if answer.decoded is None:
        with pytest.raises(camdb.BadAnswer) as refused:
            camdb.device_prop_desc(key, code, mode)
        assert refused.value.raw == answer.raw, where
        return
    described = camdb.device_prop_desc(key, code, mode)
    assert described.raw == answer.raw, where
    assert reading(described) == answer.decoded, where


@pytest.mark.parametrize("code", list(camdb.PropertyCode), ids=lambda c: f"0x{c:04X}")
def test_descriptions_of_every_key_and_mode(dump, code):
    assert dump.row_keys, "the dump lists no row keys"
    for key in dump.row_keys:
        for mode in camdb.MODES:
            check_description(key, code, mode, dump.descriptions.get((key, code, mode)))


@pytest.mark.parametrize("code", list(camdb.PropertyCode), ids=lambda c: f"0x{c:04X}")
def test_values_of_every_key(dump, code):
    for key in dump.row_keys:
        answer = dump.values.get((key, code))
        if answer is None or answer.status != 0:
            with pytest.raises(camdb.StatusError) as refused:
                camdb.library().device_prop_value(key, code)
            assert refused.value.status == (camdb.STATUS_NOT_AVAILABLE if answer is None else answer.status)
            continue
        assert camdb.library().device_prop_value(key, code) == answer.raw, key
        if answer.decoded is not None:
            value = camdb.device_prop_value(key, code)
            assert (value.raw, dump_value(value.value)) == (answer.raw, answer.decoded["value"]), key


def test_a_dataset_one_byte_short_is_refused(dump):
    # Every accepted answer is a whole dataset: without its last byte it no longer decodes.
    answers = {a.raw for a in dump.descriptions.values() if a.raw is not None and a.decoded is not None}
    assert answers
    for raw in answers:
        dataset = camdb.decode_prop_desc(raw).dataset_bytes
        with pytest.raises(camdb.BadAnswer, match="truncated") as refused:
            camdb.decode_prop_desc(raw[:dataset - 1])
        assert refused.value.offset is not None and refused.value.offset <= dataset - 1
