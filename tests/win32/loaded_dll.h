// camdb.dll loaded at run time, the way a host that does not link its import
// library uses it.
#pragma once

#include <windows.h>

#include <string>

namespace camdb::testing {

// The camdb.dll in the test executable's own directory.
inline std::string dllBesideExe() {
    char path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string exe(path, length);
    return exe.substr(0, exe.find_last_of("\\/") + 1) + "camdb.dll";
}

// Loaded for the lifetime of the object, or until unload().
class LoadedDll {
public:
    LoadedDll() : handle_(LoadLibraryA(dllBesideExe().c_str())) {}
    ~LoadedDll() {
        if (handle_ != nullptr) FreeLibrary(handle_);
    }
    LoadedDll(const LoadedDll&) = delete;
    LoadedDll& operator=(const LoadedDll&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    bool unload() {
        BOOL ok = FreeLibrary(handle_);
        handle_ = nullptr;
        return ok != FALSE;
    }
    const void* byName(const char* name) const { return address(GetProcAddress(handle_, name)); }
    const void* byOrdinal(int ordinal) const { return address(GetProcAddress(handle_, MAKEINTRESOURCEA(ordinal))); }

private:
    static const void* address(FARPROC proc) { return reinterpret_cast<const void*>(proc); }
    HMODULE handle_;
};

}  // namespace camdb::testing
