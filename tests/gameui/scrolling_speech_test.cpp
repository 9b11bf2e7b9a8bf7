// The scrolling text and its speech, over the sound device of the sound tests: it waits until
// the speech is heard (not at all with the sound off), and a skip ends the speech.
#include <gtest/gtest.h>

#include "gamesound/gamesound_fixture.h"
#include "gameui/panel_manager.h"
#include "gameui/text/scrolling_text.h"
#include "gameui/ui_frame.h"

namespace
{
// Shows a scrolling text tied to a speech and checks how the two hold each other up: the text's
// state stays 0 until the speech is audible, and a skip stops both. SetUp builds on the sound
// fixture, loads one sound row with id 1 and installs a hook that answers 1 for a text, which is
// how Speech() can find the instance by that id.
class ScrollingTextSpeech : public GameSoundTest
{
  protected:
    void SetUp() override
    {
        GameSoundTest::SetUp();
        // Only a non-null handle is needed, so the address of a static stands in; being static, it
        // stays valid between tests.
        static int window;
        PanelSetWindow(reinterpret_cast<HWND>(&window));
        UiSetScreenSize(640, 480);
        world_.player.type = CUNIT_PLAYER, world_.player.id = 1, world_.player.mode = 1;
        SetPlayerUnit(&world_.player);
        std::vector<ZoqWriterFile> files;
        files.push_back(WaveEntry("DATA\\GLOBAL\\SFX\\speech.wav", ToneWave(22050 * 8)));
        Load(3, {{1, SoundRow("speech.wav")}}, {}, files);
        TextScrollInit();
        TextScrollSetHooks({nullptr, nullptr, [](std::uint8_t, std::uint32_t, std::uint32_t) {},
                            [](std::uint16_t) { return std::int32_t{1}; }});
    }
    void TearDown() override
    {
        TextScrollShutdown();
        TextScrollSetHooks({});
        SetPlayerUnit(nullptr);
        PanelSetWindow(nullptr);
        GameSoundTest::TearDown();
    }
    std::uint32_t Speech() { return FindSoundInstanceById(1); }
};

TEST_F(ScrollingTextSpeech, TheTextWaitsForItsSpeechUnlessTheSoundIsOff)
{
    TextShowScrollingTextAt(10, 0, 0);
    ASSERT_NE(Speech(), 0u);
    // No Frames() call lies between these draws, so the sound device has not moved on and repeated
    // drawing alone must not start the scroll.
    for (int i = 0; i < 3; ++i)
        TextDrawScroll();
    EXPECT_EQ(TextScrollBlock()->state, 0u) << "not heard yet: no step";
    Frames(2);
    ASSERT_TRUE(IsSoundInstanceAudible(Speech()));
    TextDrawScroll();
    EXPECT_EQ(TextScrollBlock()->state, 1u) << "heard: the clock runs";
    // Text and sound are both ended here, so that the second half starts with no speech left from
    // the first.
    TextCancel();
    StopAllSoundInstances();
    Frames(1);

    VrSoundSetMasterVolumeOption(0);
    TextShowScrollingTextAt(10, 0, 0);
    TextDrawScroll();
    EXPECT_EQ(TextScrollBlock()->state, 1u) << "sound off: scrolls at once";
}

TEST_F(ScrollingTextSpeech, ASkipEndsASpeechThatHasNoFadeOut)
{
    TextShowScrollingTextAt(10, 0, 0);
    Frames(2);
    const std::uint32_t speech = Speech();
    ASSERT_TRUE(IsSoundInstancePlaying(speech));
    EXPECT_EQ(TextSkip(), 1);
    Frames(2);
    EXPECT_EQ(SoundFindInstance(speech), nullptr);
    EXPECT_FALSE(TextIsScrollOpen());
}
} // namespace
