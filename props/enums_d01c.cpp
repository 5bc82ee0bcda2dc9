#include "props/property.h"

namespace camdb::props {

std::span<const Property> exposureEnumProperties() noexcept { return {}; }

}  // namespace camdb::props
