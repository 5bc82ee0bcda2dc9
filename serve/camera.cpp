/*
 * Answers PTP operations for a virtual camera whose property data comes from the camdb library.
 * Loading a model probes which properties the library describes and builds the DeviceInfo bytes
 * once, while descriptions and values are asked again at request time. operate() checks the
 * session and the transaction ID first, then dispatches, and the model turns the library's bytes,
 * or a value a client has set, into the served layout. Set values live either in the session's own
 * map or in one locked store shared by the model's sessions, and reads look where writes went.
 */
#include "serve/camera.h"

#include <algorithm>
#include <cstdio>

#include "camdb/camdb.hpp"
#include "camdb/properties.hpp"

namespace serve {

namespace {

using camdb::DataType;
using camdb::PropertyDescription;
using camdb::PropertyValue;

// The result points into the caller's slot, so slot has to outlive the library call that receives
// the pointer. An unset mode becomes a null pointer, which is distinct from a pointer to mode 0.
const int32_t* modePointer(const ModelOptions& options, int32_t& slot) {
    if (!options.mode) return nullptr;
    slot = *options.mode;
    return &slot;
}

// The library's answer of one property function, size query then fill; none when
// either refuses or the two disagree.
using PropertyCall = int32_t(CAMDB_CALL*)(const char*, uint32_t, uint32_t*, void*, const int32_t*);
std::optional<Bytes> ask(PropertyCall call, const std::string& model, uint16_t code, const int32_t* mode) {
    uint32_t size = 0;
    if (call(model.c_str(), code, &size, nullptr, mode) != StatusOk) return std::nullopt;
    Bytes bytes(size);
    uint32_t written = 0;
    uint8_t spare = 0;
    // An empty vector's data() may be null, and a null buffer is how the size query above is made.
    // The spare byte keeps the second call a fill even when the size is 0.
    if (call(model.c_str(), code, &written, size == 0 ? &spare : bytes.data(), mode) != StatusOk) return std::nullopt;
    if (written != size) return std::nullopt;
    return bytes;
}

// Only strings differ between the two layouts; numbers and arrays are written the same way
// whatever `standard` says.
void putValue(Bytes& out, const PropertyValue& v, bool standard) {
    switch (v.type) {
        case DataType::UInt8: put8(out, static_cast<uint8_t>(v.number)); return;
        case DataType::UInt16: put16(out, static_cast<uint16_t>(v.number)); return;
        case DataType::UInt32: put32(out, v.number); return;
        case DataType::AUInt32:
            // The element count goes first, so {5, 9} becomes the three 32-bit values 2, 5, 9.
            put32(out, static_cast<uint32_t>(v.elements.size()));
            for (uint32_t e : v.elements) put32(out, e);
            return;
        case DataType::Str:
            if (standard) {
                putPtpString(out, v.text);
                return;
            }
            {
                // The counted name field: count (characters + 1), the characters, zeros.
                const std::size_t chars = std::min(v.text.size(), camdb::counted_name::kTextBytes - 1);
                // The text was cut to kTextBytes - 1 characters, so at least one zero always
                // follows it. "Auto" gives the count 5, its four characters, then kTextBytes - 4
                // zeros.
                put8(out, static_cast<uint8_t>(chars + 1));
                const std::size_t start = out.size();
                // Growing the buffer with zeros first means the copy below only has to place the
                // characters; the field keeps its fixed width for short and empty text alike.
                out.resize(start + camdb::counted_name::kTextBytes, 0);
                std::copy_n(v.text.begin(), chars, out.begin() + static_cast<std::ptrdiff_t>(start));
            }
            return;
    }
}

// Writes the fields in DevicePropDesc order, which a reader depends on because nothing in the
// bytes names them. The data type comes before the two values since it decides how they are read.
Bytes encode(const PropertyDescription& d, bool standard) {
    Bytes out;
    put16(out, d.code);
    put16(out, static_cast<uint16_t>(d.dataType));
    put8(out, d.settable ? camdb::dataset::kGetSet : camdb::dataset::kGetOnly);
    putValue(out, d.factoryDefault, standard);
    putValue(out, d.current, standard);
    put8(out, static_cast<uint8_t>(d.form));
    if (d.form == camdb::Form::Enumeration) {
        // The entries carry no type of their own: they are read by the description's data type,
        // and this 16-bit count says how many follow.
        put16(out, static_cast<uint16_t>(d.enumeration.size()));
        for (const PropertyValue& v : d.enumeration) putValue(out, v, standard);
    }
    // The padding belongs to the library's layout only, so the standard layout ends right after
    // the form data.
    if (!standard) out.resize(out.size() + d.trailingZeros, 0);
    return out;
}

}  // namespace

Bytes encodeValue(const PropertyValue& v, bool standard) {
    Bytes out;
    putValue(out, v, standard);
    return out;
}

camdb::Result<Model> Model::load(const std::string& name, const ModelOptions& options) {
    camdb::Result<camdb::Record> record = camdb::Record::byName(name);
    if (!record) {
        // A combined model name ("Vela 80, RK W8, Orla 80") names no lookup but is the
        // record's model name and a key of the property tables.
        camdb::Result<std::vector<uint32_t>> ids = camdb::modelIds();
        if (!ids) return ids.error();
        // The first record whose model name equals `name` wins. A record that cannot be opened
        // ends the load with its error, while one that merely yields no model name is passed over.
        for (uint32_t id : *ids) {
            camdb::Result<camdb::Record> byId = camdb::Record::byId(id);
            if (!byId) return byId.error();
            camdb::Result<std::string> itsName = byId->modelName();
            if (itsName && *itsName == name) {
                record = std::move(byId);
                break;
            }
        }
        // When the scan matched nothing, `record` still holds the failure of the first lookup, and
        // that error is the one reported.
        if (!record) return record.error();
    }
    camdb::Result<uint32_t> id = record->modelId();
    if (!id) return id.error();
    camdb::Result<std::string> modelName = record->modelName();
    if (!modelName) return modelName.error();

    Model m;
    // Later property calls use the name as it was given, which may be an alias; modelName_ is what
    // DeviceInfo shows.
    m.key_ = name;
    m.modelId_ = *id;
    m.modelName_ = *modelName;
    m.options_ = options;
    if (options.keepValues) m.kept_ = std::make_shared<KeptValues>();
    int32_t slot = 0;
    const int32_t* mode = modePointer(options, slot);
    // A property counts as supported when the library describes it under this name and mode. The
    // bytes are dropped here because describe() and descriptionBytes() ask again for each request.
    for (const camdb::PropertyInfo& p : camdb::properties)
        if (ask(&CDGetDevicePropDesc, name, p.code, mode)) m.properties_.push_back(p.code);

    // DeviceInfo has a fixed field order with no tags, so these calls must stay in sequence. They
    // come after the probe loop because properties_ is one of the arrays written.
    Bytes& info = m.deviceInfo_;
    put16(info, 100);  // StandardVersion 1.00
    put32(info, kVendorExtensionId);
    put16(info, 0);      // VendorExtensionVersion
    putPtpString(info, "");  // VendorExtensionDesc
    put16(info, 0);      // FunctionalMode: standard
    putU16Array(info, kOperationsSupported);
    putU16Array(info, kEventsSupported);
    putU16Array(info, m.properties_);
    putU16Array(info, {});  // CaptureFormats: the camera captures nothing
    putU16Array(info, {});  // ImageFormats: and stores no objects
    putPtpString(info, kManufacturer);
    putPtpString(info, m.modelName_);
    putPtpString(info, options.deviceVersion);
    // The last field is the serial number; it is derived from the model ID, so two servers of the
    // same model report the same one.
    putPtpString(info, hexDigits(m.modelId_, 8));
    return m;
}

std::array<uint8_t, 16> Model::guid() const {
    // Stable per model, so that an initiator recognises the camera again.
    std::array<uint8_t, 16> g{'c', 'a', 'm', 'd', 'b', ' ', 's', 'e', 'r', 'v', 'e', ' '};
    // The twelve characters above fill g[0] to g[11], and the ID follows with its high byte first:
    // 0x12345678 gives 12 34 56 78 in g[12] to g[15].
    for (int i = 0; i < 4; ++i) g[12 + i] = static_cast<uint8_t>(modelId_ >> (24 - 8 * i));
    return g;
}

// A description that the library gives but that does not decode is reported like a refusal, as
// none.
std::optional<PropertyDescription> Model::describe(uint16_t code) const {
    int32_t slot = 0;
    const std::optional<Bytes> bytes = ask(&CDGetDevicePropDesc, key_, code, modePointer(options_, slot));
    if (!bytes) return std::nullopt;
    camdb::Result<PropertyDescription> d = camdb::decodeDescription(*bytes, code);
    if (!d) return std::nullopt;
    return std::move(*d);
}

std::optional<Bytes> Model::descriptionBytes(uint16_t code, const PropertyValue* current) const {
    int32_t slot = 0;
    std::optional<Bytes> bytes = ask(&CDGetDevicePropDesc, key_, code, modePointer(options_, slot));
    if (!bytes) return std::nullopt;
    if (current == nullptr && !options_.standard) return bytes;  // the library's bytes as they are
    camdb::Result<PropertyDescription> d = camdb::decodeDescription(*bytes, code);
    if (!d) return bytes;  // nothing to re-encode by; a client sees what the library wrote
    // Only CurrentValue is replaced; the factory default, the form and the enumeration stay as the
    // library gave them.
    if (current != nullptr) d->current = *current;
    return encode(*d, options_.standard);
}

// Tries three sources in turn: the value the caller passes, the library's value function for
// registered properties marked as valued, and finally the CurrentValue inside the description.
std::optional<Bytes> Model::valueBytes(uint16_t code, const PropertyValue* current) const {
    if (current != nullptr) return encodeValue(*current, options_.standard);
    if (camdb::isRegistered(code)) {
        for (const camdb::PropertyInfo& p : camdb::properties) {
            if (p.code != code || !p.valued) continue;
            std::optional<Bytes> bytes = ask(&CDGetDevicePropValue, key_, code, nullptr);
            // A refusal here is not final: leaving the loop leads to the description's
            // CurrentValue below.
            if (!bytes) break;
            if (!options_.standard) return bytes;
            // The value function returns bare bytes without a type, so the description is needed
            // to parse them before they can be re-encoded. If either step fails, the library's
            // bytes are served unchanged.
            const std::optional<PropertyDescription> d = describe(code);
            if (!d) return bytes;
            camdb::Result<PropertyValue> v = camdb::parsePropertyValue(*bytes, d->dataType);
            return v ? encodeValue(*v, true) : bytes;
        }
    }
    // A property that only the description function answers: its CurrentValue.
    const std::optional<PropertyDescription> d = describe(code);
    if (!d) return std::nullopt;
    return encodeValue(d->current, options_.standard);
}

// The layout expected from a client is the one being served. With `standard` set, a value that can
// be read but is not in the standard form is refused too.
std::optional<PropertyValue> Model::readValue(std::span<const uint8_t> bytes, DataType type) const {
    if (options_.standard) {
        camdb::Result<camdb::StrictPtpValue> v = camdb::readStrictPtpValue(bytes, type);
        if (!v || !v->standard()) return std::nullopt;
        return std::move(v->value);
    }
    camdb::Result<PropertyValue> v = camdb::parsePropertyValue(bytes, type);
    if (!v) return std::nullopt;
    return std::move(*v);
}

namespace {

// Echoes the request's transaction ID, which is how the initiator matches a response to its
// operation.
Reply respond(const Operation& o, uint16_t code, std::vector<uint32_t> params = {}) {
    Reply r;
    r.response = Response{code, o.transaction, std::move(params)};
    return r;
}

Reply respondWithData(const Operation& o, Bytes data) {
    Reply r = respond(o, rc::kOk);
    r.data = std::move(data);
    return r;
}

bool supports(const std::vector<uint16_t>& codes, uint32_t code) {
    // Operation parameters are 32 bits wide, so the range check must come before the cast: 0x15001
    // would otherwise be cut to 0x5001 and could match a property that was not asked for.
    return code <= 0xFFFF && std::find(codes.begin(), codes.end(), static_cast<uint16_t>(code)) != codes.end();
}

}  // namespace

Reply Camera::operate(const Operation& o, std::span<const uint8_t> data) {
    // Handled ahead of the transaction check, because opening a session is what sets the number
    // that later IDs are checked against.
    if (o.code == op::kOpenSession) {
        if (session_ != 0) {
            // Refused like any other operation: a response uses its transaction ID up.
            if (o.transaction == expectedTransaction()) lastTransaction_ = o.transaction;
            return respond(o, rc::kSessionAlreadyOpen, {session_});
        }
        // Session ID 0 marks the closed state in session_, so it cannot be given to an open
        // session.
        if (o.params.empty() || o.params[0] == 0) return respond(o, rc::kInvalidParameter);
        session_ = o.params[0];
        // The opening request's own ID becomes the base: opened with 0, the session expects 1
        // next. After 0xFFFFFFFE the sequence goes back to 1, skipping 0xFFFFFFFF and 0.
        lastTransaction_ = o.transaction;
        values_.clear();
        return respond(o, rc::kOk);
    }
    if (session_ != 0) {
        // Within a session each transaction takes the next ID, whatever its response;
        // one out of order is not taken, so the initiator may send the right one next.
        const uint32_t expected = expectedTransaction();
        if (o.transaction != expected) return respond(o, rc::kInvalidTransactionId, {expected});
        lastTransaction_ = o.transaction;
    }
    // GetDeviceInfo needs no session; every other operation does.
    if (o.code == op::kGetDeviceInfo) return respondWithData(o, model_->deviceInfo());
    if (session_ == 0) return respond(o, rc::kSessionNotOpen);

    switch (o.code) {
        case op::kCloseSession:
            session_ = 0;
            // Drops this session's values only; those in the model's shared store stay for later
            // sessions.
            values_.clear();
            return respond(o, rc::kOk);
        case op::kGetStorageIds: {
            Bytes none;
            put32(none, 0);  // no storage: an empty array
            return respondWithData(o, std::move(none));
        }
        case op::kGetDevicePropDesc:
        case op::kGetDevicePropValue: {
            if (o.params.empty()) return respond(o, rc::kParameterNotSupported);
            if (!supports(model_->properties(), o.params[0])) return respond(o, rc::kDevicePropNotSupported);
            const uint16_t code = static_cast<uint16_t>(o.params[0]);
            // `current` points into this local copy, so `set` must stay alive until the bytes have
            // been built.
            const std::optional<PropertyValue> set = valueSet(code);
            const PropertyValue* current = set ? &*set : nullptr;
            std::optional<Bytes> bytes = o.code == op::kGetDevicePropDesc ? model_->descriptionBytes(code, current)
                                                                           : model_->valueBytes(code, current);
            if (!bytes) return respond(o, rc::kDevicePropNotSupported);
            return respondWithData(o, std::move(*bytes));
        }
        case op::kSetDevicePropValue: return setValue(o, data);
    }
    // The transaction ID was already taken above, so the initiator goes on with the next one after
    // this refusal.
    return respond(o, rc::kOperationNotSupported);
}

// When the model keeps values, its store is the sole source and the session's map is not
// consulted, matching the choice setValue() makes when writing.
std::optional<PropertyValue> Camera::valueSet(uint16_t code) const {
    if (const KeptValues* kept = model_->keptValues()) return kept->get(code);
    const auto set = values_.find(code);
    if (set == values_.end()) return std::nullopt;
    return set->second;
}

std::optional<PropertyValue> KeptValues::get(uint16_t code) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto set = values_.find(code);
    if (set == values_.end()) return std::nullopt;
    // The copy is made while the lock is still held, so another session's set() cannot change the
    // value halfway through.
    return set->second;
}

void KeptValues::set(uint16_t code, PropertyValue value) {
    const std::lock_guard<std::mutex> lock(mutex_);
    values_[code] = std::move(value);
}

Reply Camera::refuse(const Operation& o, uint16_t code) {
    // Without this step the initiator's next request would be rejected as out of order. If 6 was
    // the last ID and operation 7 fails in its data phase, 7 is recorded and 8 is expected; an ID
    // other than the expected one changes nothing.
    if (session_ != 0 && o.transaction == expectedTransaction()) lastTransaction_ = o.transaction;
    return respond(o, code);
}

// Checks run from the property to the value: known, describable, settable, readable as its type,
// then allowed. Nothing is stored until all have passed, so a refused request leaves the earlier
// value in place.
Reply Camera::setValue(const Operation& o, std::span<const uint8_t> data) {
    if (o.params.empty()) return respond(o, rc::kParameterNotSupported);
    if (!supports(model_->properties(), o.params[0])) return respond(o, rc::kDevicePropNotSupported);
    const uint16_t code = static_cast<uint16_t>(o.params[0]);
    const std::optional<PropertyDescription> d = model_->describe(code);
    if (!d) return respond(o, rc::kDevicePropNotSupported);
    if (!d->settable) return respond(o, rc::kAccessDenied);
    std::optional<PropertyValue> value = model_->readValue(data, d->dataType);
    if (!value) return respond(o, rc::kInvalidDevicePropFormat);
    // Only an enumeration restricts the value here; with another form, a value that reads
    // correctly as the data type is accepted.
    if (d->form == camdb::Form::Enumeration &&
        std::find(d->enumeration.begin(), d->enumeration.end(), *value) == d->enumeration.end())
        return respond(o, rc::kInvalidDevicePropValue);
    if (KeptValues* kept = model_->keptValues())
        kept->set(code, std::move(*value));
    else
        values_[code] = std::move(*value);
    Reply r = respond(o, rc::kOk);
    // Raised on each successful set, even when the new value equals the old one. The event goes
    // back in the Reply, and sending it is the caller's part.
    r.events.push_back(Response{event::kDevicePropChanged, o.transaction, {code}});
    return r;
}

}  // namespace serve
