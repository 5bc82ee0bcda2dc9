// The host camera interface: the object a host passes to RKCamDataResetByConnection.
//
// The host implements and owns it; the library never deletes it and holds only a
// reference in records built from a connection, so the object must outlive them.
// The library calls only GetCameraDescriptor, QueryCamera, SendRequest and
// GetCapabilityCount, always with the connection value the host passed first, on the
// calling thread. Every operation returns 0 for success.
//
// The layout is a binary contract: 48 virtual functions in this order, no virtual
// destructor and no overloads (MSVC groups overloaded virtual functions, which would
// move slots). Members use the platform's default member-function convention, which
// MSVC- and MinGW-built classes share: 32-bit and 64-bit Windows at the end of this file.
// The Reserved slots are never called; a host may give them any body, or derive
// from HostCameraBase (below), which gives them one.
//
// Language: C++11 and later (MSVC's default /std:c++14 included); the constants
// below are namespace-scope constexpr, so each translation unit has its own copy.
#ifndef CAMDB_HOST_CAMERA_H
#define CAMDB_HOST_CAMERA_H

#include <stdint.h>

#ifndef __cplusplus
#error "camdb/host_camera.h declares a C++ class"
#endif

class HostCamera {
public:
    virtual int32_t GetCameraDescriptor(uint32_t connection, void* descriptor) = 0;  // 0
    virtual int32_t Reserved01() = 0;
    virtual int32_t Reserved02() = 0;
    virtual int32_t Reserved03() = 0;
    virtual int32_t Reserved04() = 0;
    virtual int32_t Reserved05() = 0;
    virtual int32_t Reserved06() = 0;
    virtual int32_t Reserved07() = 0;
    virtual int32_t Reserved08() = 0;
    virtual int32_t Reserved09() = 0;
    virtual int32_t Reserved10() = 0;
    virtual int32_t Reserved11() = 0;
    virtual int32_t Reserved12() = 0;
    virtual int32_t Reserved13() = 0;
    virtual int32_t Reserved14() = 0;
    virtual int32_t Reserved15() = 0;
    virtual int32_t Reserved16() = 0;
    virtual int32_t Reserved17() = 0;
    virtual int32_t Reserved18() = 0;
    virtual int32_t QueryCamera(uint32_t connection, uint32_t request, void* answer) = 0;  // 19
    virtual int32_t Reserved20() = 0;
    virtual int32_t Reserved21() = 0;
    virtual int32_t Reserved22() = 0;
    virtual int32_t SendRequest(uint32_t connection, uint32_t code, uint32_t paramBytes, const void* param,
                                uint32_t replyBytes, void* reply) = 0;  // 23
    virtual int32_t Reserved24() = 0;
    virtual int32_t Reserved25() = 0;
    virtual int32_t Reserved26() = 0;
    virtual int32_t Reserved27() = 0;
    virtual int32_t Reserved28() = 0;
    virtual int32_t Reserved29() = 0;
    virtual int32_t Reserved30() = 0;
    virtual int32_t Reserved31() = 0;
    virtual int32_t Reserved32() = 0;
    virtual int32_t Reserved33() = 0;
    virtual int32_t Reserved34() = 0;
    virtual int32_t Reserved35() = 0;
    virtual int32_t Reserved36() = 0;
    virtual int32_t Reserved37() = 0;
    virtual int32_t Reserved38() = 0;
    virtual int32_t Reserved39() = 0;
    virtual int32_t Reserved40() = 0;
    virtual int32_t Reserved41() = 0;
    virtual int32_t Reserved42() = 0;
    virtual int32_t Reserved43() = 0;
    virtual int32_t Reserved44() = 0;
    virtual int32_t Reserved45() = 0;
    virtual int32_t Reserved46() = 0;
    virtual int32_t GetCapabilityCount(uint32_t connection, uint32_t* count) = 0;  // 47

protected:
    HostCamera() = default;
    HostCamera(const HostCamera&) = default;
    HostCamera& operator=(const HostCamera&) = default;
    ~HostCamera() = default;
};

namespace camdb {

// QueryCamera requests.
constexpr uint32_t kRequestVersion = 7;            // answer: u32 preset to 0, low 16 bits the version
constexpr uint32_t kRequestDeviceInfo = 9;         // answer: the zeroed device-information block

// SendRequest codes.
constexpr uint32_t kRequestEstimateListLength = 27; // param: u32 39; reply: u16 byte length of the list
constexpr uint32_t kRequestEstimateList = 28;       // param: u32 39; reply: the list
constexpr uint32_t kRequestEstimate = 29;           // param: size, format, quality code; reply: u32 bytes
constexpr uint32_t kEstimateListParam = 39;
constexpr uint32_t kEstimateListLengthBytes = 2;  // reply of kRequestEstimateListLength
constexpr uint32_t kEstimateBytes = 4;            // reply of kRequestEstimate

// Reply of kRequestEstimateList: a header, then one entry per setting.
namespace estimate_list {
constexpr uint32_t kHeaderSize = 8;          // not read
constexpr uint32_t kEntrySize = 6;
constexpr uint32_t kFormat = 0;              // u8 each; bytes 3..5 of an entry are not read
constexpr uint32_t kSize = 1;
constexpr uint32_t kQuality = 2;
}

// Parameter of kRequestEstimate: the setting, in this order.
namespace estimate_request {
constexpr uint32_t kSize = 0;                // u8 each
constexpr uint32_t kFormat = 1;
constexpr uint32_t kQuality = 2;
constexpr uint32_t kBytes = 3;
}

// From this version on, GetCapabilityCount gives the number of capability entries.
constexpr uint16_t kVersionWithCapabilityCount = 0x0600;
constexpr uint32_t kDefaultCapabilityCount = 44;

// Descriptor block filled by GetCameraDescriptor.
namespace descriptor {
constexpr uint32_t kSize = 68;
constexpr uint32_t kModelName = 4;  // zero-terminated, up to the end of the block
constexpr uint32_t kModelNameSize = kSize - kModelName;
}

// Device-information block filled by QueryCamera(kRequestDeviceInfo). All numbers
// little-endian and unaligned. Size 656 + 4 * N, N the capability count.
namespace device_info {
constexpr uint32_t kModelId = 2;             // u32
constexpr uint32_t kModelName = 6;           // 32 bytes, zero-terminated
constexpr uint32_t kModelNameSize = 32;
constexpr uint32_t kFormatCount = 38;        // u32, at most kMaxFormats
constexpr uint32_t kFormats = 42;            // kMaxFormats entries of 32 bytes
constexpr uint32_t kMaxFormats = 16;
constexpr uint32_t kThumbnailBottom = 554;   // u32 each
constexpr uint32_t kThumbnailLeft = 558;
constexpr uint32_t kThumbnailRight = 562;
constexpr uint32_t kThumbnailTop = 566;
constexpr uint32_t kCapabilityCount = 652;   // u16, at most N
constexpr uint32_t kCapabilities = 654;      // u32 each: bit 31 present, bits 30..0 value
constexpr uint32_t kFixedSize = 656;
// The entry count is 16 bits wide, so no camera holds more entries than this.
constexpr uint32_t kMaxCapabilityCount = 0xFFFF;
constexpr uint32_t blockSize(uint32_t capabilityCount) { return kFixedSize + 4 * capabilityCount; }
}

// Image-format entry inside the device-information block.
namespace image_format {
constexpr uint32_t kFormatSize = 32;
constexpr uint32_t kText = 0;                // 20 bytes, zero-terminated; the name is the part before ':'
constexpr uint32_t kTextSize = 20;
constexpr uint32_t kHeight = 20;             // u32
constexpr uint32_t kWidth = 24;              // u32
}

// Capability entry word.
constexpr uint32_t kCapabilityPresent = 0x80000000u;

// What HostCameraBase's Reserved slots answer: camdb.h's StatusNotAvailable. Not 0,
// so that a caller which did reach one could not take its unwritten outputs for an
// answer.
constexpr int32_t kReservedSlotStatus = 96;

}  // namespace camdb

// HostCamera with a body for each Reserved slot, so that a host writes only the four
// operations the library calls; those stay pure virtual. It adds no virtual function,
// no overload and no data, so its table of operations is HostCamera's, slot for slot.
class HostCameraBase : public HostCamera {
public:
    int32_t Reserved01() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved02() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved03() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved04() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved05() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved06() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved07() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved08() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved09() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved10() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved11() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved12() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved13() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved14() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved15() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved16() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved17() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved18() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved20() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved21() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved22() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved24() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved25() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved26() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved27() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved28() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved29() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved30() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved31() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved32() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved33() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved34() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved35() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved36() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved37() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved38() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved39() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved40() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved41() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved42() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved43() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved44() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved45() override { return camdb::kReservedSlotStatus; }
    int32_t Reserved46() override { return camdb::kReservedSlotStatus; }

protected:
    HostCameraBase() = default;
    HostCameraBase(const HostCameraBase&) = default;
    HostCameraBase& operator=(const HostCameraBase&) = default;
    ~HostCameraBase() = default;
};

// On Windows. The object is one pointer to the table of operations; a slot is a
// code pointer.
//   32-bit: thiscall: `this` in ECX, the arguments on the stack in 4-byte slots,
//     removed by the callee; 4-byte table slots (the table 192 bytes).
//   64-bit: the x64 convention: `this` in RCX, the arguments in RDX, R8, R9, then
//     8-byte stack slots above the caller's 32-byte home area, removed by the
//     caller; 8-byte table slots (the table 384 bytes).
// The pointer arguments (`this`, the block and buffer pointers) are 4 bytes on x86
// and 8 on x64; every other argument and every status is 32 bits on both, and the
// blocks the host fills are the byte layouts above, the same on both.
static_assert(sizeof(HostCamera) == sizeof(void*), "HostCamera holds only its table pointer");
static_assert(sizeof(HostCameraBase) == sizeof(HostCamera), "HostCameraBase adds no data");
#if defined(_WIN64)
static_assert(sizeof(HostCamera) == 8 && sizeof(void (*)()) == 8, "x64: 8-byte object and table slots");
#elif defined(_WIN32)
static_assert(sizeof(HostCamera) == 4 && sizeof(void (*)()) == 4, "x86: 4-byte object and table slots");
#endif
static_assert(sizeof(int32_t) == 4 && sizeof(uint32_t) == 4, "32-bit arguments and statuses on every target");

#endif  // CAMDB_HOST_CAMERA_H
