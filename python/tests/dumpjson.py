"""The inspector's `camdb dump` (docs/json.md, docs/schemas/dump.schema.json), read
in one place.

The dump's field names and representations live here alone, so that a change of
the dump's format touches only this file. The package's attribute names are the
snake_case of the dump's field names (`item4Kind` is Record.item4_kind,
`datasetBytes` PropertyDescription.dataset_bytes), so fields are renamed by rule,
not by table; a field the package lacks then fails the comparison that asks for it.
"""

from __future__ import annotations

import json
import re
import subprocess
from dataclasses import dataclass
from typing import Any, Dict, List, Optional, Tuple

# The whole tag; another version of the dump is another shape.
FORMAT = "camdb-dump/2"
_MODEL_ID = re.compile(r"0x[0-9A-F]{8}")
_CODE = re.compile(r"0x[0-9A-F]{4}")


def snake(name: str) -> str:
    """A field name of the dump as the package's attribute: `sizeEstimateCount` ->
    `size_estimate_count`, `item13Nibbles` -> `item13_nibbles`."""
    return re.sub(r"(?<=[a-z0-9])([A-Z])", lambda m: "_" + m.group(1).lower(), name)


def model_id(value: Any) -> Optional[int]:
    """A model ID as the dump writes it, "0x70333053"; null stays None."""
    if value is None:
        return None
    if not isinstance(value, str) or not _MODEL_ID.fullmatch(value):
        raise ValueError(f"not a model ID of the dump: {value!r}")
    return int(value, 16)


def code_number(value: Any) -> int:
    """A property code as the dump writes it, "0xD00A"."""
    if not isinstance(value, str) or not _CODE.fullmatch(value):
        raise ValueError(f"not a property code of the dump: {value!r}")
    return int(value, 16)


def _plain(value: Any) -> Any:
    """A dump value in the package's terms: objects with the attribute names as
    keys, arrays as lists."""
    if isinstance(value, dict):
        return {snake(k): _plain(v) for k, v in value.items()}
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
    status = entry["status"]
    if status != 0 or "bytes" not in entry:
        return Answer(status=status, error=entry.get("error"))
    raw = bytes.fromhex(entry["bytes"])
    if entry["size"] != len(raw):
        raise ValueError(f"the dump's size {entry['size']} is not that of its {len(raw)} bytes")
    decoded = None
    if decoded_key in entry:
        value = entry[decoded_key]
        if decoded_key == "description":
            decoded = _plain(value)
            decoded["code"] = code_number(decoded["code"])
        else:
            decoded = {"value": value}
    return Answer(status=0, raw=raw, decoded=decoded, error=entry.get("error"))


@dataclass
class Dump:
    format: str
    library_version: Optional[str]
    catalogue: List[Dict[str, Any]]  # entry i for catalogue position i, fields by attribute name
    model_names: List[str]
    row_keys: List[str]
    name_lookups: Dict[str, Optional[int]]
    modes: List[Optional[int]]
    descriptions: Dict[Tuple[str, int, Optional[int]], Answer]
    values: Dict[Tuple[str, int], Answer]


def load(inspector: str) -> Dump:
    text = subprocess.run([inspector, "dump"], check=True, capture_output=True, text=True,
                          stdin=subprocess.DEVNULL).stdout
    return parse(text)


def parse(text: str) -> Dump:
    data = json.loads(text)
    if data.get("format") != FORMAT:
        raise ValueError(f"not a {FORMAT} document: format {data.get('format')!r}")
    catalogue = []
    for entry in data["catalogue"]:
        fields = _plain(entry)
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
        format=data["format"],
        library_version=data["libraryVersion"],
        catalogue=catalogue,
        model_names=list(data["modelNames"]),
        row_keys=list(data["rowKeys"]),
        name_lookups={e["name"]: model_id(e["modelId"]) for e in data["nameLookups"]},
        modes=list(data["modes"]),
        descriptions=descriptions,
        values=values,
    )
