"""The exceptions of the package.

Every failure is a camdb.Error. Its message says in words what was asked and
what went wrong; the details are attributes: `call` (the library function), its
`arguments`, and for a refusal the library's `status` number.
"""

from __future__ import annotations

from typing import Any, Optional, Sequence, Tuple

STATUS_OK = 0
STATUS_NOT_AVAILABLE = 96
STATUS_NO_MORE_ITEMS = 99


def status_words(status: int) -> str:
    """A status as the inspector writes it: "not available (96)", "no more
    items (99)", "refused by the camera (8217)"."""
    if status == STATUS_OK:
        return "done (0)"
    if status == STATUS_NOT_AVAILABLE:
        return "not available (96)"
    if status == STATUS_NO_MORE_ITEMS:
        return "no more items (99)"
    return f"refused by the camera ({status})"


class Error(Exception):
    """Base of every failure the package reports.

    `call` names the library function that failed (None when no call did) and
    `arguments` holds what it was given; `status` is the library's status
    number when the library refused, else None."""

    status: Optional[int] = None

    def __init__(self, message: str, *, call: Optional[str] = None, arguments: Sequence[Any] = ()) -> None:
        super().__init__(message)
        self.message = message
        self.call = call
        self.arguments: Tuple[Any, ...] = tuple(arguments)

    def __str__(self) -> str:
        return self.message

    def __repr__(self) -> str:
        return f"{type(self).__name__}({self.message!r})"


class StatusError(Error):
    """The library answered with a status other than StatusOk.

    `asked` is what was asked, in words ("looking up the model name 'X'")."""

    def __init__(self, status: int, asked: str, *, call: Optional[str] = None, arguments: Sequence[Any] = (),
                 hint: str = "") -> None:
        super().__init__(f"{asked}: {status_words(status)}{hint}", call=call, arguments=arguments)
        self.status = status
        self.asked = asked


class NotAvailable(StatusError):
    """Status 96: no such model, item, property, row or mode.

    `suggestions` holds what the inspector would offer instead, often nothing:
    the names closest to a model name that was not found (camdb.find,
    camdb.record, the property calls), or the registry's codes nearest to a
    property code it does not list ("0xD00A"). For a description refused in
    one mode, `modes` holds the modes (of camdb.MODES) in which it answers, and
    the message names them; `note` is any other hint the message ends with."""

    def __init__(self, status: int, asked: str, *, call: Optional[str] = None, arguments: Sequence[Any] = (),
                 suggestions: Sequence[str] = (), quoted: bool = True, modes: Sequence[Optional[int]] = (),
                 note: str = "") -> None:
        self.suggestions: Tuple[str, ...] = tuple(suggestions)
        self.modes: Tuple[Optional[int], ...] = tuple(modes)
        self.note = note
        hint = did_you_mean(self.suggestions, quoted)
        if self.modes:
            hint += "; it answers with mode " + ", ".join(mode_words(mode) for mode in self.modes)
        if note:
            hint += f"; {note}"
        super().__init__(status, asked, call=call, arguments=arguments, hint=hint)


class NoMoreItems(StatusError):
    """Status 99: past the last catalogue position."""


class HostError(StatusError):
    """A status of the host camera interface, passed on by the library.

    A camdb.Camera method raises HostError(status) to fail with that status."""

    def __init__(self, status: int, asked: str = "the camera's answer", *, call: Optional[str] = None,
                 arguments: Sequence[Any] = ()) -> None:
        super().__init__(status, asked, call=call, arguments=arguments)


def mode_words(mode: Optional[int]) -> str:
    """A mode as the messages name it: None, 4, 0x7FFF."""
    if mode is None:
        return "None"
    return str(mode) if 0 <= mode <= 255 else f"0x{mode & 0xFFFFFFFF:X}"


def did_you_mean(suggestions: Sequence[str], quoted: bool = True) -> str:
    """'; did you mean "A", "B" or "C"?', as the inspector words it (codes
    unquoted: 0xD00A); "" for none."""
    if not suggestions:
        return ""
    shown = [f'"{s}"' if quoted else s for s in suggestions]
    listed = shown[0] if len(shown) == 1 else ", ".join(shown[:-1]) + " or " + shown[-1]
    return f"; did you mean {listed}?"


def status_error(status: int, asked: str, call: str, arguments: Sequence[Any],
                 suggestions: Sequence[str] = ()) -> StatusError:
    """The exception for a status the library returned."""
    if status == STATUS_NOT_AVAILABLE:
        return NotAvailable(status, asked, call=call, arguments=arguments, suggestions=suggestions)
    if status == STATUS_NO_MORE_ITEMS:
        return NoMoreItems(status, asked, call=call, arguments=arguments)
    return HostError(status, asked, call=call, arguments=arguments)


class BadAnswer(Error):
    """Bytes that do not hold together: an answer of the library, or bytes given
    to a decoder. `offset` is where in them they stop holding together (when
    known), `detail` the reason alone and `raw` the bytes."""

    def __init__(self, detail: str, *, offset: Optional[int] = None, raw: bytes = b"", asked: str = "",
                 call: Optional[str] = None, arguments: Sequence[Any] = ()) -> None:
        super().__init__(f"{asked}: {detail}" if asked else detail, call=call, arguments=arguments)
        self.detail = detail
        self.offset = offset
        self.raw = raw

    def about(self, asked: str, call: str, arguments: Sequence[Any]) -> BadAnswer:
        """The same refusal, of an answer to the call described."""
        return BadAnswer(self.detail, offset=self.offset, raw=self.raw, asked=asked, call=call, arguments=arguments)


class LibraryError(Error):
    """libcamdb.so could not be found or loaded, or is not the package's version."""
