#include "props/property.h"

namespace camdb::props {

std::span<const Property> modelNameProperties() noexcept { return {}; }

}  // namespace camdb::props
