#include "props/property.h"

namespace camdb::props {

std::span<const Property> fixedValueProperties() noexcept { return {}; }

}  // namespace camdb::props
