// What a vendor-property unit includes: row keys and the scan (props/keys.h), the
// forms (props/forms.h), the answers prepared at compile time (props/prepared.h),
// and the registry check with CAMDB_PROPS_SERVE (props/registry.h).
#pragma once

#include "props/forms.h"
#include "props/keys.h"
#include "props/prepared.h"
#include "props/registry.h"
