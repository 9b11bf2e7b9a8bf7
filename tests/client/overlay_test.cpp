// Unit overlays over the sample overlay table, with every cel file taken as 64 frames: each
// kind's pre and end rules step by step, the ids that stack, the state overlays' rotation and
// the free-standing height.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "client/looks/unit_gfx_info.h"
#include "client/looks/unit_overlay.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "gfx/sprites/sprite_cache.h"
#include "gfx/unit_gfx.h"
#include "platform/clock.h"
#include "platform/path.h"
#include "support/program_folder.h"
#include "support/sample_tables.h"
#include "tables/master_load.h"
#include "tables/overlay.h"
#include "tables/table_folder.h"
#include "util/folders.h"

namespace
{
constexpr std::int32_t kFrames = 64;

class Overlays : public TableFolder
{
  protected:
    void SetUp() override
    {
        TableFolder::SetUp();
        ASSERT_TRUE(stageSampleSet());
        DataTblsSetTextMode(0);
        ASSERT_EQ(DataTblsLoadAll(nullptr, 0, 0), 1) << DataTblsGetLastError();
        ClockSetManual(5000);
        CUnitClearTables();
        GfxSetOverlayFrameSource([](const OverlayRecord*, const CUnit*) { return kFrames; });
        unit_ = CUnitCreateMonsterUnit(7, 5, 100, 100, 1, false);
        // Plain rows: they animate, cast no light and need no expansion.
        for (std::int32_t i = 1; i < DataTblsGetOverlayCount() && rows_.size() < 4; ++i)
        {
            const OverlayRecord* r = DataTblsGetOverlayRow(i);
            if (r && r->nAnimRate > 0 && r->nAnimRate <= 256 && r->nRadius == 0 && r->wVersion <= 99 && i != 140 &&
                i != 141 && i != 142 && i != 158)
                rows_.push_back(i);
        }
        ASSERT_EQ(rows_.size(), 4u);
        ASSERT_GT(DataTblsGetOverlayCount(), 158);
    }
    void TearDown() override
    {
        CUnitFreeAllUnits();
        GfxRemoveAllUnitOverlays(nullptr);
        GfxSetOverlayFrameSource(nullptr);
        DataTblsFreeAllTables();
        ClockSetReal();
        TableFolder::TearDown();
    }
    // One update a new tick.
    void Step(int n = 1)
    {
        for (int i = 0; i < n; ++i)
        {
            ClockAdvance(1);
            GfxUpdateUnitOverlays(unit_);
        }
    }
    // Steps until the row's frames have played once.
    int StepsToEnd(std::int32_t id)
    {
        const std::int32_t rate = DataTblsGetOverlayRow(id)->nAnimRate * 16;
        return (kFrames * 256 + rate - 1) / rate;
    }
    std::vector<std::int32_t> Ids()
    {
        std::vector<std::int32_t> ids;
        for (const UnitOverlayInfo& o : GfxGetUnitOverlays(unit_))
            ids.push_back(o.id);
        return ids;
    }
    const UnitOverlayInfo* Find(std::int32_t id)
    {
        static std::vector<UnitOverlayInfo> last;
        last = GfxGetUnitOverlays(unit_);
        for (const UnitOverlayInfo& o : last)
            if (o.id == id)
                return &o;
        return nullptr;
    }
    CUnit* unit_ = nullptr;
    std::vector<std::int32_t> rows_;
};
} // namespace

TEST_F(Overlays, EachKindEndsByItsRules)
{
    const std::int32_t id = rows_[0];
    const int n = StepsToEnd(id);
    ASSERT_GT(n, 1) << "the row must take more than one step to play";

    // 0: plays once, then stays hidden until the mode changes.
    GfxAddUnitOverlay(unit_, id, 0, 0, unit_->mode, 0, 0, 0);
    Step(n);
    ASSERT_TRUE(Find(id));
    EXPECT_FALSE(Find(id)->shown);
    Step(3);
    EXPECT_TRUE(Find(id)) << "kept while the mode holds";
    CUnitSetMode(unit_, 2);
    Step();
    EXPECT_FALSE(Find(id));

    // 1 with A = 3: four steps, removed at the fourth.
    GfxAddUnitOverlay(unit_, id, 1, 0, 3, 0, 0, 0);
    Step(3);
    EXPECT_TRUE(Find(id));
    Step();
    EXPECT_FALSE(Find(id));

    // 2: once, removed at the step after its end.
    GfxAddUnitOverlay(unit_, id, 2, 0, 0, 0, 0, 0);
    Step(n);
    EXPECT_TRUE(Find(id));
    Step();
    EXPECT_FALSE(Find(id));

    // 5: once, then its last frame until removed.
    GfxAddUnitOverlay(unit_, id, 5, 0, 0, 0, 0, 0);
    Step(n + 5);
    ASSERT_TRUE(Find(id));
    EXPECT_EQ(Find(id)->position, kFrames * 256 - 1);
    EXPECT_EQ(Find(id)->rate, 0);
    EXPECT_TRUE(Find(id)->shown);
    GfxRemoveUnitOverlay(unit_, id);
    EXPECT_FALSE(Find(id));

    // 3: loops for ever.
    GfxAddUnitOverlay(unit_, id, 3, 0, 0, 0, 0, 0);
    Step(3 * n);
    ASSERT_TRUE(Find(id));
    EXPECT_LT(Find(id)->position, kFrames * 256);
    GfxRemoveAllUnitOverlays(unit_);

    // 4: replaced by its two follow-ups, looping; 7: by 140 and then 141 and 142.
    GfxAddUnitOverlay(unit_, id, 4, 0, rows_[1], rows_[2], 0, 0);
    Step(n);
    EXPECT_EQ(Ids(), (std::vector<std::int32_t>{rows_[2], rows_[1]}));
    EXPECT_EQ(Find(rows_[1])->kind, 3);
    GfxRemoveAllUnitOverlays(unit_);
    GfxAddUnitOverlay(unit_, id, 7, 0, 0, 0, 0, 0);
    Step(n);
    ASSERT_TRUE(Find(140));
    EXPECT_EQ(Find(140)->kind, 4);
    GfxRemoveAllUnitOverlays(unit_);

    // 9: replaced by a state's pair only while the unit has the state.
    CUnitSetStateBit(unit_, 30, true);
    GfxAddUnitOverlay(unit_, id, 9, 0, rows_[1], rows_[2], 30, 0);
    Step(n);
    EXPECT_EQ(Ids(), (std::vector<std::int32_t>{rows_[2], rows_[1]}));
    EXPECT_EQ(Find(rows_[1])->kind, 8);
    GfxRemoveAllUnitOverlays(unit_);
    CUnitSetStateBit(unit_, 30, false);
    GfxAddUnitOverlay(unit_, id, 9, 0, rows_[1], rows_[2], 30, 0);
    Step(n);
    EXPECT_TRUE(Ids().empty());

    // Two updates in one tick step once.
    GfxAddUnitOverlay(unit_, id, 3, 0, 0, 0, 0, 0);
    Step();
    const std::int32_t at = Find(id)->position;
    GfxUpdateUnitOverlays(unit_);
    EXPECT_EQ(Find(id)->position, at);
}

TEST_F(Overlays, AWaitingLoopIsHiddenUntilItsWaitIsOver)
{
    const std::int32_t id = rows_[0];
    const OverlayRecord* row = DataTblsGetOverlayRow(id);
    GfxAddUnitOverlay(unit_, id, 6, 0, 0, 0, 0, 0);
    // Its first play starts at a random frame; run it out.
    for (int i = 0; i < 2 * StepsToEnd(id) && Find(id)->a != 0; ++i)
        Step();
    ASSERT_EQ(Find(id)->a, 0);
    EXPECT_FALSE(Find(id)->shown);
    const std::int32_t at = Find(id)->position;
    if (row->nLoopWaitTime > 1)
    {
        ClockAdvance(static_cast<std::uint32_t>(row->nLoopWaitTime) - 2);
        Step();
        EXPECT_EQ(Find(id)->position, at) << "still waiting";
    }
    ClockAdvance(static_cast<std::uint32_t>(row->nLoopWaitTime));
    Step();
    EXPECT_EQ(Find(id)->a, 1);
    EXPECT_TRUE(Find(id)->shown);
}

TEST_F(Overlays, StackingIdsStateRotationAndTheFreeStandingHeight)
{
    // A repeated id replaces the old one, but for 140-142 and 158; a state overlay is not
    // added twice.
    GfxAddUnitOverlay(unit_, rows_[0], 3, 0, 0, 0, 0, 0);
    GfxAddUnitOverlay(unit_, rows_[0], 3, 0, 0, 0, 0, 0);
    for (std::int32_t stacking : {140, 141, 142, 158})
    {
        GfxAddUnitOverlay(unit_, stacking, 3, 0, 0, 0, 0, 0);
        GfxAddUnitOverlay(unit_, stacking, 3, 0, 0, 0, 0, 0);
    }
    EXPECT_EQ(Ids().size(), 9u);
    GfxRemoveAllUnitOverlays(unit_);

    // Three states with overlays: one state shows at a time, 50 steps each, in ascending order.
    CUnitSetStateBit(unit_, 40, true);
    CUnitSetStateBit(unit_, 20, true);
    CUnitSetStateBit(unit_, 60, true);
    GfxAddUnitOverlay(unit_, rows_[0], 8, 0, 40, 0, 0, 0);
    GfxAddUnitOverlay(unit_, rows_[1], 8, 0, 20, 0, 0, 0);
    GfxAddUnitOverlay(unit_, rows_[2], 8, 0, 60, 0, 0, 0);
    GfxAddUnitOverlay(unit_, rows_[3], 8, 0, 40, 0, 0, 0); // joins state 40's display
    GfxAddUnitOverlay(unit_, rows_[0], 8, 0, 40, 0, 0, 0); // already there: nothing
    EXPECT_EQ(Ids().size(), 4u);
    auto active = [&]
    {
        std::vector<std::int32_t> ids;
        for (const UnitOverlayInfo& o : GfxGetUnitOverlays(unit_))
            if (o.active)
                ids.push_back(o.id);
        return ids;
    };
    EXPECT_EQ(active(), (std::vector<std::int32_t>{rows_[3], rows_[0]})) << "the first state shown";
    // The first state counts 50 steps; a state shown during a walk counts that step too, so
    // later ones may take 49.
    const std::vector<std::vector<std::int32_t>> order = {{rows_[2]}, {rows_[1]}, {rows_[3], rows_[0]}};
    bool first = true;
    for (const auto& want : order)
    {
        int steps = 0;
        while (active() != want && steps < 60)
            Step(), ++steps;
        EXPECT_EQ(active(), want);
        if (first)
            EXPECT_EQ(steps, 50);
        else
            EXPECT_TRUE(steps == 49 || steps == 50) << steps;
        first = false;
    }
    // A state that ends takes its overlays with it.
    CUnitSetStateBit(unit_, 40, false);
    Step();
    EXPECT_EQ(Ids(), (std::vector<std::int32_t>{rows_[2], rows_[1]}));
    EXPECT_EQ(active().size(), 1u);

    // Free-standing: 75 pixels above the row's own offset.
    GfxAddUnitOverlay(nullptr, rows_[0], 3, 0, 0, 0, 0, 0);
    const std::vector<UnitOverlayInfo> free = GfxGetUnitOverlays(nullptr);
    ASSERT_EQ(free.size(), 1u);
    EXPECT_EQ(free[0].yOffset, DataTblsGetOverlayRow(rows_[0])->nYOffset + 75);
    // Ids outside the table are never added.
    GfxAddUnitOverlay(unit_, DataTblsGetOverlayCount(), 3, 0, 0, 0, 0, 0);
    GfxAddUnitOverlay(unit_, -1, 3, 0, 0, 0, 0, 0);
    EXPECT_EQ(Ids().size(), 2u);
}

// Rows of the expansion (version 100 and above) are added only where the expansion's data
// lies beside the program; the others always.
TEST_F(Overlays, ExpansionRowsNeedTheExpansionInstalled)
{
    auto* row = const_cast<OverlayRecord*>(DataTblsGetOverlayRow(rows_[1]));
    row->wVersion = 100;
    // The program folder: the stage above DATA\GLOBAL\EXCEL.
    const std::filesystem::path marker = excel().parent_path().parent_path().parent_path() / EXPANSION_DATA_NAME;
    std::filesystem::remove(marker);
    PathCacheFlush();
    ForgetExpansionLookup();
    ASSERT_FALSE(IsExpansionInstalled());
    GfxAddUnitOverlay(unit_, rows_[1], 3, 0, 0, 0, 0, 0);
    GfxAddUnitOverlay(unit_, rows_[0], 3, 0, 0, 0, 0, 0);
    EXPECT_EQ(Ids(), (std::vector<std::int32_t>{rows_[0]}));

    std::ofstream(marker.string()) << "x";
    PathCacheFlush();
    ForgetExpansionLookup();
    ASSERT_TRUE(IsExpansionInstalled());
    GfxAddUnitOverlay(unit_, rows_[1], 3, 0, 0, 0, 0, 0);
    EXPECT_EQ(Ids(), (std::vector<std::int32_t>{rows_[1], rows_[0]}));
    std::filesystem::remove(marker);
    PathCacheFlush();
    ForgetExpansionLookup();
}

// The frame count comes from the row's own file of the sample's art, in both of its forms; a
// row whose file is missing plays one frame.
TEST(OverlayArt, AnOverlayPlaysTheFramesOfItsOwnFile)
{
    ProgramFolderScope folder;
    ASSERT_TRUE(folder.moveTo(SampleDataFolderOfTests()));
    ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
    PathCacheFlush();
    SpriteCacheInit(0, 8 << 20, 512000, 128 << 20);
    ClockSetManual(5000);
    CUnitClearTables();
    GfxSetOverlayFrameSource(nullptr);
    CUnit* unit = CUnitCreateMonsterUnit(7, 5, 100, 100, 1, false);
    std::int32_t ember = -1, none = -1;
    for (std::int32_t i = 1; i < DataTblsGetOverlayCount(); ++i)
    {
        const OverlayRecord* r = DataTblsGetOverlayRow(i);
        if (ember < 0 && std::strcmp(r->szFilename, "EmberGlow") == 0)
            ember = i;
        if (none < 0 && r->wVersion <= 99 && std::strcmp(r->szFilename, "none") == 0)
            none = i;
    }
    ASSERT_GT(ember, 0);
    for (const BOOL compressed : {TRUE, FALSE})
    {
        SpriteCacheSetCompressedSetting(compressed);
        GfxAddUnitOverlay(unit, ember, 3, 0, 0, 0, 0, 0);
        const std::vector<UnitOverlayInfo> shown = GfxGetUnitOverlays(unit);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].frames, 8 * 256) << "compressed " << compressed;
        GfxRemoveAllUnitOverlays(unit);
    }
    // Drawn in its own pass at the point plus its offsets, at the frame it has reached; a
    // kind-0 overlay past its end and a kind-6 one between plays are not drawn.
    static std::vector<OverlayDraw> draws;
    draws.clear();
    GfxSetOverlayDrawSink([](const OverlayDraw& d) { draws.push_back(d); });
    const OverlayRecord* row = DataTblsGetOverlayRow(ember);
    GfxAddUnitOverlay(unit, ember, 0, 0, GfxShownMode(unit), 0, 0, 0); // until the mode changes
    ASSERT_EQ(GfxGetUnitOverlays(unit).size(), 1u);
    const bool pre = row->nPreDraw != 0;
    EXPECT_EQ(GfxDrawUnitOverlays(unit, 0xFFFFFFFFu, !pre, 300, 200), 0);
    ASSERT_EQ(GfxDrawUnitOverlays(unit, 0xFFFFFFFFu, pre, 300, 200), 1);
    EXPECT_EQ(draws[0].id, ember);
    EXPECT_EQ(draws[0].frame, 0);
    EXPECT_EQ(draws[0].x, 300 + GfxGetUnitOverlays(unit)[0].xOffset);
    EXPECT_EQ(draws[0].y, 200 + GfxGetUnitOverlays(unit)[0].yOffset);
    EXPECT_EQ(draws[0].drawMode, row->nTrans);
    ASSERT_GT(GfxGetUnitOverlays(unit)[0].rate, 0);
    int steps = 0;
    while (GfxGetUnitOverlays(unit)[0].position < 8 * 256 && steps < 10000)
        ClockAdvance(1), GfxUpdateUnitOverlays(unit), ++steps;
    EXPECT_EQ(GfxDrawUnitOverlays(unit, 0xFFFFFFFFu, pre, 300, 200), 0) << "past its frames";
    GfxRemoveAllUnitOverlays(unit);
    // A waiting loop draws only while it plays (slowed to a quarter frame a step here).
    const_cast<OverlayRecord*>(row)->nLoopWaitTime = 40;
    const_cast<OverlayRecord*>(row)->nAnimRate = 4;
    GfxAddUnitOverlay(unit, ember, 6, 0, 0, 0, 0, 0);
    int playing = 0, waiting = 0;
    for (steps = 0; steps < 200; ++steps)
    {
        ClockAdvance(1);
        GfxUpdateUnitOverlays(unit);
        const bool plays = GfxGetUnitOverlays(unit)[0].a != 0;
        (plays ? playing : waiting) += 1;
        EXPECT_EQ(GfxDrawUnitOverlays(unit, 0xFFFFFFFFu, pre, 300, 200), plays ? 1 : 0) << steps;
    }
    EXPECT_GT(playing, 0);
    EXPECT_GT(waiting, 0);
    GfxRemoveAllUnitOverlays(unit);
    GfxSetOverlayDrawSink(nullptr);
    if (none > 0)
    {
        GfxAddUnitOverlay(unit, none, 3, 0, 0, 0, 0, 0);
        ASSERT_EQ(GfxGetUnitOverlays(unit).size(), 1u);
        EXPECT_EQ(GfxGetUnitOverlays(unit)[0].frames, 256);
    }
    GfxRemoveAllUnitOverlays(unit);
    CUnitFreeAllUnits();
    SpriteCacheSetCompressedSetting(TRUE);
    SpriteCacheFlush(TRUE);
    DataTblsFreeAllTables();
    ClockSetReal();
}
