"""The "did you mean" of a refusal: the names (or property codes) closest to one
that finds nothing, by the inspector's rule, for camdb.find, camdb.record and
the property calls."""

from __future__ import annotations

from typing import Callable, List, Optional, Sequence

from . import _library, _records
from ._arguments import ModelName, code_text, model_name
from ._errors import STATUS_NOT_AVAILABLE, NotAvailable
from ._registry import CODE_MEMBERS, MODES, PROPERTIES, Answers


def _folded(c: str) -> str:
    return c.lower() if "A" <= c <= "Z" else c


def edit_distance(a: str, b: str) -> int:
    """Insertions, deletions and substitutions from a to b, ASCII letters
    compared without regard to case (the inspector's measure)."""
    row = list(range(len(b) + 1))
    for i in range(1, len(a) + 1):
        diagonal, row[0] = row[0], i
        for j in range(1, len(b) + 1):
            above = row[j]
            row[j] = min(above + 1, row[j - 1] + 1, diagonal + (_folded(a[i - 1]) != _folded(b[j - 1])))
            diagonal = above
    return row[len(b)]


def _alphanumeric(c: str) -> bool:
    return "0" <= c <= "9" or "a" <= _folded(c) <= "z"


def ends_in_words(name: str, typed: str) -> bool:
    """True when `typed` is the last words of `name`: "K6" of "Fennic K6", not "6"."""
    if not typed or len(typed) >= len(name):
        return False
    at = len(name) - len(typed)
    return all(_folded(a) == _folded(b) for a, b in zip(name[at:], typed)) and \
        _alphanumeric(typed[0]) and not _alphanumeric(name[at - 1])


def closest(typed: str, candidates: Sequence[str], accepted: Callable[[str], bool]) -> List[str]:
    """Up to three candidates that `accepted` takes, as the inspector offers them:
    first those that `typed` ends as whole words ("K6": "Fennic K6"), then those
    at the least distance from it, each in the candidates' order; none at a
    distance beyond a third of the typed length (at least 1), so that a wild
    guess gets no noise back."""
    most = 3
    out = [name for name in candidates if ends_in_words(name, typed) and accepted(name)][:most]
    limit = max(1, len(typed) // 3)
    near = sorted((d, i) for i, d in enumerate(edit_distance(typed, c) for c in candidates) if d <= limit)
    best: Optional[int] = None
    for distance, index in near:
        if len(out) == most or (best is not None and distance > best):
            break
        name = candidates[index]
        if name in out or not accepted(name):
            continue
        best = distance if best is None else best
        out.append(name)
    return out


def candidate_names() -> List[str]:
    """Every name a model goes by, each once: the model-name list, then every
    catalogue model's name and alias names (the inspector's list), then the
    names a combined name joins."""
    found = dict.fromkeys(_records.names())
    parts: List[str] = []
    for model_id in _records.model_ids():
        with _records.record_by_id(model_id) as record:
            name = record.model_name
            found.update(dict.fromkeys((name, *record.aliases)))
        parts += name.split(", ")
    found.update(dict.fromkeys(parts))
    return list(found)


def _answers_anything(model: ModelName) -> bool:
    # What no property answers is no model or row key.
    library = _library.current()
    for code, row in PROPERTIES.items():
        for mode in MODES:
            try:
                library.device_prop_desc(model, code, mode)
                return True
            except NotAvailable:
                pass
        if row.answers & Answers.VALUE:
            try:
                library.device_prop_value(model, code)
                return True
            except NotAvailable:
                pass
    return False


def _describes(model: ModelName, code: int, mode: Optional[int]) -> bool:
    try:
        _library.current().device_prop_desc(model, code, mode)
    except NotAvailable:
        return False
    return True


def property_refusal(refused: NotAvailable, model: ModelName, code: int, value: bool = False) -> NotAvailable:
    """A property call's refusal with the inspector's hint: the registry's codes
    nearest in their hex digits to a code it does not list, the names nearest
    to a model name no property answers; for a description, the modes in which
    it answers; for a value, that the registry lists the code as description
    only."""
    suggestions: List[str] = []
    quoted = True
    modes: List[Optional[int]] = []
    note = ""
    member = CODE_MEMBERS.get(code & 0xFFFF)
    if member is None:
        digits = [code_text(known)[2:] for known in PROPERTIES]
        suggestions = ["0x" + near for near in closest(code_text(code & 0xFFFF)[2:], digits, lambda _: True)]
        quoted = False
    elif not _answers_anything(model):
        suggestions = closest(model_name(model), candidate_names(), _answers_anything)
    elif value:
        if not PROPERTIES[member].answers & Answers.VALUE:
            note = "the registry lists it as description only (camdb.device_prop_desc describes it)"
    else:
        modes = [mode for mode in MODES if _describes(model, code, mode)]
    if not suggestions and not modes and not note:
        return refused
    return NotAvailable(refused.status or STATUS_NOT_AVAILABLE, refused.asked, call=refused.call,
                        arguments=refused.arguments, suggestions=suggestions, quoted=quoted, modes=modes, note=note)

