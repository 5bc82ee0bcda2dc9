/*
 * Finds the loaded camdb library's file and version at run time, once for Windows and once for
 * other platforms. On Windows the path comes from the module handle and the version from the
 * file's resource; elsewhere the path comes from the address of an exported function and the
 * version from the file name. Either way a library that cannot be located gives no result, while
 * one without a usable version still gives its path.
 */
#include "library_version.h"

#include <fmt/format.h>

#if defined(_WIN32)
#include <windows.h>

#include <vector>
#else
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <string_view>
#endif

namespace inspector {

#if defined(_WIN32)

namespace {

std::string utf8(const wchar_t* text) {
    // With a length of -1 the count includes the terminating null, so 1 means empty text and 0 a
    // failed conversion.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.pop_back();
    return out;
}

}  // namespace

std::optional<LibraryVersion> libraryVersion() {
    const HMODULE module = GetModuleHandleW(L"camdb.dll");
    if (module == nullptr) return std::nullopt;
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return std::nullopt;
        // A path that does not fit returns the full buffer size, so only a smaller count proves it
        // whole.
        if (n < path.size()) break;
        path.resize(path.size() * 2);  // cut short: a longer path
    }
    LibraryVersion found{utf8(path.data()), std::nullopt};
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.data(), &ignored);
    std::vector<unsigned char> info(size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    if (size != 0 && GetFileVersionInfoW(path.data(), 0, size, info.data()) &&
        VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize) &&
        fixedSize >= sizeof(VS_FIXEDFILEINFO) && fixed->dwSignature == VS_FFI_SIGNATURE)
        found.version = fmt::format("{}.{}.{}.{}", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                                    HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
    return found;
}

#else

std::optional<LibraryVersion> libraryVersion() {
    // The export itself, not the executable's PLT entry that &RKEnumCamModelID may be.
    void* exported = dlsym(RTLD_DEFAULT, "RKEnumCamModelID");
    Dl_info where{};
    if (exported == nullptr || dladdr(exported, &where) == 0 || where.dli_fname == nullptr) return std::nullopt;
    char real[PATH_MAX];
    // Following the links leads to the name that carries the full version; if that fails, the
    // linker's own name stands.
    LibraryVersion found{realpath(where.dli_fname, real) != nullptr ? real : where.dli_fname, std::nullopt};
    std::string_view name = found.file;
    name.remove_prefix(name.find_last_of('/') + 1);  // npos + 1 is 0
    constexpr std::string_view kStem = "libcamdb.so.";
    if (!name.starts_with(kStem)) return found;
    name.remove_prefix(kStem.size());
    bool digit = false;  // dotted numbers only: "6.0.0.9", not "6.0.0.9.bak"
    for (char c : name) {
        // A dot needs a digit before it, so "6..0" ends here, and "6." leaves digit false and
        // gives no version.
        if (c == '.' && digit) digit = false;
        else if (c >= '0' && c <= '9') digit = true;
        else return found;
    }
    if (digit) found.version = std::string(name);
    return found;
}

#endif

}  // namespace inspector
