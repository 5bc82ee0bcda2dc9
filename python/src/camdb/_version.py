"""The package version, the library's too: CMake's project(VERSION) is its source, and
`make python` checks that the two agree."""

__version__ = "6.0.0.9"
