#include "props/property.h"

namespace camdb::props {

std::span<const Property> captureEnumProperties() noexcept { return {}; }

}  // namespace camdb::props
