// The built-in model catalogue and model-name list, as the blocks give them.
#include "camdata/catalogue.h"

#include "camdata/models.h"

namespace camdb {

std::span<const CatalogueEntry> catalogue() noexcept { return models::kCatalogue; }

std::span<const std::string_view> modelNameList() noexcept { return models::kModelNames; }

}  // namespace camdb
