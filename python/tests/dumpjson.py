"""The inspector's `camdb dump`, read in one place.

The dump's field names and representations live here alone, so that a change of
the dump's format touches only this file. Read defensively: the format tag may
carry more than its name (a library version), and a model ID may be a number or
a hex text.
"""

from __future__ import annotations

import json
import subprocess
from dataclasses import dataclass
from typing import Any, Dict, List, Optional, Tuple

FORMAT_PREFIX = "camdb-dump"

# A record's fields: dump name -> the Record attribute that must equal it.
RECORD_FIELDS = {
    "modelId": "model_id",
    "modelName": "model_name",
    "aliasNames": "alias_names",
    "aliases": "aliases",
    "item4Kind": "item4_kind",
    "item5Flag": "item5_flag",
    "item6Flag": "item6_flag",
    "imageSizeCount": "image_size_count",
    "imageSizes": "image_sizes",
    "item9Flag": "item9_flag",
    "item10Mask": "item10_mask",
    "thumbnailArea": "thumbnail_area",
    "item12Flags": "item12_flags",
    "item13Nibbles": "item13_nibbles",
    "item14Level": "item14_level",
    "item15Flag": "item15_flag",
    "thumbnailSize": "thumbnail_size",
    "item17Flag": "item17_flag",
    "sizeEstimateCount": "size_estimate_count",
    "sizeEstimates": "size_estimates",
}
# Fields of the objects inside a record's fields: dump name -> attribute name.
NESTED_FIELDS = {
    "label": "label", "width": "width", "height": "height",
    "left": "left", "right": "right", "top": "top", "bottom": "bottom",
    "qualityCode": "quality_code", "formatCode": "format_code", "sizeCode": "size_code",
    "estimatedBytes": "estimated_bytes",
}
# A description's fields: dump name -> PropertyDescription attribute.
DESCRIPTION_FIELDS = {
    "code": "code", "dataType": "data_type", "settable": "settable", "default": "default",
    "current": "current", "form": "form", "enumeration": "enumeration",
    "datasetBytes": "dataset_bytes", "trailingZeros": "trailing_zeros",
}


def model_id(value: Any) -> Optional[int]:
    """A model ID as the dump writes it: a number, or a hex text; None stays None."""
    if value is None or isinstance(value, int):
        return value
    return int(value, 16)


def code_number(value: Any) -> int:
    return value if isinstance(value, int) else int(value, 16)


def _plain(value: Any) -> Any:
    """A dump value in the package's terms: objects with the attribute names as
    keys, arrays as lists."""
    if isinstance(value, dict):
        return {NESTED_FIELDS.get(k, k): _plain(v) for k, v in value.items()}
    if isinstance(value, list):
        return [_plain(v) for v in value]
    return value


@dataclass
class Answer:
    """One answer of a property function: status 0 with bytes, and the C++
    decoder's reading (`decoded`, in the package's attribute names) or its refusal
    (`error`); or a refusal status."""

    status: int
    raw: Optional[bytes] = None
    decoded: Optional[Dict[str, Any]] = None
    error: Optional[str] = None


def _answer(entry: Dict[str, Any], decoded_key: str) -> Answer:
    status = entry.get("status", 0)
    if status != 0 or "bytes" not in entry:
        return Answer(status=status, error=entry.get("error"))
    raw = bytes.fromhex(entry["bytes"])
    decoded = None
    if decoded_key in entry:
        value = entry[decoded_key]
        if decoded_key == "description":
            decoded = {DESCRIPTION_FIELDS[k]: v for k, v in value.items() if k in DESCRIPTION_FIELDS}
            decoded["code"] = code_number(decoded["code"])
        else:
            decoded = {"value": value}
    return Answer(status=0, raw=raw, decoded=decoded, error=entry.get("error"))


@dataclass
class Dump:
    format: str
    catalogue: List[Dict[str, Any]]  # in catalogue order, fields by attribute name
    model_names: List[str]
    row_keys: List[str]
    name_lookups: Dict[str, Optional[int]]
    modes: List[Optional[int]]
    descriptions: Dict[Tuple[str, int, Optional[int]], Answer]
    values: Dict[Tuple[str, int], Answer]


def load(inspector: str) -> Dump:
    text = subprocess.run([inspector, "dump"], check=True, capture_output=True, text=True,
                          stdin=subprocess.DEVNULL).stdout
    data = json.loads(text)
    form = data.get("format")
    if isinstance(form, dict):  # a tag with more fields than the name
        form = form.get("name", "")
    if not str(form).startswith(FORMAT_PREFIX):
        raise ValueError(f"not a camdb dump: format {form!r}")
    catalogue = []
    for entry in sorted(data["catalogue"], key=lambda e: e["position"]):
        fields = {attribute: _plain(entry[name]) for name, attribute in RECORD_FIELDS.items()}
        fields["model_id"] = model_id(entry["modelId"])
        catalogue.append(fields)
    descriptions: Dict[Tuple[str, int, Optional[int]], Answer] = {}
    values: Dict[Tuple[str, int], Answer] = {}
    for prop in data["properties"]:
        key, code = prop["key"], code_number(prop["code"])
        for group in prop["descriptions"]:
            answer = _answer(group, "description")
            for mode in group["modes"]:
                descriptions[key, code, mode] = answer
        values[key, code] = _answer(prop["value"], "value")
    return Dump(
        format=str(form),
        catalogue=catalogue,
        model_names=list(data["modelNames"]),
        row_keys=list(data["rowKeys"]),
        name_lookups={e["name"]: model_id(e["modelId"]) for e in data["nameLookups"]},
        modes=list(data["modes"]),
        descriptions=descriptions,
        values=values,
    )
