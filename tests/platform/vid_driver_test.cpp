// The null video driver's cursor counting, suspension, modes, palette, and the choice of a display mode.
#include <gtest/gtest.h>

#include "platform/vid_driver.h"

namespace
{
// Counts of the driver's callbacks. They are globals because the callbacks are plain functions
// without a context argument.
int sApplied, sShown, sHidden;
void sApply() { ++sApplied; }
void sShow() { ++sShown; }
void sHide() { ++sHidden; }
// A hook that answers 0 refuses the change, and suspend or resume then returns 0 as well.
int sRefuse() { return 0; }

class VidDriverTest : public testing::Test
{
  protected:
    // Puts the shared driver back to a known state, since a test may leave hooks or another driver
    // behind. The counters are zeroed last so that callbacks made during the setup are not
    // counted.
    void SetUp() override
    {
        ops = ZVidDriverCurrent()->ops;
        ops->setCursorCallbacks(sApply, sShow, sHide);
        ops->setSuspendHooks(nullptr, nullptr);
        ZVidDriverSelect(0);
        sApplied = sShown = sHidden = 0;
    }
    const VidDriverOps* ops = nullptr;
};
} // namespace

TEST_F(VidDriverTest, CursorCountLikeShowCursor)
{
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(sHidden, 1); // hidden once
    EXPECT_EQ(ShowCursor(TRUE), -1);
    // Going from -2 to -1 shows nothing; the callback runs only when the count is back at 0.
    EXPECT_EQ(sShown, 0);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_EQ(sShown, 1);
}

TEST_F(VidDriverTest, SuspensionOnlyCountsAndHooksMayRefuse)
{
    EXPECT_EQ(ops->suspend(), 1);
    EXPECT_EQ(sApplied, 1);
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    // The count went to -2 and back to -1 without any callback: while suspended, only the number
    // changes.
    EXPECT_EQ(sHidden + sShown, 0);
    EXPECT_EQ(ops->suspend(), 1); // already suspended
    EXPECT_EQ(ops->resume(), 1);
    EXPECT_EQ(sHidden, 1); // hidden again on resume, the count being below 0
    // Brings the count from -1 back to 0 before the refusals are tried.
    ShowCursor(TRUE);
    ops->setSuspendHooks(sRefuse, sRefuse);
    EXPECT_EQ(ops->suspend(), 0);
    // Only the resume hook refuses now, so the suspension succeeds and lasts until the hooks are
    // cleared.
    ops->setSuspendHooks(nullptr, sRefuse);
    EXPECT_EQ(ops->suspend(), 1);
    EXPECT_EQ(ops->resume(), 0);
    ops->setSuspendHooks(nullptr, nullptr);
    EXPECT_EQ(ops->resume(), 1);
}

TEST_F(VidDriverTest, ModesAndPalette)
{
    VidRequestedMode requested{800, 600, 800, 32, 0x0001};
    EXPECT_EQ(ops->setMode(&requested, nullptr, 7, nullptr), 1);
    // setMode writes its result into bits 8 to 15 of the caller's flags: 3 without an exclusive
    // mode, 2 with one.
    EXPECT_EQ((requested.flags >> 8) & 0xFF, 3u); // not exclusive
    std::uint8_t mode[24];
    // There is no mode to report until an exclusive one has been set; the same call succeeds
    // further down.
    EXPECT_FALSE(ops->getMode(mode));
    std::uint32_t flags = 0;
    ops->getModeFlags(&flags);
    EXPECT_EQ(flags, 7u);
    VidCurrentMode exclusive{640, 480, 640, 16, 0, 1};
    ops->setMode(&requested, &exclusive, 0, nullptr);
    EXPECT_EQ((requested.flags >> 8) & 0xFF, 2u);
    EXPECT_TRUE(ops->getMode(mode));

    std::uint32_t colours[3] = {0x112233, 0x445566, 0x778899}, back[3] = {};
    // Three entries from 253 fill 253, 254 and 255, the last that fit. From 254 they would need
    // entry 256.
    EXPECT_EQ(ops->setPalette(colours, 3, 253), 1);
    EXPECT_EQ(ops->getPalette(back, 3, 253), 1);
    EXPECT_EQ(back[2], 0x778899u);
    EXPECT_EQ(ops->setPalette(colours, 3, 254), 0); // would run past the 256 entries
    EXPECT_EQ(ops->getPalette(back, -1, 0), 0);
}

TEST_F(VidDriverTest, HooksAreCalledThrough)
{
    EXPECT_EQ(ZVidDriverCallModeHook(1), 0);
    ZVidDriverSetModeHook([](std::uint8_t flag) -> std::uint8_t { return static_cast<std::uint8_t>(flag + 1); });
    EXPECT_EQ(ZVidDriverCallModeHook(1), 2);
    // SetUp does not clear this hook or the cursor one, so the test removes both itself.
    ZVidDriverSetModeHook(nullptr);
    std::int32_t x = 0, y = 0;
    EXPECT_EQ(ops->getCursorPos(&x, &y), 0);
    ZVidDriverSetCursorGetHook(
        [](std::int32_t* px, std::int32_t* py) -> std::uint8_t
        {
        *px = 5;
        *py = 6;
        return 1;
        });
    EXPECT_EQ(ops->getCursorPos2(&x, &y), 1);
    EXPECT_EQ(x + y, 11);
    ZVidDriverSetCursorGetHook(nullptr);
    EXPECT_FALSE(ZVidDriverSelect(1));
    EXPECT_TRUE(ZVidDriverSelect(3));
}

TEST(DisplayModes, ChoiceByScore)
{
    // The length of the encoding string gives the depth, here 32. The modes keep pointers into
    // this string, so it must outlive them.
    const std::string bits32(32, 'R');
    DisplayModeInfo modes[] = {
        {800, 600, bits32.c_str(), 60.0, false},
        {1024, 768, bits32.c_str(), 75.0, false},
        {800, 600, "RRRRRRRRRRRRRRRR", 75.0, false},                 // 16 bits
        {800, 600, "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", 75.0, false}, // floating point
        {640, 480, bits32.c_str(), 75.0, false},                     // too small
    };
    // Index 0 has the right size and depth but 60 Hz instead of 75. The last argument decides
    // whether that is accepted; with false the answer is -1.
    EXPECT_EQ(MacChooseDisplayModeFrom(modes, 5, 800, 600, 32, 75, false, true), 0);
    EXPECT_EQ(MacChooseDisplayModeFrom(modes, 5, 800, 600, 32, 75, false, false), -1);
    EXPECT_EQ(MacChooseDisplayModeFrom(modes, 5, 800, 600, 16, 75, false, false), 2);
    EXPECT_EQ(MacChooseDisplayModeFrom(modes, 5, 1024, 768, 32, 75, false, false), 1);
    EXPECT_EQ(MacChooseDisplayModeFrom(modes, 5, 1024, 768, 32, 75, true, false), -1); // stretch differs
    // Even the lenient choice takes no mode smaller than the request, and all five are smaller
    // than 1280 by 1024.
    EXPECT_EQ(MacChooseDisplayModeFrom(modes, 5, 1280, 1024, 32, 75, false, true), -1);
}
