#include "props/property.h"

namespace camdb::props {

std::span<const Property> arrayProperties() noexcept { return {}; }

}  // namespace camdb::props
