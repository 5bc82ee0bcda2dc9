#include "props/property.h"

namespace camdb::props {

std::span<const Property> scalarProperties() noexcept { return {}; }

}  // namespace camdb::props
