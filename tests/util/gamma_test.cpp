// Gamma ramps against a direct evaluation of the curve, and the sine table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "util/gamma.h"

TEST(Gamma, RampsFollowTheCurve)
{
    std::uint8_t linear[256];
    ASSERT_TRUE(GammaBuildTable(100, 0, linear, 1, 256, 255));
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(linear[i], i);

    // Contrast 100: the straight line of slope gamma / 100 cut at the maximum.
    std::uint16_t steep[64];
    ASSERT_TRUE(GammaBuildTable(200, 100, steep, 2, 64, 1000));
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(steep[i], std::min(1000, static_cast<int>(2.0 * i * 1000 / 63))) << i;

    // A mixed curve, computed here the long way.
    std::uint32_t mixed[17];
    ASSERT_TRUE(GammaBuildTable(150, 30, mixed, 4, 17, 4095));
    for (int i = 0; i < 17; ++i)
    {
        double p = std::pow(i / 16.0, 100.0 / 150);
        double lin = std::min(1.5 * i * 4095 / 16, 4095.0) * 30;
        EXPECT_EQ(mixed[i], static_cast<std::uint32_t>((p * 4095 * 70 + lin) / 100)) << i;
    }
}

TEST(Gamma, OutOfRangeSettingsWriteNothing)
{
    std::uint8_t ramp[4] = {9, 9, 9, 9};
    EXPECT_FALSE(GammaBuildTable(-1, 0, ramp, 1, 4, 255));
    EXPECT_FALSE(GammaBuildTable(100, 101, ramp, 1, 4, 255));
    EXPECT_FALSE(GammaBuildTable(100, 0, ramp, 3, 4, 255));
    EXPECT_TRUE(GammaBuildTable(100, 0, ramp, 1, 0, 255)); // no entries: nothing written
    EXPECT_EQ(ramp[0], 9);

    EXPECT_EQ(DisplayGetGammaRamp(), nullptr);
    DisplayRestoreGamma(0); // nothing saved: nothing happens
    DisplaySetGamma(0, 100, 0);
    ASSERT_NE(DisplayGetGammaRamp(), nullptr);
    EXPECT_EQ(DisplayGetGammaRamp()[200], 200);
    DisplayRestoreGamma(0);
    EXPECT_EQ(DisplayGetGammaRamp(), nullptr);
}

TEST(SineTable, EntriesAndWrap)
{
    EXPECT_EQ(TableCos(0), 1.0f);
    EXPECT_EQ(TableSin(128), 1.0f);
    EXPECT_EQ(TableSin(-1), TableSin(511));
    EXPECT_FLOAT_EQ(TableSin(256), -8.742278e-08f);
    EXPECT_EQ(TableSin(0), 0.0f);
    EXPECT_EQ(TableCos(384), TableSin(0));
}
