"""A wheel that ships libcamdb.so (as `make python` builds it) is a platform wheel,
for this platform and any Python 3; without the library the package stays pure."""

from pathlib import Path

from setuptools import setup
from setuptools.dist import Distribution

SHIPS_LIBRARY = any((Path(__file__).parent / "src" / "camdb" / "lib").glob("libcamdb.so.*"))
options = {}

if SHIPS_LIBRARY:
    from wheel.bdist_wheel import bdist_wheel

    class WithLibrary(Distribution):
        # Builds into the platform tree, so the package sits at the wheel's root.
        def has_ext_modules(self) -> bool:
            return True

    class PlatformWheel(bdist_wheel):
        def get_tag(self) -> tuple:
            _, _, platform = super().get_tag()
            return "py3", "none", platform

    options = {"distclass": WithLibrary, "cmdclass": {"bdist_wheel": PlatformWheel}}

setup(**options)
