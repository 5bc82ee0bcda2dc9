// The virtual camera behind one PTP/IP session: a catalogue model whose answers are
// asked of the library, through its public C API, at every request.
//
// A Model is loaded once per served model and shared by every session; a Camera is
// one initiator's session state (open or not, its transaction IDs, the values it
// set, unless the model keeps them for every session). Neither touches a socket:
// the server hands operations in and writes out what comes back, so the tests and
// the fuzz target drive them directly.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "camdb/prop_desc.hpp"
#include "serve/ptpip.h"

namespace serve {

struct ModelOptions {
    std::optional<int32_t> mode;  // passed to the library; none: a null mode pointer
    bool standard = false;        // re-encode the three answers that leave the ISO 15740 layout
    std::string deviceVersion;    // DeviceInfo's DeviceVersion: the library's version
    bool keepValues = false;      // values set outlive their session: every session of the model shares them
};

// The values SetDevicePropValue set, shared by every session of one served model
// while the server runs (ModelOptions::keepValues). Sessions run on several
// threads: each call takes the lock.
class KeptValues {
public:
    std::optional<camdb::PropertyValue> get(uint16_t code) const;
    void set(uint16_t code, camdb::PropertyValue value);

private:
    mutable std::mutex mutex_;
    std::map<uint16_t, camdb::PropertyValue> values_;
};

// What DeviceInfo announces. Writing it down once keeps "supported" and
// "implemented" from drifting apart: the dispatch in camera.cpp serves exactly these.
inline constexpr uint16_t kOperationsSupported[] = {
    op::kGetDeviceInfo,     op::kOpenSession,         op::kCloseSession,        op::kGetStorageIds,
    op::kGetDevicePropDesc, op::kGetDevicePropValue, op::kSetDevicePropValue,
};
inline constexpr uint16_t kEventsSupported[] = {event::kDevicePropChanged};

// No vendor extension: the answers are this database's own, so the camera claims
// no maker's extension set, and a client reads each 0xD0xx code from the
// DevicePropDesc the camera sends instead of from its idea of a maker's property.
inline constexpr uint32_t kVendorExtensionId = 0;
inline constexpr const char* kManufacturer = "camdb";

class Model {
public:
    // The catalogue model `name` answers for (a model name or alias name, whose
    // record gives the model ID and name): the properties are asked under `name`.
    static camdb::Result<Model> load(const std::string& name, const ModelOptions& options);

    const std::string& key() const { return key_; }
    const std::string& modelName() const { return modelName_; }
    uint32_t modelId() const { return modelId_; }
    const std::vector<uint16_t>& properties() const { return properties_; }
    const Bytes& deviceInfo() const { return deviceInfo_; }
    const ModelOptions& options() const { return options_; }
    std::array<uint8_t, 16> guid() const;
    // The values kept across sessions; none unless the options keep them.
    KeptValues* keptValues() const { return kept_.get(); }

    // The library's description of `code`, asked afresh, decoded; none when the
    // library refuses it.
    std::optional<camdb::PropertyDescription> describe(uint16_t code) const;
    // The bytes as served: the library's own (or --standard's re-encoding) with
    // `current` as CurrentValue when given.
    std::optional<Bytes> descriptionBytes(uint16_t code, const camdb::PropertyValue* current) const;
    // The bare current value as served.
    std::optional<Bytes> valueBytes(uint16_t code, const camdb::PropertyValue* current) const;
    // A value an initiator sent, read in the served layout as `type`.
    std::optional<camdb::PropertyValue> readValue(std::span<const uint8_t> bytes, camdb::DataType type) const;

private:
    std::string key_;
    std::string modelName_;
    uint32_t modelId_ = 0;
    std::vector<uint16_t> properties_;
    Bytes deviceInfo_;
    ModelOptions options_;
    std::shared_ptr<KeptValues> kept_;  // shared: a Model is moved after loading
};

Bytes encodeValue(const camdb::PropertyValue& v, bool standard);

// One operation's outcome: the response, the data the camera sends (data-in
// operations), and the events it raises.
struct Reply {
    Response response;
    std::optional<Bytes> data;
    std::vector<Response> events;
};

class Camera {
public:
    explicit Camera(const Model& model) : model_(&model) {}

    // Whether the operation has a data phase from the initiator, which must come
    // before operate(): SetDevicePropValue, or a request that says it sends data.
    static bool takesData(const Operation& o) {
        return o.code == op::kSetDevicePropValue || o.dataPhase == packet::kDataOut;
    }
    Reply operate(const Operation& o, std::span<const uint8_t> data = {});
    // An operation whose data phase failed (cut short, cancelled): answered with
    // `code`, and its transaction ID counts as taken, as it was answered.
    Reply refuse(const Operation& o, uint16_t code);

    bool sessionOpen() const { return session_ != 0; }
    uint32_t session() const { return session_; }

private:
    uint32_t expectedTransaction() const { return lastTransaction_ + 1 == 0xFFFFFFFF ? 1 : lastTransaction_ + 1; }
    Reply setValue(const Operation& o, std::span<const uint8_t> data);
    // The value set for `code`: in this session, or kept by the model.
    std::optional<camdb::PropertyValue> valueSet(uint16_t code) const;

    const Model* model_;
    uint32_t session_ = 0;
    uint32_t lastTransaction_ = 0;
    std::map<uint16_t, camdb::PropertyValue> values_;  // set in this session, unless the model keeps them
};

}  // namespace serve
