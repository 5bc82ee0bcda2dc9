"""A wheel that ships libcamdb.so (as `make python` builds it) is tagged for this
platform and any Python 3; without the library the wheel stays pure."""

from pathlib import Path

from setuptools import setup

try:
    from wheel.bdist_wheel import bdist_wheel
except ImportError:  # no wheel package: only source installs
    bdist_wheel = None

SHIPS_LIBRARY = any((Path(__file__).parent / "src" / "camdb" / "lib").glob("libcamdb.so.*"))
commands = {}

if bdist_wheel is not None and SHIPS_LIBRARY:
    class PlatformWheel(bdist_wheel):
        def finalize_options(self) -> None:
            super().finalize_options()
            self.root_is_pure = False

        def get_tag(self) -> tuple:
            _, _, platform = super().get_tag()
            return "py3", "none", platform

    commands["bdist_wheel"] = PlatformWheel

setup(cmdclass=commands)
