"""Models as values, and finding one by what a user types: the inspector's forms,
its suggestions, and the refusal that carries them."""

from __future__ import annotations

import re
import subprocess

import pytest

import camdb
from camdb import _suggest
from conftest import FIXTURE_MODEL_IDS, INSPECTOR


def test_models_are_the_catalogue_in_order():
    models = camdb.models()
    assert [m.id for m in models] == camdb.model_ids()
    # The tests' own copy of the catalogue, named by model where the two part.
    assert [f"0x{m.id:08X}" for m in models] == [f"0x{i:08X}" for i in FIXTURE_MODEL_IDS]
    for model in models:
        with model.record() as record:
            assert (model.name, list(model.aliases), list(model.image_sizes)) == \
                (record.model_name, record.aliases, record.image_sizes)


@pytest.mark.parametrize("text, model_id", [
    ("Fennic K6", 0x7033304B),  # a model name
    ("Fennic W8", 0x70333053),  # an alias name
    ("Vela 80, RK W8, Orla 80", 0x70333053),  # a combined name the library does not look up
    ("RK W8", 0x70333053),  # one of the names it joins
    ("Vela Kor5", 0x70333050), ("Selen60", 0x70333050), ("Tarn40", 0x70333051),
    ("Tarn40, Wexa60", 0x70333051),  # a combined name the library does look up
    ("0x7033304B", 0x7033304B), ("0X7033304b", 0x7033304B), (str(0x7033304B), 0x7033304B),  # the inspector's ID forms
    (0x7033304B, 0x7033304B),
])
def test_find_takes_the_inspectors_forms(text, model_id):
    assert camdb.find(text).id == model_id


def test_every_name_and_alias_finds_its_model():
    for model in camdb.models():
        for name in (model.name, *model.names):
            assert camdb.find(name) == model, name


@pytest.mark.parametrize("typed, suggestions", [
    ("Fenic K6", ("Fennic K6",)),  # one letter missing
    ("fennic k6", ("Fennic K6",)),  # letters compared without regard to case
    ("Fennic K9", ("Fennic K1", "Fennic K2", "Fennic K4")),  # at most three, in the list's order
    ("Tarn 40", ("Tarn40",)),  # a name a combined name joins
    ("K6", ("Fennic K6",)),  # no name is near: the names that end with it
    ("Orla 00", ("Orla 80", "Orla 90")),  # at the same distance, in the order of the list
    ("Xylophone", ()),  # a wild guess gets nothing back
])
def test_a_name_that_finds_nothing_raises_with_suggestions(typed, suggestions):
    with pytest.raises(camdb.NotAvailable) as refused:
        camdb.find(typed)
    error = refused.value
    assert error.suggestions == suggestions
    assert error.status == camdb.STATUS_NOT_AVAILABLE
    assert (error.call, error.arguments) == ("RKCamDataResetByModelName", (typed,))
    hint = "" if not suggestions else "; did you mean " + " or ".join(
        [", ".join(f'"{s}"' for s in suggestions[:-1]), f'"{suggestions[-1]}"'] if len(suggestions) > 1
        else [f'"{suggestions[0]}"']) + "?"
    assert str(error) == f"looking up the model name {typed!r}: not available (96){hint}"


def test_record_suggests_only_names_the_library_finds():
    # camdb.record looks names up as the library does; a name only find() takes is no suggestion.
    with pytest.raises(camdb.NotAvailable) as refused:
        camdb.record("Tarn 40")
    assert refused.value.suggestions == ()
    with pytest.raises(camdb.NotAvailable) as refused:
        camdb.record("Fennic K66")
    assert refused.value.suggestions == ("Fennic K6",)


@pytest.mark.parametrize("name, typed, ends", [
    ("Fennic K6", "K6", True), ("Fennic K6", "k6", True), ("Fennic K6", "nnic K6", False), ("Fennic K6", "6", False),
    ("Fennic K6", "Fennic K6", False), ("Fennic K6", "", False), ("Vela 80, RK W8, Orla 80", "Orla 80", True),
    ("Fennic K6", " K6", False),  # the typed words start with a letter or digit
])
def test_ends_in_words(name, typed, ends):
    assert _suggest.ends_in_words(name, typed) is ends


def test_last_words_come_before_near_names():
    # "Orla 60" ends "Nuvo Orla 60", and is one letter from "Orla 80" and "Orla 90".
    with pytest.raises(camdb.NotAvailable) as refused:
        camdb.find("Orla 60")
    assert refused.value.suggestions == ("Nuvo Orla 60", "Orla 80", "Orla 90")


@pytest.mark.parametrize("a, b, distance", [
    ("", "", 0), ("abc", "", 3), ("Fenic", "Fennic", 1), ("FENNIC", "fennic", 0), ("kitten", "sitting", 3),
    ("Äb", "äb", 1),  # only ASCII letters are folded
])
def test_edit_distance(a, b, distance):
    assert _suggest.edit_distance(a, b) == distance == _suggest.edit_distance(b, a)


def test_a_models_properties_are_what_the_library_answers(dump):
    k6 = camdb.find("Fennic K6")
    properties = {p.code: p for p in k6.properties()}
    for code in camdb.PropertyCode:
        modes = tuple(mode for mode in camdb.MODES
                      if (answer := dump.descriptions.get((k6.name, code, mode))) and answer.status == 0)
        value = dump.values.get((k6.name, code))
        has_value = value is not None and value.status == 0
        if modes or has_value:
            assert properties[code] == camdb.ModelProperty(code, code.label, modes, has_value)
        else:
            assert code not in properties
    assert properties[camdb.PropertyCode.SETTING_ENUM_D040].modes == (1, 4)  # mode 0 and None refused


@pytest.mark.parametrize("name", ["Fennic K6", "Fennic K1", "Vela 80, RK W8, Orla 80"])
def test_a_models_property_count_per_mode_is_the_inspectors(name):
    listed = camdb.find(name).properties()
    for mode in (None, 1, 4, 0x7FFF):
        argv = [INSPECTOR, "props", name] + ([] if mode is None else ["--mode", str(mode)])
        head = subprocess.run(argv, capture_output=True, text=True, check=True).stdout.splitlines()[0]
        answered = int(re.search(r": (\d+) of \d+ codes answer", head).group(1))
        assert answered == sum(1 for p in listed if mode in p.modes), head


def test_a_models_calls_are_the_librarys():
    k6 = camdb.find("Fennic K6")
    assert k6.describe(0xD00A, 4) == camdb.device_prop_desc("Fennic K6", 0xD00A, 4)
    assert k6.value(camdb.PropertyCode.MODEL_ID).value == k6.id
    assert repr(k6).startswith("Model(id=0x7033304B, name='Fennic K6', aliases=(), image_sizes=(ImageSize(")
