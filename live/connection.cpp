// Records for a connected camera: a catalogue copy when the catalogue knows the
// camera's name, otherwise a record built from the camera's device information.
#include "live/connection.h"

#include <cstring>

#include "base/block_reader.h"
#include "base/memory.h"
#include "camdata/record.h"
#include "camdata/selection.h"
#include "camdb/host_camera.h"

namespace camdb {

namespace {

// What a record built from a connection always holds.
constexpr uint32_t kModelNameBytes = 32;
constexpr uint32_t kAliasNamesBytes = 256;
constexpr uint32_t kReservedTextBytes = 260;
constexpr const char* kReservedText = "dummy";

// A format text that names no image size of its own.
constexpr const char* kRawFormatName = "CRW";

// The capability entries the record's words are derived from, by index, named
// after the words they give.
enum CapabilityIndex : uint32_t {
    kCapabilityForItem10And6 = 1,    // Item10Mask; Item6Flag only when present
    kCapabilityForItem12 = 26,       // Item12Flags
    kCapabilityForItem6And15 = 33,   // Item6Flag, Item15Flag
    kCapabilityForItem5And17 = 40,   // Item5Flag, Item17Flag
    kCapabilityForItem14 = 41        // Item14Level
};

// The value bits read (bit 31 tells presence), by number.
enum ValueBit : uint32_t {
    kValueBit30 = 1u << 30,
    kValueBit29 = 1u << 29,
    kValueBit28 = 1u << 28,
    kValueBit27 = 1u << 27
};

// The words derived from the capability entries, one line each: the entry read,
// the bits tested (any of them set counts), and the word's value then, otherwise,
// and when the entry is absent. A word with several lines adds them up.
struct CapabilityRule {
    uint32_t CamData::*word;
    CapabilityIndex capability;
    uint32_t anyOf;
    uint32_t set, unset, absent;
};
constexpr CapabilityRule kCapabilityRules[] = {
    // word                   capability                 bits tested                 set     unset   absent
    {&CamData::Item5Flag,     kCapabilityForItem5And17,  kValueBit30 | kValueBit29,  1,      0,      0},
    {&CamData::Item17Flag,    kCapabilityForItem5And17,  kValueBit29,                1,      0,      0},
    {&CamData::Item10Mask,    kCapabilityForItem10And6,  kValueBit30,                0x1F00, 0x0F00, 0},
    {&CamData::Item12Flags,   kCapabilityForItem12,      kValueBit30,                1,      0,      0},
    {&CamData::Item12Flags,   kCapabilityForItem12,      kValueBit29,                2,      0,      0},
    {&CamData::Item12Flags,   kCapabilityForItem12,      kValueBit28,                4,      0,      0},
    {&CamData::Item15Flag,    kCapabilityForItem6And15,  kValueBit28 | kValueBit27,  1,      0,      0},
};

// Item14Level: the level of the first of these bits that is set, 0 for none or
// an absent entry.
struct Level {
    uint32_t bit;
    uint32_t level;
};
constexpr Level kItem14Levels[] = {
    {kValueBit30, 100},
    {kValueBit29, 110},
};

// The words that depend on no capability.
constexpr uint32_t kLiveItem4Kind = 2;
constexpr uint32_t kLiveItem9Flag = 1;
constexpr uint32_t kLiveItem13Nibbles = 0x11111;

// One capability entry: present when its index exists in the block and bit 31 is
// set; the value is the other 31 bits.
struct Capability {
    bool present;
    uint32_t value;
    bool has(uint32_t anyOf) const noexcept { return present && (value & anyOf) != 0; }
};

// The capability entries of a device-information block made for `limit` entries.
class Capabilities {
public:
    Capabilities(const BlockReader& block, uint32_t limit) noexcept : block_(block) {
        const uint32_t reported = block.u16(device_info::kCapabilityCount);
        count_ = reported < limit ? reported : limit;
    }
    Capability at(uint32_t index) const noexcept {
        if (index >= count_) return {false, 0};
        const uint32_t word = block_.u32(device_info::kCapabilities + 4 * index);
        if ((word & kCapabilityPresent) == 0) return {false, 0};
        return {true, word & ~kCapabilityPresent};
    }

private:
    const BlockReader& block_;
    uint32_t count_;
};

void setCapabilityWords(CamData& record, const Capabilities& capabilities) noexcept {
    record.Item4Kind = kLiveItem4Kind;
    record.Item9Flag = kLiveItem9Flag;
    record.Item13Nibbles = kLiveItem13Nibbles;
    for (const CapabilityRule& rule : kCapabilityRules) record.*rule.word = 0;
    for (const CapabilityRule& rule : kCapabilityRules) {
        const Capability c = capabilities.at(rule.capability);
        record.*rule.word += !c.present ? rule.absent : c.has(rule.anyOf) ? rule.set : rule.unset;
    }

    const Capability level = capabilities.at(kCapabilityForItem14);
    record.Item14Level = 0;
    for (const Level& l : kItem14Levels)
        if (level.has(l.bit)) {
            record.Item14Level = l.level;
            break;
        }

    // Item6Flag: 0 without the entry of Item10Mask; with it, 1 unless its own entry
    // is present without bit 30.
    const Capability mask = capabilities.at(kCapabilityForItem10And6);
    const Capability own = capabilities.at(kCapabilityForItem6And15);
    record.Item6Flag = !mask.present ? 0 : !own.present ? 1 : own.has(kValueBit30) ? 1 : 0;
}

// The image-size name a format text gives: the part before its first colon with
// every blank removed. False when the entry gives no size (no colon, nothing
// before it, the raw format, or only blanks).
bool imageSizeName(const char* text, char* name) noexcept {
    // One pass up to the colon, keeping what is not blank.
    std::size_t length = 0;
    std::size_t kept = 0;
    for (; text[length] != ':'; ++length) {
        if (text[length] == '\0') return false;
        if (text[length] != ' ') name[kept++] = text[length];
    }
    if (length == 0) return false;
    if (length == std::strlen(kRawFormatName) && std::memcmp(text, kRawFormatName, length) == 0) return false;
    name[kept] = '\0';
    return kept != 0;
}

// Appends a size unless its name was taken already or all slots are full (further
// names are ignored). False when memory runs out.
bool addImageSize(CamData& record, const char* name, uint32_t width, uint32_t height) noexcept {
    for (uint32_t i = 0; i < record.ImageSizeCount; ++i)
        if (std::strcmp(record.ImageSizes[i].Label, name) == 0) return true;
    if (record.ImageSizeCount == kMaxImageSizes) return true;
    ImageSize& slot = record.ImageSizes[record.ImageSizeCount];
    slot.Label = copyText(name);
    if (slot.Label == nullptr) return false;
    slot.Width = width;
    slot.Height = height;
    ++record.ImageSizeCount;
    return true;
}

bool setImageSizes(CamData& record, const BlockReader& block) noexcept {
    const uint32_t reported = block.u32(device_info::kFormatCount);
    const uint32_t count = reported < device_info::kMaxFormats ? reported : device_info::kMaxFormats;
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t entry = device_info::kFormats + k * image_format::kFormatSize;
        char text[image_format::kTextSize];
        block.text(entry + image_format::kText, image_format::kTextSize, text);
        char name[image_format::kTextSize];
        if (!imageSizeName(text, name)) continue;
        if (!addImageSize(record, name, block.u32(entry + image_format::kWidth), block.u32(entry + image_format::kHeight)))
            return false;
    }
    return true;
}

// Fills a record from the device-information block; false when memory runs out.
bool fillFromBlock(CamData& record, const BlockReader& block, uint32_t capabilityLimit) noexcept {
    record.ModelID = block.u32(device_info::kModelId);

    char modelName[device_info::kModelNameSize];
    block.text(device_info::kModelName, device_info::kModelNameSize, modelName);
    // Each owned text is set only once it exists, so destroyRecord frees a record
    // left half-built.
    if ((record.ModelName = copyText(modelName, kModelNameBytes)) == nullptr ||
        (record.AliasNames = copyText("", kAliasNamesBytes)) == nullptr ||
        (record.ReservedText1 = copyText(kReservedText, kReservedTextBytes)) == nullptr ||
        (record.ReservedText2 = copyText(kReservedText, kReservedTextBytes)) == nullptr)
        return false;
    // The texts' sizes as items 2 and 3 answer them: the name's, and the empty alias list's.
    record.ModelNameBytes = static_cast<uint32_t>(std::strlen(modelName) + 1);
    record.AliasNamesBytes = 1;

    if (!setImageSizes(record, block)) return false;

    // The block stores Bottom first.
    record.ThumbnailArea[kLeft] = block.u32(device_info::kThumbnailLeft);
    record.ThumbnailArea[kRight] = block.u32(device_info::kThumbnailRight);
    record.ThumbnailArea[kTop] = block.u32(device_info::kThumbnailTop);
    record.ThumbnailArea[kBottom] = block.u32(device_info::kThumbnailBottom);

    setCapabilityWords(record, Capabilities(block, capabilityLimit));
    record.SizeEstimateCount = 0;
    record.SizeEstimates = nullptr;
    return true;
}

// How many capability entries the camera's block holds. Older cameras do not say;
// a count the camera leaves unwritten keeps that default.
uint32_t capabilityCount(HostCamera& camera, uint32_t connection) noexcept {
    uint32_t version = 0;
    camera.QueryCamera(connection, kRequestVersion, &version);  // status ignored: 0 selects the default
    uint32_t count = kDefaultCapabilityCount;
    if ((version & 0xFFFF) >= kVersionWithCapabilityCount) camera.GetCapabilityCount(connection, &count);
    return count;
}

// Builds a record from what the camera reports. On failure nothing is left
// allocated and *built is not written.
int32_t buildFromCamera(HostCamera& camera, uint32_t connection, CamData** built) noexcept {
    CamData* record = makeEmptyRecord();
    if (record == nullptr) return StatusNotAvailable;
    record->HostInterface = &camera;
    record->ConnectionHandle = connection;

    const uint32_t capabilities = capabilityCount(camera, connection);
    if (capabilities > device_info::kMaxCapabilityCount) {
        destroyRecord(record);
        return StatusNotAvailable;
    }
    const uint32_t blockSize = device_info::blockSize(capabilities);
    void* block = allocate(blockSize);
    if (block == nullptr) {
        destroyRecord(record);
        return StatusNotAvailable;
    }
    std::memset(block, 0, blockSize);

    int32_t status = camera.QueryCamera(connection, kRequestDeviceInfo, block);
    if (status == StatusOk && !fillFromBlock(*record, BlockReader(block, blockSize), capabilities))
        status = StatusNotAvailable;
    deallocate(block);
    if (status != StatusOk) {
        destroyRecord(record);
        return status;
    }
    *built = record;
    return StatusOk;
}

}  // namespace

int32_t resetByConnection(HostCamera* camera, uint32_t connection, CamData** record) noexcept {
    // Cleared so that a host writing less than the whole block leaves no garbage in the name.
    uint8_t descriptorBlock[descriptor::kSize] = {};
    const int32_t status = camera->GetCameraDescriptor(connection, descriptorBlock);
    if (status != StatusOk) return status;

    char name[descriptor::kModelNameSize];
    BlockReader(descriptorBlock, descriptor::kSize).text(descriptor::kModelName, descriptor::kModelNameSize, name);
    if (resetByModelName(name, record) == StatusOk) return StatusOk;

    // Built completely before it is handed out, so a failure leaves the caller's
    // variable as it was.
    return buildFromCamera(*camera, connection, record);
}

}  // namespace camdb
