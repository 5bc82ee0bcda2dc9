// bench/allocation_counter.h for Windows: the heap allocations of the calling
// thread between start and stop, as bench/ counts them natively.
//
// camdb.dll and the bench executable each reach the heap through msvcrt.dll's
// malloc, calloc, realloc and free (the C++ runtime is linked in statically, and
// its operator new calls malloc). There is no symbol interposition on Windows, so
// the import address table entries of both modules for those four are pointed at
// counting versions that forward to msvcrt's own. The bench is single-threaded: a
// plain global keeps the tally (MinGW's thread_local would allocate on first use).
#include "bench/allocation_counter.h"

#include <windows.h>

#include <cstring>

#include "camdb/camdb.h"

namespace {

struct Counter {
    bool on;
    bench::AllocationTally tally;
};
Counter counter;

using MallocFn = void* (*)(std::size_t);
using CallocFn = void* (*)(std::size_t, std::size_t);
using ReallocFn = void* (*)(void*, std::size_t);
using FreeFn = void (*)(void*);

MallocFn realMalloc;
CallocFn realCalloc;
ReallocFn realRealloc;
FreeFn realFree;

void noteAllocation(std::size_t size) noexcept {
    if (!counter.on) return;
    bench::AllocationTally& t = counter.tally;
    ++t.allocations;
    if (t.logged < bench::kMaxLoggedAllocations) t.sizes[t.logged++] = size;
}

void* countedMalloc(std::size_t size) {
    noteAllocation(size);
    return realMalloc(size);
}
void* countedCalloc(std::size_t count, std::size_t size) {
    noteAllocation(count * size);
    return realCalloc(count, size);
}
void* countedRealloc(void* block, std::size_t size) {
    noteAllocation(size);
    return realRealloc(block, size);
}
void countedFree(void* block) {
    if (counter.on && block != nullptr) ++counter.tally.frees;
    realFree(block);
}

struct Hook {
    const char* name;
    void* counted;
};
const Hook kHooks[] = {
    {"malloc", reinterpret_cast<void*>(&countedMalloc)},
    {"calloc", reinterpret_cast<void*>(&countedCalloc)},
    {"realloc", reinterpret_cast<void*>(&countedRealloc)},
    {"free", reinterpret_cast<void*>(&countedFree)},
};

// Points module's msvcrt.dll imports of the hooked functions at the counting
// versions; returns how many entries it changed.
int hookImports(HMODULE module) {
    auto* base = reinterpret_cast<uint8_t*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0) return 0;
    int hooked = 0;
    for (auto* import = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         import->Name != 0; ++import) {
        if (_stricmp(reinterpret_cast<const char*>(base + import->Name), "msvcrt.dll") != 0) continue;
        auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + import->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const char* name =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name;
            for (const Hook& hook : kHooks) {
                if (std::strcmp(name, hook.name) != 0) continue;
                DWORD old = 0;
                VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old);
                slots->u1.Function = reinterpret_cast<ULONG_PTR>(hook.counted);
                VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
                ++hooked;
            }
        }
    }
    return hooked;
}

// Before main: the hooks are in place before the suite allocates anything it frees.
bool installed = [] {
    HMODULE msvcrt = GetModuleHandleA("msvcrt.dll");
    if (msvcrt == nullptr) return false;
    realMalloc = reinterpret_cast<MallocFn>(reinterpret_cast<void*>(GetProcAddress(msvcrt, "malloc")));
    realCalloc = reinterpret_cast<CallocFn>(reinterpret_cast<void*>(GetProcAddress(msvcrt, "calloc")));
    realRealloc = reinterpret_cast<ReallocFn>(reinterpret_cast<void*>(GetProcAddress(msvcrt, "realloc")));
    realFree = reinterpret_cast<FreeFn>(reinterpret_cast<void*>(GetProcAddress(msvcrt, "free")));
    if (!realMalloc || !realCalloc || !realRealloc || !realFree) return false;
    HMODULE library = GetModuleHandleA("camdb.dll");
    return library != nullptr && hookImports(GetModuleHandleA(nullptr)) > 0 && hookImports(library) > 0;
}();

}  // namespace

namespace bench {

void startCounting() noexcept {
    counter.tally = AllocationTally{};
    counter.on = true;
}

AllocationTally stopCounting() noexcept {
    counter.on = false;
    return counter.tally;
}

bool countingReachesLibrary() noexcept {
    if (!installed) return false;
    CamData* record = nullptr;
    uint32_t modelId = 0;
    if (RKEnumCamModelID(0, &modelId) != StatusOk) return false;
    startCounting();
    const int32_t status = RKCamDataResetByID(modelId, &record);
    const AllocationTally tally = stopCounting();
    if (status != StatusOk) return false;
    RKCamDataRelease(record);
    return tally.allocations > 0;
}

}  // namespace bench
