// A C++ host: implements the host camera interface and passes it into the library,
// and reads the size of the model-name list.
#include <cstdint>
#include <cstdio>

#include <camdb/camdb.h>
#include <camdb/host_camera.h>

namespace {

// Pastes n into the method name, so 01 gives Reserved01. Numbers 19 and 23 are absent from the
// list below: its 44 slots and the four named operations make 48. The pre-increment returns a
// nonzero value, so a stray call shows in the counter and also answers with something other than
// 0.
#define UNUSED_SLOT(n) \
    int32_t Reserved##n() override { return ++unexpectedCalls; }

// A camera that is not connected: its descriptor operation fails.
class OfflineCamera final : public HostCamera {
public:
    static constexpr int32_t kOffline = 0x2003;

    // Leaves the block unwritten and keeps the connection value, so main can check that its
    // argument arrived unchanged.
    int32_t GetCameraDescriptor(uint32_t connection, void*) override {
        ++descriptorCalls;
        seenConnection = connection;
        return kOffline;
    }
    int32_t QueryCamera(uint32_t, uint32_t, void*) override { return ++unexpectedCalls; }
    int32_t SendRequest(uint32_t, uint32_t, uint32_t, const void*, uint32_t, void*) override {
        return ++unexpectedCalls;
    }
    int32_t GetCapabilityCount(uint32_t, uint32_t*) override { return ++unexpectedCalls; }
    UNUSED_SLOT(01) UNUSED_SLOT(02) UNUSED_SLOT(03) UNUSED_SLOT(04) UNUSED_SLOT(05) UNUSED_SLOT(06)
    UNUSED_SLOT(07) UNUSED_SLOT(08) UNUSED_SLOT(09) UNUSED_SLOT(10) UNUSED_SLOT(11) UNUSED_SLOT(12)
    UNUSED_SLOT(13) UNUSED_SLOT(14) UNUSED_SLOT(15) UNUSED_SLOT(16) UNUSED_SLOT(17) UNUSED_SLOT(18)
    UNUSED_SLOT(20) UNUSED_SLOT(21) UNUSED_SLOT(22) UNUSED_SLOT(24) UNUSED_SLOT(25) UNUSED_SLOT(26)
    UNUSED_SLOT(27) UNUSED_SLOT(28) UNUSED_SLOT(29) UNUSED_SLOT(30) UNUSED_SLOT(31) UNUSED_SLOT(32)
    UNUSED_SLOT(33) UNUSED_SLOT(34) UNUSED_SLOT(35) UNUSED_SLOT(36) UNUSED_SLOT(37) UNUSED_SLOT(38)
    UNUSED_SLOT(39) UNUSED_SLOT(40) UNUSED_SLOT(41) UNUSED_SLOT(42) UNUSED_SLOT(43) UNUSED_SLOT(44)
    UNUSED_SLOT(45) UNUSED_SLOT(46)

    int descriptorCalls = 0;
    int unexpectedCalls = 0;
    uint32_t seenConnection = 0;
};

}  // namespace

int main() {
    uint32_t names = 0;
    // With a null buffer the call gives just the number of names, which is enough here.
    if (CDEnumCamModelName(&names, nullptr) != StatusOk || names == 0) {
        std::fputs("CDEnumCamModelName size query failed\n", stderr);
        return 1;
    }

    OfflineCamera camera;
    CamData* record = nullptr;
    int32_t status = RKCamDataResetByConnection(&camera, 77, &record);
    // The camera's own status must come back unchanged and the record must stay null. One
    // descriptor call on connection 77 and no other call show that the library stopped at the
    // first failed operation.
    if (status != OfflineCamera::kOffline || record != nullptr || camera.descriptorCalls != 1 ||
        camera.seenConnection != 77 || camera.unexpectedCalls != 0) {
        std::fprintf(stderr, "RKCamDataResetByConnection: status %ld, %d descriptor calls\n",
                     static_cast<long>(status), camera.descriptorCalls);
        return 2;
    }
    std::printf("C++ host: %lu model names, offline camera reported 0x%lX\n", static_cast<unsigned long>(names),
                static_cast<unsigned long>(status));
    return 0;
}
