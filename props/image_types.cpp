#include "props/property.h"

namespace camdb::props {

std::span<const Property> imageTypeProperties() noexcept { return {}; }

}  // namespace camdb::props
