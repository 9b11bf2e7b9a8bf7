// The full map drawn from its kept picture on Mesa against every cel drawn onto the screen:
// the same pixels over a striped world, under each fade, after moves within and past the
// picture's margin, after a reveal, and with a town's art.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "client/act/game_act.h"
#include "client/game/game_session.h"
#include "client/units/unit_store.h"
#include "gameui/automap/automap_cells.h"
#include "gameui/automap/automap_draw.h"
#include "gameui/automap/automap_files.h"
#include "gameui/automap/automap_settings.h"
#include "gameui/ui_frame.h"
#include "gfx/gfx_fixture.h"
#include "levels/dungeon.h"
#include "levels/presets/preset_file.h"
#include "server/act_rooms.h"
#include "support/program_folder.h"
#include "support/sample_tables.h"
#include "ui/ui_archive.h"

namespace
{
class AutomapPicture : public GlScreenTest
{
  protected:
    void SetUp() override
    {
        GlScreenTest::SetUp();
        ASSERT_TRUE(VrWinArchiveOpenGameData()) << "the sample archives beside the test program";
        ASSERT_TRUE(folder_.moveTo(SampleDataFolderOfTests()));
        ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
        OpenScreen(1);
        std::vector<std::uint8_t> palette(1024);
        for (int i = 1; i < 256; ++i)
            palette[i * 4] = static_cast<std::uint8_t>(i), palette[i * 4 + 1] = static_cast<std::uint8_t>(255 - i),
                        palette[i * 4 + 2] = static_cast<std::uint8_t>(i * 5);
        VrGfxSetPalette(palette.data());
        UiSetScreenSize(800, 600);
        GameSessionReset();
        GameSessionInit();
        LevelInstallRoomHooks();
        PresetInitLock();
        AutomapResetSettings();
        AutomapSetCenters(0); // the arrows' offsets stay
        AutomapFreeLayers();
        AutomapSetCharacter(nullptr, nullptr);
        ASSERT_TRUE(LoadAct(0, 12, 77, 1));
        std::int32_t tx = 0, ty = 0;
        DungeonFindLevelStartRoom(ClientGetAct(), 1, 0, &tx, &ty);
        DungeonAddRoomRefAt(ClientGetAct(), 1, tx, ty, nullptr);
        ASSERT_NE(DungeonGetRoomAtPos(ClientGetAct(), tx, ty), nullptr);
        DungeonTileToSubtile(&tx, &ty);
        player_ = CUnitCreateSimple(1, 0, tx + 2, ty + 2, "Surveyor");
        ASSERT_NE(player_, nullptr);
        SetPlayerUnit(player_);
        AutomapInitOverlapGroups();
        AutomapLoadArt();
        ASSERT_NE(AutomapGetArt(AUTOMAP_ART_STANDARD), nullptr);
        ASSERT_NE(AutomapGetArt(AUTOMAP_ART_ACT2_TOWN), nullptr);
        layer_ = AutomapSelectLayer(5);
        // Cels all over the screen and past it, as a well explored level fills it.
        std::mt19937 rng(74);
        const int px = (player_->x - player_->y) * 16 / 10, py = (player_->x + player_->y) * 8 / 10;
        for (int i = 0; i < 1500; ++i)
            AutomapAddCell(&layer_->trees[i % 3], static_cast<std::int16_t>(rng() % 60),
                           static_cast<std::int16_t>(px - 480 + static_cast<int>(rng() % 960)),
                           static_cast<std::int16_t>(py - 380 + static_cast<int>(rng() % 760)), 0);
    }
    void TearDown() override
    {
        AutomapSetPictureKept(true);
        AutomapFreeArt();
        AutomapFreeLayers();
        AutomapResetSettings();
        SetPlayerUnit(nullptr);
        GameSessionShutdown();
        DataTblsFreeAllTables();
        GlScreenTest::TearDown();
        VrWinArchiveCloseGameData();
    }
    // One frame over stripes of the world's colours, read back.
    std::vector<std::uint8_t> Frame(bool kept)
    {
        AutomapSetPictureKept(kept);
        VrGfxBeginScene(1);
        for (int i = 0; i < 20; ++i)
            VrGfxFillRect(i * 40, 0, i * 40 + 40, 600, 30 + i * 11, 5);
        AutomapDraw();
        std::vector<std::uint8_t> rgb = ReadScreen();
        VrGfxEndScene();
        return rgb;
    }
    // The largest channel difference in the map's view, rows 0 to 559. The control panel's
    // 40 rows below may show more of a cel the picture holds for its margin that a frame
    // drawn cel by cel leaves out by its range.
    static int MaxDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
    {
        int most = 0;
        for (std::size_t i = 0; i < std::size_t{800} * 560 * 3 && i < a.size() && i < b.size(); ++i)
            most = std::max(most, std::abs(int(a[i]) - int(b[i])));
        return most;
    }

  public:
    ProgramFolderScope folder_;
    CUnit* player_ = nullptr;
    AutomapLayer* layer_ = nullptr;
};

TEST_F(AutomapPicture, TheKeptPictureShowsWhatEveryCelDrawnGives)
{
    struct Case
    {
        const char* what;
        std::uint32_t fade;
        void (*change)(AutomapPicture*);
        int tolerance; // faded cels are blended once more, within rounding
    } cases[] =
        {
            {"opaque", 0, nullptr, 0},
            {"moved a little", 0, [](AutomapPicture* t) { t->player_->x += 3; }, 0},
            {"scrolled within the margin", 0, [](AutomapPicture*) { AutomapScroll(2); }, 0},
            {"scrolled past the margin", 0,
             [](AutomapPicture*)
             {
        for (int i = 0; i < 5; ++i)
            AutomapScroll(0);
             },
             0},
            {"a wall revealed", 0,
             [](AutomapPicture* t)
             {
        const int x = (t->player_->x - t->player_->y) * 16 / 10, y = (t->player_->x + t->player_->y) * 8 / 10;
        for (int i = 0; i < 12; ++i)
            AutomapAddCell(&t->layer_->trees[0], 7, static_cast<std::int16_t>(x - 100 + i * 16),
                           static_cast<std::int16_t>(y - 100 + i * 8), 0);
             },
             0},
      {"fade 1 by distance", 1, nullptr, 1}, {"fade 1 moved", 1, [](AutomapPicture* t) { t->player_->y += 2; }, 1},
      {"fade 2", 2, nullptr, 1}, {"fade 3 in act 1", 3, [](AutomapPicture* t) { t->player_->x -= 3; }, 1},
      {"a town's art", 0,
       [](AutomapPicture* t)
       {
        t->layer_->artKind = AUTOMAP_ART_ACT2_TOWN;
        const int x = (t->player_->x - t->player_->y) * 16 / 10, y = (t->player_->x + t->player_->y) * 8 / 10;
        for (int i = 0; i < 6; ++i)
            AutomapAddCell(&t->layer_->trees[AUTOMAP_TREE_TOWN], static_cast<std::int16_t>(i),
                           static_cast<std::int16_t>(x - 300 + i * 160), static_cast<std::int16_t>(y - 50), 0);
       },
       0},
        };
    for (const Case& c : cases)
    {
        // The picture of the last case's state, then this case's fade and change.
        Frame(true);
        AutomapSetFade(c.fade);
        if (c.change)
            c.change(this);
        const std::vector<std::uint8_t> kept = Frame(true), kept2 = Frame(true), each = Frame(false);
        EXPECT_GT(AutomapLastDrawCount(), 500) << c.what;
        EXPECT_LE(MaxDifference(kept, each), c.tolerance) << c.what;
        EXPECT_EQ(kept, kept2) << c.what;
    }
}
} // namespace
