"""The catalogue as Python values: camdb.models(), camdb.find() and camdb.record(),
with the inspector's "did you mean" for a name that finds nothing."""

from __future__ import annotations

from typing import Callable, List, NamedTuple, Optional, Sequence, Tuple, Union

from . import _library, _records
from ._arguments import integer, model_text
from ._errors import STATUS_NOT_AVAILABLE, Error, NotAvailable
from ._props import PropertyDescription, PropertyValue, device_prop_desc, device_prop_value
from ._records import ImageSize, Record
from ._registry import MODES, PROPERTIES, Answers, PropertyCode
from ._suggest import candidate_names, closest


class ModelProperty(NamedTuple):
    """A property a model answers: its code and registry label, the modes (of
    camdb.MODES, None first) in which its description answers, and whether the
    value function answers it too."""

    code: PropertyCode
    label: str
    modes: Tuple[Optional[int], ...]
    has_value: bool


class Model(NamedTuple):
    """A catalogue model: its ID, its name (item 2: the names of one camera
    joined by ", "), its alias names and its image sizes.

    `properties()` asks the library which vendor properties the model answers;
    `record()`, `describe()` and `value()` make the library's calls for it.

    >>> k6 = camdb.find("Fennic K6")
    >>> k6
    Model(id=0x7033304B, name='Fennic K6', aliases=(), image_sizes=(ImageSize(label='Large', width=1600, \
height=1200), ImageSize(label='Middle', width=1024, height=768), ImageSize(label='Small', width=640, height=480)))
    >>> k6.describe(camdb.PropertyCode.CAPTURE_ENUM_D00A, mode=4).enumeration
    (0, 2, 6)
    """

    id: int
    name: str
    aliases: Tuple[str, ...]
    image_sizes: Tuple[ImageSize, ...]

    def __repr__(self) -> str:
        return (f"Model(id=0x{self.id:08X}, name={self.name!r}, aliases={self.aliases!r}, "
                f"image_sizes={self.image_sizes!r})")

    @property
    def names(self) -> Tuple[str, ...]:
        """Every name the model goes by: those its name joins, then its aliases."""
        return tuple(dict.fromkeys((*self.name.split(", "), *self.aliases)))

    def record(self) -> Record:
        """A new record of the model (by its ID); use it as a context manager."""
        return _records.record_by_id(self.id)

    def describe(self, code: int, mode: Optional[int] = None) -> PropertyDescription:
        """camdb.device_prop_desc for this model's name."""
        return device_prop_desc(self.name, code, mode)

    def value(self, code: int) -> PropertyValue:
        """camdb.device_prop_value for this model's name."""
        return device_prop_value(self.name, code)

    def properties(self) -> Tuple[ModelProperty, ...]:
        """The vendor properties the model answers, in code order, asked of the
        library (a call per code and mode, and one of the value function).

        A property that answers only with a mode is listed too, without None in its
        modes: Fennic K6 lists 21, 20 of them with None, as the catalogue page,
        `camdb props` and `camdb serve` count them ("20 properties with no mode, 21
        with mode 1 or 4")."""
        found = []
        library = _library.current()
        for code, row in PROPERTIES.items():
            modes = tuple(mode for mode in MODES if _answers(library.device_prop_desc, self.name, code, mode))
            has_value = bool(row.answers & Answers.VALUE) and _answers(library.device_prop_value, self.name, code)
            if modes or has_value:
                found.append(ModelProperty(code, row.label, modes, has_value))
        return tuple(found)


def _answers(call: Callable[..., bytes], *arguments: object) -> bool:
    try:
        call(*arguments)
    except NotAvailable:
        return False
    return True


def _model(record: Record) -> Model:
    with record:
        return Model(record.model_id, record.model_name, tuple(record.aliases), tuple(record.image_sizes))


def models() -> List[Model]:
    """The catalogue's models, in catalogue order.

    >>> [m.name for m in camdb.models()[:3]]
    ['Fennic K1', 'Fennic K1 Plus', 'Fennic X3']
    """
    return [_model(_records.record_by_id(model_id)) for model_id in _records.model_ids()]


# ---- finding a model by what a user types


def looks_numeric(text: str) -> bool:
    """True for the inspector's forms of a number: "0x" and anything, or decimal
    digits alone."""
    return text[:2] in ("0x", "0X") or (text != "" and all("0" <= c <= "9" for c in text))


def _model_id(text: str) -> int:
    digits, base = (text[2:], 16) if text[:2] in ("0x", "0X") else (text, 10)
    allowed = "0123456789abcdefABCDEF" if base == 16 else "0123456789"
    if not digits or not all(c in allowed for c in digits):
        raise ValueError(f"malformed number {text!r}: a model ID is 0x and hex digits, or decimal digits")
    value = int(digits, base)
    if value > 0xFFFFFFFF:
        raise ValueError(f"model ID out of range {text!r} (a model ID has 32 bits)")
    return value


def _by_catalogue_name(name: str, catalogue: Sequence[Model]) -> Optional[Model]:
    """The model whose name is `name`, whole (a combined name) or one of those it joins."""
    for model in catalogue:
        if model.name == name:
            return model
    for model in catalogue:
        if name in model.name.split(", "):
            return model
    return None


def _lookup(text: str, catalogue: Optional[Sequence[Model]] = None) -> Optional[Model]:
    """The model a name finds, or None: as the library finds it (a model name or
    an alias), else in the catalogue's names."""
    try:
        return _model(_records.record_by_name(text))
    except NotAvailable:
        pass
    return _by_catalogue_name(text, models() if catalogue is None else catalogue)


def suggestions(text: str) -> List[str]:
    """The names closest to one that finds no model, as the inspector offers them."""
    catalogue = models()
    return closest(text, candidate_names(), lambda name: _lookup(name, catalogue) is not None)


def find(text: Union[str, int, Model]) -> Model:
    """The model that a name, an alias, a combined name or a model ID finds.

    `text` in the inspector's forms: "0x7033304B" or decimal digits is a model
    ID (an int is too); anything else is a name, looked up as the library looks
    it up (model and alias names), then among the catalogue's model names, whole
    ("Vela 80, RK W8, Orla 80") or one of the names they join ("RK W8"). A
    camdb.Model finds itself, by its ID.
    Nothing found: camdb.NotAvailable, whose `suggestions` hold the closest
    names.

    >>> camdb.find("0x7033304B").name
    'Fennic K6'
    >>> camdb.find("RK W8").aliases
    ('Vela Nuvo 80', 'Fennic W8', 'Nuvo Orla 80')
    >>> camdb.find("Fenic K6")
    Traceback (most recent call last):
    camdb.NotAvailable: looking up the model name 'Fenic K6': not available (96); did you mean "Fennic K6"?
    """
    if isinstance(text, Model):
        return _model(_records.record_by_id(text.id))
    if isinstance(text, int) and not isinstance(text, bool):
        return _model(_records.record_by_id(text))
    if not isinstance(text, str):
        raise TypeError(f"find takes a name or a model ID as str (or an ID as int, or a camdb.Model), "
                        f"not {type(text).__name__}")
    if looks_numeric(text):
        return _model(_records.record_by_id(_model_id(text)))
    found = _lookup(text)
    if found is None:
        raise NotAvailable(STATUS_NOT_AVAILABLE, f"looking up the model name {model_text(text)}",
                           call="RKCamDataResetByModelName", arguments=(text,), suggestions=suggestions(text))
    return found


def record(name_or_id: Union[str, bytes, int, Model]) -> Record:
    """A record: a copy of the catalogue entry with this model ID (an int, or
    text in camdb.find's forms of an ID: "0x7033304B" or decimal digits), of
    this camdb.Model, or that a model name or one of its alias names finds (str
    or bytes), as the library looks them up. Use it as a context manager.

    No such model: camdb.NotAvailable, with the closest names as `suggestions`.

    >>> with camdb.record("Fennic H2") as r:
    ...     r.image_sizes[0]
    ImageSize(label='Large', width=2272, height=1704)
    >>> with camdb.record("0x7033304B") as r:
    ...     r.model_name
    'Fennic K6'
    """
    if isinstance(name_or_id, Model):
        return name_or_id.record()
    if isinstance(name_or_id, str) and looks_numeric(name_or_id):
        return _records.record_by_id(_model_id(name_or_id))
    if isinstance(name_or_id, (str, bytes)):
        try:
            return _records.record_by_name(name_or_id)
        except NotAvailable as refused:
            text = name_or_id.decode("latin-1") if isinstance(name_or_id, bytes) else name_or_id
            raise NotAvailable(refused.status or STATUS_NOT_AVAILABLE, refused.asked, call=refused.call,
                               arguments=refused.arguments, suggestions=_library_suggestions(text)) from None
    return _records.record_by_id(integer(name_or_id, "model ID (or name)", 0, 0xFFFFFFFF))


def _library_suggestions(text: str) -> List[str]:
    # What camdb.record takes is what the library finds: only such names are offered.
    def found(name: str) -> bool:
        try:
            _records.record_by_name(name).release()
        except Error:
            return False
        return True

    return closest(text, candidate_names(), found)
