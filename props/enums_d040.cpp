#include "props/property.h"

namespace camdb::props {

std::span<const Property> settingEnumProperties() noexcept { return {}; }

}  // namespace camdb::props
