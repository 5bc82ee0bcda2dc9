"""The exceptions of the package: one base, camdb.Error, and one class per kind of
refusal, each naming the call and its arguments."""

from __future__ import annotations

from typing import Any, Optional, Sequence, Tuple

STATUS_OK = 0
STATUS_NOT_AVAILABLE = 96
STATUS_NO_MORE_ITEMS = 99


def status_name(status: int) -> str:
    """"StatusOk (0)", "StatusNotAvailable (96)", "StatusNoMoreItems (99)" or
    "host status 0x2019 (8217)"."""
    if status == STATUS_OK:
        return "StatusOk (0)"
    if status == STATUS_NOT_AVAILABLE:
        return "StatusNotAvailable (96)"
    if status == STATUS_NO_MORE_ITEMS:
        return "StatusNoMoreItems (99)"
    return f"host status 0x{status & 0xFFFFFFFF:X} ({status})"


def _argument_text(value: Any) -> str:
    if isinstance(value, bool) or not isinstance(value, int):
        return repr(value)
    return f"0x{value:X}" if value > 255 else str(value)


class Error(Exception):
    """Base of every failure the package reports.

    `call` names the library function (or the package operation) that failed and
    `arguments` holds what it was given; `status` is the library's status when the
    library refused, else None."""

    status: Optional[int] = None

    def __init__(self, message: str, *, call: Optional[str] = None, arguments: Sequence[Any] = ()) -> None:
        super().__init__(message)
        self.call = call
        self.arguments: Tuple[Any, ...] = tuple(arguments)

    def __repr__(self) -> str:
        return f"{type(self).__name__}({str(self)!r})"

    def _where(self) -> str:
        if self.call is None:
            return ""
        return f"{self.call}({', '.join(_argument_text(a) for a in self.arguments)}): "


class StatusError(Error):
    """The library returned a status other than StatusOk."""

    def __init__(self, status: int, call: Optional[str] = None, arguments: Sequence[Any] = ()) -> None:
        super().__init__("", call=call, arguments=arguments)
        self.status = status

    def __str__(self) -> str:
        return self._where() + status_name(self.status if self.status is not None else 0)


class NotAvailable(StatusError):
    """StatusNotAvailable (96): no such model, item, property, row or mode."""


class NoMoreItems(StatusError):
    """StatusNoMoreItems (99): past the last catalogue position."""


class HostError(StatusError):
    """A status of the host camera interface, passed on by the library.

    A camdb.Camera method raises HostError(status) to fail with that status."""


def status_error(status: int, call: str, arguments: Sequence[Any]) -> StatusError:
    """The exception for a status the library returned."""
    if status == STATUS_NOT_AVAILABLE:
        return NotAvailable(status, call, arguments)
    if status == STATUS_NO_MORE_ITEMS:
        return NoMoreItems(status, call, arguments)
    return HostError(status, call, arguments)


class BadAnswer(Error):
    """Bytes that do not hold together: an answer of the library, or bytes given to
    a decoder. `offset` is where in them they stop holding together, when known."""

    def __init__(self, message: str, *, offset: Optional[int] = None, call: Optional[str] = None,
                 arguments: Sequence[Any] = ()) -> None:
        super().__init__(message, call=call, arguments=arguments)
        self.offset = offset
        self.detail = message

    def __str__(self) -> str:
        return self._where() + self.detail


class LibraryError(Error):
    """libcamdb.so could not be found, loaded, or is not the version of the package."""
