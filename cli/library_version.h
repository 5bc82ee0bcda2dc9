// Which camdb library the inspector runs against, asked of the loaded library
// itself rather than taken from the inspector's build: camdb.exe may sit beside
// another camdb.dll, and the dynamic linker may find another libcamdb.so.
#pragma once

#include <optional>
#include <string>

namespace inspector {

struct LibraryVersion {
    std::string file;                    // the loaded library's path
    std::optional<std::string> version;  // "6.0.0.9"; none when the file does not say
};

// Windows: the file version of the loaded camdb.dll's version resource. Elsewhere:
// the version in the real name of the file that holds the library's exports
// (libcamdb.so.6 links to libcamdb.so.6.0.0.9). None when the library is not found.
std::optional<LibraryVersion> libraryVersion();

}  // namespace inspector
