// Property 0xD032: the model name itself, for the names the library lists as its
// supported models, in a counted name field of fixed width.
#include <cstdint>
#include <string_view>

#include "base/dataset_writer.h"
#include "camdata/models.h"
#include "camdb/camdb.h"
#include "props/forms.h"
#include "props/prepared.h"
#include "props/property.h"

namespace camdb::props {
namespace {

constexpr uint16_t kModelNameCode = 0xD032;

// Counted name field: one count byte (characters plus the terminator), then a
// 260-byte text field with the name's 8-bit characters, zero-padded.
constexpr uint32_t kTextFieldBytes = CAMDB_TEXT_CHARS_BYTES;
constexpr uint32_t kNameFieldBytes = CAMDB_TEXT_FIELD_BYTES;
static_assert(kNameFieldBytes == CAMDB_TEXT_CHARS_AT + kTextFieldBytes, "a count byte, then the characters");
constexpr uint32_t kDescriptionBytes = kHeadBytes + 2 * kNameFieldBytes + 1;

constexpr void writeNameField(DatasetWriter& w, std::string_view name) noexcept {
    // Listed names are far shorter than the field; the clamp only keeps the count
    // byte and the terminator inside it.
    const auto length = static_cast<uint32_t>(name.size() < kTextFieldBytes ? name.size() : kTextFieldBytes - 1);
    const uint32_t start = w.position();
    w.u8(static_cast<uint8_t>(length + 1));
    w.bytes(name.data(), length);
    w.zeros(start + kNameFieldBytes - w.position());  // the terminator and the padding, already zero
}

constexpr auto kModelNameForm = [](std::string_view, std::string_view name, uint16_t code, auto& out) {
    return out.answer(kDescriptionBytes, [&](DatasetWriter& w) {
        writeHead(w, code, kStr, kGetOnly);
        writeNameField(w, name);  // FactoryDefaultValue
        writeNameField(w, name);  // CurrentValue
        w.u8(kNoForm);
    });
};

// The accepted names are exactly those CDEnumCamModelName hands out, in its order.
constexpr const auto& kListedNames = prepared<models::kModelNames, kModelNameForm, kModelNameCode>;

}  // namespace

// No table of its own: the model-name list is its keys. The value is the
// description's FactoryDefaultValue, the counted name field.
CAMDB_PROPS_SERVE(0xD032, describePrepared<kListedNames>, (valuePrepared<kListedNames, kNameFieldBytes>), {});

}  // namespace camdb::props
