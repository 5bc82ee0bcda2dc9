// The built-in model catalogue and model-name list.
#include "camdata/catalogue.h"

#include "camdata/catalogue_rows.h"
#include "camdata/model_names.h"

namespace camdb {

std::span<const CatalogueEntry> catalogue() noexcept { return catalogue_rows::kCatalogue; }

std::span<const std::string_view> modelNameList() noexcept { return kModelNames; }

}  // namespace camdb
