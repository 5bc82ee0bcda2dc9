// A C++14 host of camdb.dll built with the MSVC ABI: HostCamera implemented here
// (MSVC's vtable layout; thiscall members on 32-bit, `this` in RCX on x64) and
// called by the DLL from its own module. Every call the camera gets is logged with
// its `this` and connection; the calls into the DLL that reach the camera go
// through a probe that measures the caller's frame (the stack pointer, and on x64
// the non-volatile registers).
#define CAMDB_API __declspec(dllimport)
#include <camdb/camdb.h>
#include <camdb/host_camera.h>

#include "host_runtime.h"
#include "stdcall_probe.h"

namespace {

template <typename T, uint32_t N>
constexpr uint32_t countOf(const T (&)[N]) {
    return N;
}

uintptr_t word(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

template <typename Function>
const void* addressOf(Function* function) {
    return reinterpret_cast<const void*>(function);
}

// Calls an export through its address with the caller's frame measured: on 32-bit
// stdcall, so the callee must remove exactly its arguments; on x64 it must give
// back the stack pointer and every non-volatile register.
template <uint32_t N>
int32_t callBalanced(const void* function, const uintptr_t (&args)[N], const char* what) {
    int32_t shift = 1;
    uint32_t clobbered = 1;
    const int32_t status = callMeasured(function, args, N, &shift, &clobbered);
    expectU32(static_cast<uint32_t>(shift), 0, "%s: the stack pointer after the call minus before", what);
#if !defined(_M_IX86)
    expectU32(clobbered, 0, "%s: non-volatile registers not given back", what);
#endif
    return status;
}

// ---------------------------------------------------------------------------
// The camera's log, kept outside the object: a call with a wrong `this` is still
// seen and writes through nothing.

enum Op : uint32_t { kDescriptor, kQuery, kSend, kCapabilityCount, kReserved };

struct Call {
    Op op;
    uint32_t code;        // QueryCamera request, SendRequest code or reserved slot
    uint32_t paramBytes;  // SendRequest only
    uint32_t param;       // its first bytes, little-endian
    uint32_t replyBytes;
};

struct Log {
    Call calls[16];
    uint32_t count;
    uint32_t lost;  // calls beyond the space
    uint32_t wrongThis;
    uint32_t wrongConnection;
    uint32_t reserved;
};

Log g_log;
const HostCamera* g_camera;  // the object the DLL was given
uint32_t g_connection;       // the connection it was given

void clearLog() { g_log = Log(); }

struct Format {
    const char* text;
    uint32_t width, height;
};

struct Estimate {
    uint8_t format, size, quality;
    uint32_t bytes;
};

// What the camera answers a call it did not expect.
constexpr int32_t kStrayStatus = 0x2001;

class ScriptedCamera final : public HostCamera {
public:
    // GetCameraDescriptor
    const char* descriptorName = "";
    int32_t descriptorStatus = 0;
    // QueryCamera(7), GetCapabilityCount and QueryCamera(9)
    uint32_t version = 0x0600;
    uint32_t capabilityCount = 48;
    uint32_t modelId = 0;
    const char* modelName = "";
    const Format* formats = nullptr;
    uint32_t formatCount = 0;
    uint32_t left = 0, right = 0, top = 0, bottom = 0;
    uint32_t capability1 = 0;
    // SendRequest 27, 28 and 29
    const Estimate* estimates = nullptr;
    uint32_t estimateCount = 0;

    // From now on, the nth request `code` fails with `status`.
    void failNext(uint32_t code, uint32_t nth, int32_t status) {
        failCode_ = code;
        failsIn_ = nth;
        failStatus_ = status;
    }

    int32_t GetCameraDescriptor(uint32_t connection, void* descriptor) override {
        if (!enter(kDescriptor, 0, connection)) return kStrayStatus;
        uint8_t* block = static_cast<uint8_t*>(descriptor);
        memset(block, 0, camdb::descriptor::kSize);
        memcpy(block + camdb::descriptor::kModelName, descriptorName, textLength(descriptorName));
        return descriptorStatus;
    }

    int32_t QueryCamera(uint32_t connection, uint32_t request, void* answer) override {
        if (!enter(kQuery, request, connection)) return kStrayStatus;
        if (request == camdb::kRequestVersion) {
            writeU32(answer, version);
            return 0;
        }
        if (request == camdb::kRequestDeviceInfo) {
            writeDeviceInfo(static_cast<uint8_t*>(answer));
            return 0;
        }
        return kStrayStatus;
    }

    int32_t SendRequest(uint32_t connection, uint32_t code, uint32_t paramBytes, const void* param,
                        uint32_t replyBytes, void* reply) override {
        if (!enter(kSend, code, connection, paramBytes, param, replyBytes)) return kStrayStatus;
        if (code == failCode_ && --failsIn_ == 0) return failStatus_;
        uint8_t* out = static_cast<uint8_t*>(reply);
        const uint32_t listBytes = camdb::estimate_list::kHeaderSize + camdb::estimate_list::kEntrySize * estimateCount;
        switch (code) {
            case camdb::kRequestEstimateListLength:
                if (replyBytes < 2) return kStrayStatus;
                out[0] = static_cast<uint8_t>(listBytes);
                out[1] = static_cast<uint8_t>(listBytes >> 8);
                return 0;
            case camdb::kRequestEstimateList:
                if (replyBytes < listBytes) return kStrayStatus;
                memset(out, 0xEE, listBytes);  // header and unread entry bytes
                for (uint32_t k = 0; k < estimateCount; ++k) {
                    uint8_t* entry = out + camdb::estimate_list::kHeaderSize + camdb::estimate_list::kEntrySize * k;
                    entry[camdb::estimate_list::kFormat] = estimates[k].format;
                    entry[camdb::estimate_list::kSize] = estimates[k].size;
                    entry[camdb::estimate_list::kQuality] = estimates[k].quality;
                }
                return 0;
            case camdb::kRequestEstimate: {
                const uint8_t* setting = static_cast<const uint8_t*>(param);
                if (paramBytes < 3 || replyBytes < 4) return kStrayStatus;
                for (uint32_t k = 0; k < estimateCount; ++k) {
                    if (estimates[k].size == setting[camdb::estimate_request::kSize] &&
                        estimates[k].format == setting[camdb::estimate_request::kFormat] &&
                        estimates[k].quality == setting[camdb::estimate_request::kQuality]) {
                        writeU32(out, estimates[k].bytes);
                        return 0;
                    }
                }
                return 0x201D;  // a setting the camera never listed
            }
        }
        return kStrayStatus;
    }

    int32_t GetCapabilityCount(uint32_t connection, uint32_t* count) override {
        if (!enter(kCapabilityCount, 0, connection)) return kStrayStatus;
        *count = capabilityCount;
        return 0;
    }

// 1##n - 100: the slot number without reading "08" as octal.
#define CAMDB_RESERVED(n) \
    int32_t Reserved##n() override { return reserved(1##n - 100); }
    CAMDB_RESERVED(01) CAMDB_RESERVED(02) CAMDB_RESERVED(03) CAMDB_RESERVED(04) CAMDB_RESERVED(05)
    CAMDB_RESERVED(06) CAMDB_RESERVED(07) CAMDB_RESERVED(08) CAMDB_RESERVED(09) CAMDB_RESERVED(10)
    CAMDB_RESERVED(11) CAMDB_RESERVED(12) CAMDB_RESERVED(13) CAMDB_RESERVED(14) CAMDB_RESERVED(15)
    CAMDB_RESERVED(16) CAMDB_RESERVED(17) CAMDB_RESERVED(18) CAMDB_RESERVED(20) CAMDB_RESERVED(21)
    CAMDB_RESERVED(22) CAMDB_RESERVED(24) CAMDB_RESERVED(25) CAMDB_RESERVED(26) CAMDB_RESERVED(27)
    CAMDB_RESERVED(28) CAMDB_RESERVED(29) CAMDB_RESERVED(30) CAMDB_RESERVED(31) CAMDB_RESERVED(32)
    CAMDB_RESERVED(33) CAMDB_RESERVED(34) CAMDB_RESERVED(35) CAMDB_RESERVED(36) CAMDB_RESERVED(37)
    CAMDB_RESERVED(38) CAMDB_RESERVED(39) CAMDB_RESERVED(40) CAMDB_RESERVED(41) CAMDB_RESERVED(42)
    CAMDB_RESERVED(43) CAMDB_RESERVED(44) CAMDB_RESERVED(45) CAMDB_RESERVED(46)
#undef CAMDB_RESERVED

private:
    // Logs the call; false when `this` is not the object the DLL was given.
    bool enter(Op op, uint32_t code, uint32_t connection, uint32_t paramBytes = 0, const void* param = nullptr,
               uint32_t replyBytes = 0) const {
        if (g_log.count == countOf(g_log.calls)) {
            ++g_log.lost;
        } else {
            Call& call = g_log.calls[g_log.count++];
            call.op = op;
            call.code = code;
            call.paramBytes = paramBytes;
            call.param = 0;
            for (uint32_t i = 0; param != nullptr && i < paramBytes && i < 4; ++i)
                call.param |= uint32_t(static_cast<const uint8_t*>(param)[i]) << 8 * i;
            call.replyBytes = replyBytes;
        }
        if (connection != g_connection) ++g_log.wrongConnection;
        if (this == g_camera) return true;
        ++g_log.wrongThis;
        return false;
    }

    int32_t reserved(uint32_t slot) const {
        ++g_log.reserved;
        enter(kReserved, slot, g_connection);
        return kStrayStatus;
    }

    // The block the DLL sized for the capability count this camera reported.
    void writeDeviceInfo(uint8_t* block) const {
        namespace di = camdb::device_info;
        namespace fmt = camdb::image_format;
        const uint32_t entries = version >= camdb::kVersionWithCapabilityCount ? capabilityCount
                                                                               : camdb::kDefaultCapabilityCount;
        memset(block, 0, di::blockSize(entries));
        writeU32(block + di::kModelId, modelId);
        memcpy(block + di::kModelName, modelName, textLength(modelName));
        writeU32(block + di::kFormatCount, formatCount);
        for (uint32_t k = 0; k < formatCount; ++k) {
            uint8_t* entry = block + di::kFormats + fmt::kFormatSize * k;
            memcpy(entry + fmt::kText, formats[k].text, textLength(formats[k].text));
            writeU32(entry + fmt::kHeight, formats[k].height);
            writeU32(entry + fmt::kWidth, formats[k].width);
        }
        writeU32(block + di::kThumbnailBottom, bottom);
        writeU32(block + di::kThumbnailLeft, left);
        writeU32(block + di::kThumbnailRight, right);
        writeU32(block + di::kThumbnailTop, top);
        block[di::kCapabilityCount] = static_cast<uint8_t>(entries);
        block[di::kCapabilityCount + 1] = static_cast<uint8_t>(entries >> 8);
        writeU32(block + di::kCapabilities + 4 * 1, capability1);
    }

    uint32_t failCode_ = 0;
    uint32_t failsIn_ = 0;
    int32_t failStatus_ = 0;
};

// ---------------------------------------------------------------------------
// Expected calls.

struct Expected {
    Op op;
    uint32_t code;
    uint32_t paramBytes;
    uint32_t param;
    uint32_t replyBytes;
};

constexpr Expected kDescriptorCall = {kDescriptor, 0, 0, 0, 0};
// The camera's version is 0x0600, so its capability count is asked.
constexpr Expected kBuildingCalls[] = {kDescriptorCall, {kQuery, 7, 0, 0, 0}, {kCapabilityCount, 0, 0, 0, 0},
                                       {kQuery, 9, 0, 0, 0}};
constexpr Expected kListLengthCall = {kSend, 27, 4, 39, 2};
constexpr Expected listCall(uint32_t entries) { return {kSend, 28, 4, 39, 8 + 6 * entries}; }
constexpr Expected estimateCall(uint8_t size, uint8_t format, uint8_t quality) {
    return {kSend, 29, 3, uint32_t(size) | uint32_t(format) << 8 | uint32_t(quality) << 16, 4};
}

// The calls since the last check are exactly these, each with the right `this`
// and connection, and no reserved slot was called; clears the log.
void expectCalls(const Expected* expected, uint32_t count, const char* what) {
    expectU32(g_log.count + g_log.lost, count, "%s: calls of the camera", what);
    for (uint32_t i = 0; i < count && i < g_log.count; ++i) {
        const Call& c = g_log.calls[i];
        const Expected& e = expected[i];
        expectU32(c.op, e.op, "%s: call %u operation (0 descriptor, 1 query, 2 send, 3 count, 4 reserved)", what, i);
        expectU32(c.code, e.code, "%s: call %u request", what, i);
        expectU32(c.paramBytes, e.paramBytes, "%s: call %u parameter bytes", what, i);
        expectU32(c.param, e.param, "%s: call %u parameter", what, i);
        expectU32(c.replyBytes, e.replyBytes, "%s: call %u reply bytes", what, i);
    }
    expectU32(g_log.wrongThis, 0, "%s: calls with another `this`", what);
    expectU32(g_log.wrongConnection, 0, "%s: calls with another connection", what);
    expectU32(g_log.reserved, 0, "%s: reserved slots called", what);
    clearLog();
}

template <uint32_t N>
void expectCalls(const Expected (&expected)[N], const char* what) {
    expectCalls(expected, N, what);
}

void expectNoCalls(const char* what) { expectCalls(nullptr, 0, what); }

// RKCamDataResetByConnection through the probe, with the log cleared and the
// camera and connection the calls must see set.
int32_t connect(ScriptedCamera& camera, uint32_t connection, CamData** record, const char* what) {
    g_camera = &camera;
    g_connection = connection;
    clearLog();
    const uintptr_t args[] = {word(static_cast<HostCamera*>(&camera)), connection, word(record)};
    return callBalanced(addressOf(&RKCamDataResetByConnection), args, what);
}

// An item read as a host does: a size query, then the buffer; the size, or 0
// when either call fails.
uint32_t readItem(CamData* record, uint32_t item, void* buffer, uint32_t capacity, const char* what) {
    uint32_t size = 0;
    uint32_t again = 0;
    if (!expectU32(RKGetCamData(record, item, &size, nullptr), StatusOk, "%s: item %u size query", what, item) ||
        !expectTrue(size <= capacity, "%s: item %u has %u bytes, more than %u", what, item, size, capacity) ||
        !expectU32(RKGetCamData(record, item, &again, buffer), StatusOk, "%s: item %u", what, item))
        return 0;
    expectU32(again, size, "%s: item %u size with a buffer", what, item);
    return size;
}

uint32_t readNumber(CamData* record, uint32_t item, const char* what) {
    uint8_t bytes[4] = {0, 0, 0, 0};
    const uint32_t size = readItem(record, item, bytes, 4, what);
    return size == 2 ? uint32_t(bytes[0] | bytes[1] << 8) : readU32(bytes);
}

// ---------------------------------------------------------------------------

#if defined(_M_IX86)
__declspec(noinline) int32_t __stdcall popsTwo(int32_t a, int32_t b) { return a - b; }
__declspec(noinline) int32_t __cdecl leavesTwo(int32_t a, int32_t b) { return a - b; }

// The probe must tell callee cleanup from caller cleanup and push the first
// argument last, or its verdicts on the DLL mean nothing.
void probeTellsABrokenFrame() {
    const uintptr_t args[] = {50, 8};
    int32_t shift = 1;
    uint32_t clobbered = 1;
    expectU32(uint32_t(callMeasured(addressOf(&popsTwo), args, 2, &shift, &clobbered)), 42, "probe: stdcall result");
    expectU32(uint32_t(shift), 0, "probe: stdcall ESP shift");
    expectU32(uint32_t(callMeasured(addressOf(&leavesTwo), args, 2, &shift, &clobbered)), 42, "probe: cdecl result");
    expectU32(uint32_t(shift), uint32_t(-8), "probe: cdecl ESP shift");
}
#else
// The probe must tell a callee that changed non-volatile registers from one that
// did not, and pass register and stack arguments in place.
extern "C" int32_t hostProbeKeeps(int64_t, int64_t) __asm__("hostProbeKeeps");
extern "C" int32_t hostProbeBreaksRsiR12(int64_t, int64_t) __asm__("hostProbeBreaksRsiR12");
extern "C" int32_t hostProbeStackArguments() __asm__("hostProbeStackArguments");
__asm__(".text\n"
        "hostProbeKeeps:\n movl %ecx, %eax\n subl %edx, %eax\n ret\n"
        "hostProbeBreaksRsiR12:\n movl %ecx, %eax\n subl %edx, %eax\n xorl %esi, %esi\n xorl %r12d, %r12d\n ret\n"
        "hostProbeStackArguments:\n movl %r9d, %eax\n shll $8, %eax\n addl 40(%rsp), %eax\n shll $8, %eax\n"
        " addl 64(%rsp), %eax\n ret\n");

void probeTellsABrokenFrame() {
    const uintptr_t two[] = {50, 8};
    int32_t shift = 1;
    uint32_t clobbered = 1;
    expectU32(uint32_t(callMeasured(addressOf(&hostProbeKeeps), two, 2, &shift, &clobbered)), 42, "probe: result");
    expectU32(uint32_t(shift), 0, "probe: stack shift");
    expectU32(clobbered, 0, "probe: registers of a callee that keeps them");
    expectU32(uint32_t(callMeasured(addressOf(&hostProbeBreaksRsiR12), two, 2, &shift, &clobbered)), 42,
              "probe: result of a callee that breaks RSI and R12");
    expectU32(clobbered, (1u << 2) | (1u << 4), "probe: registers of a callee that breaks RSI and R12");
    const uintptr_t eight[] = {1, 2, 3, 0x11, 0x22, 6, 7, 0x33};
    expectU32(uint32_t(callMeasured(addressOf(&hostProbeStackArguments), eight, 8, &shift, &clobbered)), 0x112233,
              "probe: the fourth, fifth and eighth arguments");
}
#endif

// A camera whose descriptor names a catalogue model (here by an alias) gets the
// catalogue's copy and is asked nothing more, not even for the size estimates.
void catalogueCameraGetsACopy() {
    ScriptedCamera camera;
    camera.descriptorName = "Fennic W8";
    CamData* record = nullptr;
    const int32_t status = connect(camera, 0x1234, &record, "catalogue camera");
    const Expected descriptorOnly[] = {kDescriptorCall};
    expectCalls(descriptorOnly, "catalogue camera");
    if (!expectU32(uint32_t(status), StatusOk, "catalogue camera")) return;

    uint8_t estimates[7 * 9];
    expectU32(readNumber(record, 1, "catalogue camera"), 0x70333053, "catalogue camera: item 1");
    expectU32(readNumber(record, 18, "catalogue camera"), 9, "catalogue camera: item 18");
    expectU32(readItem(record, 19, estimates, sizeof estimates, "catalogue camera"), 63,
              "catalogue camera: item 19 size");
    expectU32(readU32(estimates + 3), 979968, "catalogue camera: first size estimate");
    expectU32(uint32_t(RKCamDataRelease(record)), StatusOk, "catalogue camera: release");
    expectNoCalls("catalogue camera: reading and releasing");
}

const Format kFormats[] = {
    {"Large:4000x3000", 4000, 3000},
    {"CRW:RAW", 4000, 3000},  // skipped
    {"Medium 1:2816", 2816, 2112},
    {"Large :again", 1, 1},   // "Large" once its blank is gone: a duplicate
};
const Estimate kEstimates[] = {{1, 0, 5, 2500000}, {1, 2, 3, 700000}};

void scriptUnknownCamera(ScriptedCamera& camera) {
    camera.descriptorName = "Probe Cam 1";
    camera.modelId = 0x7A7A0001;
    camera.modelName = "Probe Cam 1";
    camera.formats = kFormats;
    camera.formatCount = countOf(kFormats);
    camera.left = 10;
    camera.right = 150;
    camera.top = 20;
    camera.bottom = 100;
    camera.capability1 = camdb::kCapabilityPresent | 1u << 30;
    camera.estimates = kEstimates;
    camera.estimateCount = countOf(kEstimates);
}

// An unknown camera: the record is built from its device information, and its
// size estimates are asked of it call by call.
void unknownCameraGetsALiveRecord() {
    ScriptedCamera camera;
    scriptUnknownCamera(camera);
    CamData* record = nullptr;
    const uint32_t connection = 0x00C0FFEE;
    const int32_t status = connect(camera, connection, &record, "live record");
    expectCalls(kBuildingCalls, "building the live record");
    if (!expectU32(uint32_t(status), StatusOk, "live record")) return;

    // From the device-information block.
    char name[32];
    uint8_t sizes[2 * 72];
    uint8_t area[16];
    expectU32(readNumber(record, 1, "live"), 0x7A7A0001, "live record: item 1");
    expectU32(readItem(record, 2, name, sizeof name, "live"), 12, "live record: item 2 size");
    expectText(name, "Probe Cam 1", "live record: item 2");
    expectU32(readNumber(record, 7, "live"), 2, "live record: item 7, the distinct image sizes");
    if (expectU32(readItem(record, 8, sizes, sizeof sizes, "live"), sizeof sizes, "live record: item 8 size")) {
        expectText(reinterpret_cast<char*>(sizes), "Large", "live record: first image size");
        expectU32(readU32(sizes + 64), 4000, "live record: first width");
        expectU32(readU32(sizes + 68), 3000, "live record: first height");
        expectText(reinterpret_cast<char*>(sizes + 72), "Medium1", "live record: second image size");
        expectU32(readU32(sizes + 72 + 64), 2816, "live record: second width");
        expectU32(readU32(sizes + 72 + 68), 2112, "live record: second height");
    }
    expectU32(readNumber(record, 10, "live"), 0x1F00, "live record: item 10, from capability 1");
    if (expectU32(readItem(record, 11, area, sizeof area, "live"), 16, "live record: item 11 size")) {
        const uint32_t expectedArea[] = {10, 150, 20, 100};  // left, right, top, bottom
        for (uint32_t i = 0; i < 4; ++i) expectU32(readU32(area + 4 * i), expectedArea[i], "live record: area %u", i);
    }
    expectNoCalls("reading the items kept in the record");

    // Item 18: a size query asks nothing; with a buffer, requests 27 and 28.
    uint32_t size = 0;
    uint32_t entries = 0;
    expectU32(uint32_t(RKGetCamData(record, 18, &size, nullptr)), StatusOk, "live record: item 18 size query");
    expectU32(size, 4, "live record: item 18 size");
    expectNoCalls("item 18 size query");
    const uintptr_t item18[] = {word(record), 18, word(&size), word(&entries)};
    expectU32(uint32_t(callBalanced(addressOf(&RKGetCamData), item18, "item 18")), StatusOk, "live record: item 18");
    expectU32(entries, 2, "live record: item 18, the camera's entries");
    const Expected counting[] = {kListLengthCall, listCall(2)};
    expectCalls(counting, "item 18");

    // Item 19: the list, then one request 29 per entry.
    uint8_t estimates[14];
    const uintptr_t query19[] = {word(record), 19, word(&size), 0};
    expectU32(uint32_t(callBalanced(addressOf(&RKGetCamData), query19, "item 19 size query")), StatusOk,
              "live record: item 19 size query");
    expectU32(size, 14, "live record: item 19 size");
    const Expected sizing[] = {kListLengthCall};
    expectCalls(sizing, "item 19 size query");
    memset(estimates, 0xA5, sizeof estimates);
    const uintptr_t item19[] = {word(record), 19, word(&size), word(estimates)};
    expectU32(uint32_t(callBalanced(addressOf(&RKGetCamData), item19, "item 19")), StatusOk, "live record: item 19");
    // quality, format, size, then the estimate as little-endian u32
    const uint8_t expected[] = {5, 1, 0, 0xA0, 0x25, 0x26, 0x00, 3, 1, 2, 0x60, 0xAE, 0x0A, 0x00};
    expectBytes(estimates, expected, sizeof expected, "live record: item 19");
    const Expected estimating[] = {kListLengthCall, listCall(2), estimateCall(0, 1, 5), estimateCall(2, 1, 3)};
    expectCalls(estimating, "item 19");

    expectU32(uint32_t(RKCamDataRelease(record)), StatusOk, "live record: release");
    expectNoCalls("releasing the live record");
}

// A failing GetCameraDescriptor: its status comes back unchanged (96 included,
// which the DLL has as its own code too), no record is made and the camera is
// asked nothing more.
void descriptorStatusPassesBack() {
    const int32_t statuses[] = {0x2019, StatusNotAvailable, -1};
    for (int32_t status : statuses) {
        ScriptedCamera camera;
        camera.descriptorName = "Fennic W8";
        camera.descriptorStatus = status;
        CamData* const sentinel = reinterpret_cast<CamData*>(uintptr_t(0x5A5A5A5A));
        CamData* record = sentinel;
        expectU32(uint32_t(connect(camera, 0x77, &record, "failing descriptor")), uint32_t(status),
                  "failing descriptor: status");
        expectTrue(record == sentinel, "failing descriptor %x: the record variable was written", uint32_t(status));
        const Expected descriptorOnly[] = {kDescriptorCall};
        expectCalls(descriptorOnly, "failing descriptor");
    }
}

// A failing SendRequest during item 18 or 19 of a live record: its status comes
// back unchanged, and item 19 leaves the buffer as it was.
void requestStatusPassesBack() {
    const struct {
        uint32_t item, failCode, failNth;
        int32_t status;
        uint32_t calls;  // requests up to the failing one
        const char* what;
    } cases[] = {
        {18, 27, 1, 0x2005, 1, "item 18, request 27 failing"},
        {18, 28, 1, StatusNotAvailable, 2, "item 18, request 28 failing"},
        {19, 27, 1, 0x2002, 1, "item 19, request 27 failing"},
        {19, 28, 1, 0x2003, 2, "item 19, request 28 failing"},
        {19, 29, 2, 0x201D, 4, "item 19, second request 29 failing"},
    };
    ScriptedCamera camera;
    scriptUnknownCamera(camera);
    CamData* record = nullptr;
    const int32_t status = connect(camera, 0xFACE, &record, "failing request");
    expectCalls(kBuildingCalls, "failing request");
    if (!expectU32(uint32_t(status), StatusOk, "failing request")) return;
    const Expected everyRequest[] = {kListLengthCall, listCall(2), estimateCall(0, 1, 5), estimateCall(2, 1, 3)};
    for (const auto& c : cases) {
        uint32_t size = 0;
        uint8_t buffer[14];
        memset(buffer, 0xA5, sizeof buffer);
        camera.failNext(c.failCode, c.failNth, c.status);
        const uintptr_t args[] = {word(record), c.item, word(&size), word(buffer)};
        expectU32(uint32_t(callBalanced(addressOf(&RKGetCamData), args, c.what)), uint32_t(c.status), "%s", c.what);
        if (c.item == 19) {
            uint32_t untouched = 0;
            while (untouched < sizeof buffer && buffer[untouched] == 0xA5) ++untouched;
            expectU32(untouched, sizeof buffer, "%s: bytes of the buffer left as they were", c.what);
        }
        expectCalls(everyRequest, c.calls, c.what);
    }
    expectU32(uint32_t(RKCamDataRelease(record)), StatusOk, "failing request: release");
}

}  // namespace

extern "C" int hostMain() {
    probeTellsABrokenFrame();
    catalogueCameraGetsACopy();
    unknownCameraGetsALiveRecord();
    descriptorStatusPassesBack();
    requestStatusPassesBack();
    return finish("C++ host");
}
