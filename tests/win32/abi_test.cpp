// The binary interface of camdb.dll as a host that loads it at run time sees it:
// exports by name and by ordinal, the caller's frame kept by every export (x86:
// stdcall stack cleanup with the documented argument bytes; x64: the stack pointer
// and the non-volatile registers), loading and unloading, and a host object called
// from inside the DLL (x86: thiscall; x64: `this` in RCX).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "camdb/camdb.h"
#include "camdb/host_camera.h"
#include "support/stdcall_probe.h"
#include "win32/loaded_dll.h"

namespace {

using camdb::testing::callProbed;
using camdb::testing::LoadedDll;
using camdb::testing::ProbeResult;
using camdb::testing::word;

struct Export {
    int ordinal;
    const char* name;
    uint32_t argumentBytes;
};

// The export table: ordinal, undecorated name, bytes of arguments the callee pops.
constexpr Export kExports[] = {
    {1, "CDEnumCamModelName", 8},
    {2, "CDGetDevicePropDesc", 20},
    {3, "CDGetDevicePropValue", 20},
    {4, "RKCamDataRelease", 4},
    {5, "RKCamDataResetByConnection", 12},
    {6, "RKCamDataResetByID", 8},
    {7, "RKCamDataResetByModelName", 8},
    {8, "RKGetCamData", 16},
    {9, "RKEnumCamModelID", 8},
};

#define CAMDB_UNUSED_SLOT(n) \
    int32_t Reserved##n() override { return ++unexpectedCalls; }

// A host camera whose descriptor operation fails, so RKCamDataResetByConnection
// makes no record. It counts what reaches it, which also shows that the DLL found
// this object (thiscall `this`) and the connection argument.
class FailingCamera final : public HostCamera {
public:
    static constexpr int32_t kDescriptorStatus = 0x2019;

    int32_t GetCameraDescriptor(uint32_t connection, void* /*descriptor*/) override {
        ++descriptorCalls;
        lastConnection = connection;
        return kDescriptorStatus;
    }
    int32_t QueryCamera(uint32_t, uint32_t, void*) override { return ++unexpectedCalls; }
    int32_t SendRequest(uint32_t, uint32_t, uint32_t, const void*, uint32_t, void*) override {
        return ++unexpectedCalls;
    }
    int32_t GetCapabilityCount(uint32_t, uint32_t*) override { return ++unexpectedCalls; }
    CAMDB_UNUSED_SLOT(01) CAMDB_UNUSED_SLOT(02) CAMDB_UNUSED_SLOT(03) CAMDB_UNUSED_SLOT(04)
    CAMDB_UNUSED_SLOT(05) CAMDB_UNUSED_SLOT(06) CAMDB_UNUSED_SLOT(07) CAMDB_UNUSED_SLOT(08)
    CAMDB_UNUSED_SLOT(09) CAMDB_UNUSED_SLOT(10) CAMDB_UNUSED_SLOT(11) CAMDB_UNUSED_SLOT(12)
    CAMDB_UNUSED_SLOT(13) CAMDB_UNUSED_SLOT(14) CAMDB_UNUSED_SLOT(15) CAMDB_UNUSED_SLOT(16)
    CAMDB_UNUSED_SLOT(17) CAMDB_UNUSED_SLOT(18) CAMDB_UNUSED_SLOT(20) CAMDB_UNUSED_SLOT(21)
    CAMDB_UNUSED_SLOT(22) CAMDB_UNUSED_SLOT(24) CAMDB_UNUSED_SLOT(25) CAMDB_UNUSED_SLOT(26)
    CAMDB_UNUSED_SLOT(27) CAMDB_UNUSED_SLOT(28) CAMDB_UNUSED_SLOT(29) CAMDB_UNUSED_SLOT(30)
    CAMDB_UNUSED_SLOT(31) CAMDB_UNUSED_SLOT(32) CAMDB_UNUSED_SLOT(33) CAMDB_UNUSED_SLOT(34)
    CAMDB_UNUSED_SLOT(35) CAMDB_UNUSED_SLOT(36) CAMDB_UNUSED_SLOT(37) CAMDB_UNUSED_SLOT(38)
    CAMDB_UNUSED_SLOT(39) CAMDB_UNUSED_SLOT(40) CAMDB_UNUSED_SLOT(41) CAMDB_UNUSED_SLOT(42)
    CAMDB_UNUSED_SLOT(43) CAMDB_UNUSED_SLOT(44) CAMDB_UNUSED_SLOT(45) CAMDB_UNUSED_SLOT(46)

    int descriptorCalls = 0;
    int unexpectedCalls = 0;
    uint32_t lastConnection = 0;
};

#undef CAMDB_UNUSED_SLOT

// ---------------------------------------------------------------------------
// The probe itself: it must tell a callee that broke the caller's frame from one
// that kept it, and pass the arguments where the callee looks for them.

#if defined(__i386__)
// x86: callee cleanup (stdcall) from caller cleanup (cdecl), the first argument
// pushed last (nearest the return address).
extern "C" __attribute__((noinline, stdcall)) int32_t popsItsTwoArguments(int32_t a, int32_t b) { return a - b; }
extern "C" __attribute__((noinline, cdecl)) int32_t leavesItsTwoArguments(int32_t a, int32_t b) { return a - b; }

TEST(StdcallProbe, TellsCalleeCleanupFromCallerCleanup) {
    ProbeResult stdcallResult = callProbed(reinterpret_cast<const void*>(&popsItsTwoArguments), {50, 8});
    CAMDB_EXPECT_FRAME_KEPT(stdcallResult);
    EXPECT_EQ(stdcallResult.status, 42);

    ProbeResult cdeclResult = callProbed(reinterpret_cast<const void*>(&leavesItsTwoArguments), {50, 8});
    EXPECT_EQ(cdeclResult.espShift, -8);
    EXPECT_EQ(cdeclResult.status, 42);
}
#else
// x64: a callee that keeps every non-volatile register from one that changes two;
// the register arguments and the first and last stack ones arrive in place.
extern "C" int32_t camdbProbeKeeps(int64_t, int64_t) asm("camdbProbeKeeps");
extern "C" int32_t camdbProbeBreaksRbxR14(int64_t, int64_t) asm("camdbProbeBreaksRbxR14");
extern "C" int32_t camdbProbeStackArguments() asm("camdbProbeStackArguments");
asm(R"(
    .text
camdbProbeKeeps:
    movl %ecx, %eax
    subl %edx, %eax
    ret
camdbProbeBreaksRbxR14:
    movl %ecx, %eax
    subl %edx, %eax
    xorl %ebx, %ebx
    xorl %r14d, %r14d
    ret
camdbProbeStackArguments:
    movl %r9d, %eax
    shll $8, %eax
    addl 40(%rsp), %eax
    shll $8, %eax
    addl 64(%rsp), %eax
    ret
)");

TEST(X64Probe, TellsACalleeThatKeptTheRegistersFromOneThatBrokeThem) {
    ProbeResult kept = callProbed(reinterpret_cast<const void*>(&camdbProbeKeeps), {50, 8});
    CAMDB_EXPECT_FRAME_KEPT(kept);
    EXPECT_EQ(kept.status, 42);

    ProbeResult broken = callProbed(reinterpret_cast<const void*>(&camdbProbeBreaksRbxR14), {50, 8});
    EXPECT_EQ(broken.espShift, 0);
    EXPECT_EQ(broken.clobbered, (1u << 0) | (1u << 6));  // RBX, R14
    EXPECT_EQ(broken.status, 42);

    ProbeResult stacked = callProbed(reinterpret_cast<const void*>(&camdbProbeStackArguments),
                                     {1, 2, 3, 0x11, 0x22, 6, 7, 0x33});
    CAMDB_EXPECT_FRAME_KEPT(stacked);
    EXPECT_EQ(stacked.status, 0x112233);
}
#endif

// ---------------------------------------------------------------------------

TEST(Exports, EachIsFoundByNameAndByOrdinalAtTheSameAddress) {
    LoadedDll library;
    ASSERT_TRUE(library.loaded());
    for (const Export& e : kExports) {
        SCOPED_TRACE(e.name);
        const void* byName = library.byName(e.name);
        ASSERT_NE(byName, nullptr);
        EXPECT_EQ(library.byOrdinal(e.ordinal), byName);
        // Undecorated only: neither the stdcall nor the C-mangled form is exported.
        std::string decorated = std::string(e.name) + "@" + std::to_string(e.argumentBytes);
        EXPECT_EQ(library.byName(decorated.c_str()), nullptr);
        EXPECT_EQ(library.byName(("_" + decorated).c_str()), nullptr);
    }
    EXPECT_EQ(library.byOrdinal(10), nullptr);
}

TEST(Exports, OrdinalsEightAndNineBreakTheAlphabeticalOrder) {
    LoadedDll library;
    ASSERT_TRUE(library.loaded());
    EXPECT_EQ(library.byOrdinal(8), library.byName("RKGetCamData"));
    EXPECT_EQ(library.byOrdinal(9), library.byName("RKEnumCamModelID"));
    EXPECT_NE(library.byOrdinal(8), library.byOrdinal(9));
}

class Stdcall : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(library.loaded());
        // A catalogue record for the record-reading call.
        ProbeResult made = callProbed(library.byOrdinal(7), {word("Astra Y3"), word(&record)});
        CAMDB_ASSERT_FRAME_KEPT(made);
        ASSERT_EQ(made.status, StatusOk);
        ASSERT_NE(record, nullptr);
    }
    void TearDown() override {
        if (record != nullptr) callProbed(library.byOrdinal(4), {word(record)});
    }

    // Harmless arguments for each export, in the documented order.
    std::vector<uintptr_t> argumentsFor(int ordinal) {
        switch (ordinal) {
        case 1: return {word(&count), 0};
        case 2:
        case 3: return {word("Astra Y3"), 0xD032, word(&bytes), 0, 0};
        case 4: return {0};
        case 5: return {word(static_cast<HostCamera*>(&camera)), kConnection, word(&made)};
        case 6: return {0xFFFFFFFFu, word(&made)};
        case 7: return {word(""), word(&made)};
        case 8: return {word(record), 1, word(&bytes), 0};
        case 9: return {0, word(&modelId)};
        }
        return {};
    }

    static constexpr uint32_t kConnection = 0x1234;
    LoadedDll library;
    CamData* record = nullptr;
    CamData* made = nullptr;
    uint32_t count = 0;
    uint32_t bytes = 0;
    uint32_t modelId = 0;
    FailingCamera camera;
};

TEST_F(Stdcall, EveryExportPopsExactlyItsArgumentBytes) {
    for (const Export& e : kExports) {
        SCOPED_TRACE(e.name);
        std::vector<uintptr_t> args = argumentsFor(e.ordinal);
        ASSERT_EQ(4 * args.size(), e.argumentBytes);
        ProbeResult result = callProbed(library.byName(e.name), args);
        CAMDB_EXPECT_FRAME_KEPT(result);
        if (made != nullptr) {
            callProbed(library.byOrdinal(4), {word(made)});
            made = nullptr;
        }
    }
    EXPECT_EQ(camera.unexpectedCalls, 0);
}

TEST_F(Stdcall, NullReleaseAnswersOk) {
    ProbeResult result = callProbed(library.byName("RKCamDataRelease"), {0});
    CAMDB_EXPECT_FRAME_KEPT(result);
    EXPECT_EQ(result.status, StatusOk);
}

// The DLL calls a virtual member of an object that lives in this module: `this`, the
// connection and the host status must all cross the boundary intact.
TEST_F(Stdcall, HostStatusOfTheDescriptorCrossesTheBoundary) {
    CamData* const sentinel = reinterpret_cast<CamData*>(uintptr_t{0x5A5A5A5A});
    made = sentinel;
    ProbeResult result = callProbed(library.byName("RKCamDataResetByConnection"), argumentsFor(5));
    CAMDB_EXPECT_FRAME_KEPT(result);
    EXPECT_EQ(result.status, FailingCamera::kDescriptorStatus);
    EXPECT_EQ(made, sentinel);
    made = nullptr;
    EXPECT_EQ(camera.descriptorCalls, 1);
    EXPECT_EQ(camera.lastConnection, kConnection);
    EXPECT_EQ(camera.unexpectedCalls, 0);
}

// ---------------------------------------------------------------------------

TEST(Loading, LoadsAndUnloadsWithoutAnyCallAndLoadsAgain) {
    // The test executable must not import camdb.dll itself, or unloading would not
    // really unload it.
    ASSERT_EQ(GetModuleHandleA("camdb.dll"), nullptr);
    {
        LoadedDll first;
        ASSERT_TRUE(first.loaded());
        EXPECT_NE(GetModuleHandleA("camdb.dll"), nullptr);
        EXPECT_TRUE(first.unload());
    }
    EXPECT_EQ(GetModuleHandleA("camdb.dll"), nullptr);

    LoadedDll second;
    ASSERT_TRUE(second.loaded());
    for (const Export& e : kExports) {
        SCOPED_TRACE(e.name);
        EXPECT_NE(second.byName(e.name), nullptr);
        EXPECT_EQ(second.byOrdinal(e.ordinal), second.byName(e.name));
    }
    uint32_t modelId = 0;
    ProbeResult result = callProbed(second.byName("RKEnumCamModelID"), {0, word(&modelId)});
    CAMDB_EXPECT_FRAME_KEPT(result);
    EXPECT_TRUE(second.unload());
    EXPECT_EQ(GetModuleHandleA("camdb.dll"), nullptr);
}

}  // namespace
