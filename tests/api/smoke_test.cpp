/*
 * Checks that the library links and answers one simple call.
 */
#include <gtest/gtest.h>
#include "camdb/camdb.h"

TEST(Smoke, ReleaseNullIsOk) { EXPECT_EQ(RKCamDataRelease(nullptr), StatusOk); }
