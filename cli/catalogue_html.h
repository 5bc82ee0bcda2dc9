// The parts of the catalogue page (camdb catalogue --html) that more than one of its
// sections writes: escaping, anchors, values and the record's items.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model.h"

namespace inspector::html {

std::string esc(std::string_view text);

std::string codeText(uint16_t code);  // "0xD00A"
std::string modelAnchor(uint32_t modelId);  // "model-0x7033304B": the sheet's body
std::string propertyAnchor(uint32_t modelId, uint16_t code);
std::string gapAnchor(std::size_t index);  // "gap-1"

// The anchor by name of each model ("Fennic-K6"), by model ID: its name's letters
// and digits, runs of anything else as one "-"; a name that would repeat an anchor
// or one of the page's own ids gets the model ID after it.
std::map<uint32_t, std::string> nameAnchors(const Catalogue& catalogue);

// A model's name by ID, for values that are model IDs.
using ModelNames = std::map<uint32_t, std::string>;
ModelNames modelNames(const Catalogue& catalogue);

// A decoded value as the page writes it: scalars in hex and decimal, arrays by their
// elements, texts quoted; a model ID of the catalogue (in 0xD049) names its model.
std::string valueHtml(uint16_t code, const camdb::PropertyValue& value, const ModelNames& names);

std::string modesWords(const std::vector<std::optional<int32_t>>& modes);  // "none, 1, 4"
std::string modesAttribute(const std::vector<std::optional<int32_t>>& modes);  // "[null,1,4]", escaped

std::string imageSizesHtml(const std::vector<camdb::ImageSize>& sizes);
// The attribute that joins an element to its model in the page's data.
std::string modelAttribute(uint32_t modelId);

// The whole page.
std::string pageHtml(const Catalogue& catalogue);

// The style rules of the properties table's columns, by position: at full width, and
// as cards.
std::string sheetWideStyle();
std::string sheetCardStyle();

// A model's record items and its properties, in a folded sheet.
std::string sheetHtml(const Catalogue& catalogue, const RecordView& record, const std::string& nameAnchor,
                      const ModelNames& names);

}  // namespace inspector::html
