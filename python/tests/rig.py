"""A scripted camera: what each operation answers, and every call it gets."""

from __future__ import annotations

import struct
from typing import Dict, List, Sequence, Tuple, Union

import camdb
from camdb import DeviceInfo, ImageFormat, Query, Request, descriptor_block
from camdb.camera import estimate_list

# A (format, size, quality) setting and the estimate the camera gives for it.
Estimate = Tuple[int, int, int, int]


class RigCamera(camdb.Camera):
    """`failures` maps an operation ("descriptor", "query 7", "query 9",
    "capability_count", "request 27", "request 28", "request 29") to a status it
    fails with (raised as HostError) or an exception it raises."""

    def __init__(self, name: str = "Rig Cam 1", info: DeviceInfo = DeviceInfo(), version: int = 0,
                 count: int = 44, estimates: Sequence[Estimate] = ()) -> None:
        super().__init__()
        self.name = name
        self.info = info
        self.version = version
        self.count = count
        self.estimates = list(estimates)
        self.failures: Dict[str, Union[int, BaseException]] = {}
        self.calls: List[tuple] = []

    def _step(self, operation: str) -> None:
        failure = self.failures.get(operation)
        if isinstance(failure, int):
            raise camdb.HostError(failure)
        if failure is not None:
            raise failure

    def descriptor(self, connection: int) -> bytes:
        self.calls.append(("descriptor", connection))
        self._step("descriptor")
        return descriptor_block(self.name)

    def query(self, connection: int, request: int, size: int) -> bytes:
        self.calls.append(("query", connection, request, size))
        self._step(f"query {request}")
        if request == Query.VERSION:
            return struct.pack("<I", self.version)
        return self.info.block(size)

    def capability_count(self, connection: int) -> int:
        self.calls.append(("capability_count", connection))
        self._step("capability_count")
        return self.count

    def request(self, connection: int, code: int, param: bytes, reply_size: int) -> bytes:
        self.calls.append(("request", connection, code, param, reply_size))
        self._step(f"request {code}")
        if code == Request.ESTIMATE_LIST_LENGTH:
            return struct.pack("<H", 8 + 6 * len(self.estimates))
        if code == Request.ESTIMATE_LIST:
            return estimate_list([(f, s, q) for f, s, q, _ in self.estimates])[:reply_size]
        size, fmt, quality = param
        for f, s, q, n in self.estimates:
            if (f, s, q) == (fmt, size, quality):
                return struct.pack("<I", n)
        raise camdb.HostError(0x201D)

    def operations(self) -> List[str]:
        """The calls as "descriptor", "query 7", "request 28", ..."""
        return [" ".join(str(int(part)) if isinstance(part, int) else part for part in call[:1] + call[2:3])
                if call[0] in ("query", "request")
                else call[0] for call in self.calls]


SAMPLE_INFO = DeviceInfo(
    model_id=0x7A5A0001,
    model_name="Rig Cam 1 L",
    formats=[ImageFormat("Large:1", 2048, 1536), ImageFormat("Medium 1:x", 1280, 960), ImageFormat("CRW:x", 1, 1),
             ImageFormat("Large :2", 9, 9), ImageFormat("Small:1", 640, 480)],
    left=4, right=150, top=100, bottom=10,
    capabilities={1: 0x80000000 | 1 << 30, 40: 0x80000000 | 1 << 29},
)
SAMPLE_ESTIMATES = [(1, 0, 3, 1_500_000), (1, 2, 3, 400_000), (2, 0, 0, 6_000_000)]
