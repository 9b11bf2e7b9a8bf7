// The monster messages against the sample tables: the server's own 0xAC builder writes the
// stream, the client's decoder must give back every field, and streams the host cuts or
// fills with what the tables lack create nothing.
#include <gtest/gtest.h>

#include <vector>

#include "client/core/dispatch.h"
#include "client/game/game_session.h"
#include "client/handlers/monster_handlers.h"
#include "client/units/client_effects.h"
#include "client/units/monster.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "platform/byte_order.h"
#include "server/clients.h"
#include "server/game_flow_messages.h"
#include "server/message_blocks.h"
#include "server/stat_messages.h"
#include "tables/items/item_stats.h"
#include "tables/master_load.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/overlay.h"
#include "tables/table_folder.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Takes monster messages through both ends in one process. A test fills a MonsterAppearance, the
// server's send functions queue it in client_, Built drains that queue into one byte vector, and
// Deliver hands the bytes to the client's dispatcher; some tests call DecodeAddMonster directly to
// see its result code. The checks then read the unit found by id 0x51 and its CMonsterData, or the
// request counters. The tables must be loaded before Sample is called, because it reads the
// class's looks from them.
class MonsterStream : public TableFolder
{
  protected:
    void SetUp() override
    {
        TableFolder::SetUp();
        ASSERT_TRUE(stageSampleSet()) << "the sample tables are built with the project";
        DataTblsSetTextMode(0);
        ASSERT_EQ(DataTblsLoadAll(nullptr, 0, 0), 1) << DataTblsGetLastError();
        GameSessionReset();
        GameSessionInit();
        DispatchResetForGame();
        // The tests compare these counters with exact numbers, so they have to start from zero.
        CMonsterResetGfxRequests();
        ClientResetEffectCounts();
    }
    void TearDown() override
    {
        // This matters for a test that stops between sending and Built; after Built the client is
        // already a fresh value.
        SCmdFreeBlocks(&client_);
        GameSessionShutdown();
        DataTblsFreeAllTables();
        TableFolder::TearDown();
    }
    // Joins the blocks in list order, taking only the used bytes of each, and empties the queue.
    // Several sends before one call come back as one stream, and a later call returns only what
    // was sent since.
    Bytes Built()
    {
        Bytes all;
        for (SCmdOutputBlock* b = client_.firstBlock; b; b = b->next)
            all.insert(all.end(), b->data, b->data + b->used);
        SCmdFreeBlocks(&client_);
        client_ = GameClient{};
        return all;
    }
    void Deliver(const Bytes& bytes)
    {
        DispatchServerMessages(bytes.data(), static_cast<int>(bytes.size()));
        // Holds for refused monsters too: a cut message or an unknown class must be consumed
        // without counting as dropped.
        EXPECT_EQ(ClientGetReceiveStats().dropped, 0u);
    }
    // A special monster of class 0 with tokens, modifiers, an owner and two stats.
    MonsterAppearance Sample()
    {
        MonsterAppearance a{};
        a.unitType = 1;
        a.monsterId = 0x51;
        a.monsterClass = 0;
        a.x = 300, a.y = 400;
        a.life = 50 << 8, a.maxLife = 100 << 8;
        a.mode = 1;
        const MonStats2Record* looks = DataTblsGetMonStats2Record(DataTblsGetMonStatsRecord(0)->wMonStatsEx);
        for (int i = 0; i < 16; ++i)
        {
            a.variantCounts[i] = looks->nVariants[i];
            // A component is an index below its variant count, so 1 is chosen only where the row
            // has at least two variants.
            a.components[i] = looks->nVariants[i] > 1 ? 1 : 0;
        }
        // Keeps at least one component nonzero whatever the row holds; with all sixteen at zero
        // the client reports no components.
        a.components[0] = 1;
        a.special = true;
        a.typeFlags = 2 | 8;
        a.namedIndex = 1234;
        a.modifiers[0] = 5, a.modifiers[1] = 9;
        a.nameStringId = 77;
        a.playerOwned = true;
        a.ownerId = 0x4444;
        a.hasStateList = true;
        stats_[0] = {0, 0, 77, true, 11, 0};
        stats_[1] = {2, 0, 33, true, 11, 0};
        // Points into the fixture, so the array outlives the returned copy. A test may change
        // stats_ between this call and the send, but another call to Sample writes both entries
        // again.
        a.stats = stats_;
        a.statCount = 2;
        return a;
    }
    GameClient client_{};
    MonsterStatSent stats_[2]{};
};
} // namespace

TEST_F(MonsterStream, TheBuildersStreamDecodesToItsFields)
{
    const MonsterAppearance a = Sample();
    SCmdSendAddMonster(&client_, a);
    Deliver(Built());
    CUnit* m = FindUnit(0x51, CUNIT_MONSTER);
    ASSERT_NE(m, nullptr);
    const CMonsterData* d = CMonsterGetData(m);
    EXPECT_EQ(m->classId, 0u);
    EXPECT_EQ(m->x, 300);
    EXPECT_EQ(m->y, 400);
    EXPECT_EQ(m->mode, 1);
    ASSERT_TRUE(d->hasComponents);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(d->components[i], a.components[i]) << "component " << i;
    // The two sides use different names: namedIndex arrives as nameSeed, typeFlags as specialFlags
    // and nameStringId as specialNumber.
    EXPECT_EQ(d->nameSeed, 1234);
    EXPECT_EQ(d->specialFlags, 2u | 8u);
    EXPECT_EQ(d->modifiers[0], 5);
    EXPECT_EQ(d->modifiers[1], 9);
    EXPECT_EQ(d->modifiers[2], 0);
    EXPECT_EQ(d->specialNumber, 77);
    EXPECT_EQ(d->linkValue, -1);
    EXPECT_EQ(d->ownerId, 0x4444u);
    EXPECT_EQ(CStatsGetUnitStat(m, 0), 77);
    EXPECT_EQ(CStatsGetUnitStat(m, 2), 33);
    // The client ends with the proportion, not the numbers put in: 50 of 100 becomes 64 of 128,
    // which with eight fraction bits is 16384 against the 32768 in stat 7.
    EXPECT_EQ(CStatsGetUnitStat(m, 6), 64 * 256) << "half its life in 128ths";
    EXPECT_EQ(CStatsGetUnitStat(m, 7), 32768);
    EXPECT_EQ(CStatsGetUnitStat(m, 328), 700);
    EXPECT_EQ(CMonsterGetGfxRequests().paletteLoads, 1u);
}

TEST_F(MonsterStream, APlainMonsterHasNoTokensOrModifiers)
{
    MonsterAppearance a = Sample();
    for (auto& c : a.components)
        c = 0;
    a.special = false;
    a.playerOwned = false;
    a.hasStateList = false;
    SCmdSendAddMonster(&client_, a);
    Deliver(Built());
    CUnit* m = FindUnit(0x51, CUNIT_MONSTER);
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(CMonsterGetData(m)->hasComponents);
    EXPECT_EQ(CMonsterGetData(m)->specialFlags, 0u);
    // The value -1 means no owner, as playerOwned was cleared above.
    EXPECT_EQ(CMonsterGetData(m)->ownerType, -1);
}

// Every cut of the stream before its owner bit creates nothing; the header byte at 12 and the
// measured length both bound it.
TEST_F(MonsterStream, ACutStreamCreatesNothing)
{
    SCmdSendAddMonster(&client_, Sample());
    const Bytes whole = Built();
    AddMonsterRecord r;
    ASSERT_EQ(DecodeAddMonster(whole.data(), static_cast<int>(whole.size()), &r), AddMonsterResult::Ok);
    int cutsRefused = 0;
    // Starts at 13 because the length sits in byte 12, so this is the shortest cut that still
    // contains it.
    for (std::size_t n = 13; n < whole.size(); ++n)
    {
        Bytes cut(whole.begin(), whole.begin() + static_cast<long>(n));
        // The length byte agrees with the cut, so nothing in the header gives away the lost
        // fields.
        cut[12] = static_cast<std::uint8_t>(n);
        if (DecodeAddMonster(cut.data(), static_cast<int>(cut.size()), &r) == AddMonsterResult::Short)
            ++cutsRefused;
        // The length byte alone may lie: the measured length still bounds the reads.
        Bytes lying = cut;
        lying[12] = 0xFF;
        // The result is left unchecked: the length claims 255 bytes, and the call only has to stay
        // within the vector.
        DecodeAddMonster(lying.data(), static_cast<int>(lying.size()), &r);
        Deliver(cut);
    }
    EXPECT_GT(cutsRefused, 0);
    EXPECT_EQ(CUnitCount(false, CUNIT_MONSTER), 0u)
        << "only the whole stream makes the monster, and it was never sent";
    // Twelve bytes end just before the length byte, so the decoder must refuse without reading it.
    Bytes tooShort(whole.begin(), whole.begin() + 12);
    EXPECT_EQ(DecodeAddMonster(tooShort.data(), 12, &r), AddMonsterResult::Short);
}

TEST_F(MonsterStream, AClassTheTablesLackIsRefusedBeforeItsTokens)
{
    MonsterAppearance a = Sample();
    // Classes count from 0, so the count itself is the first number without a row.
    a.monsterClass = static_cast<std::uint16_t>(DataTblsGetMonStatsCount());
    SCmdSendAddMonster(&client_, a);
    const Bytes bytes = Built();
    AddMonsterRecord r;
    EXPECT_EQ(DecodeAddMonster(bytes.data(), static_cast<int>(bytes.size()), &r), AddMonsterResult::NoClass);
    Deliver(bytes);
    // Without tokens the class is still checked at creation.
    for (auto& c : a.components)
        c = 0;
    SCmdSendAddMonster(&client_, a);
    Deliver(Built());
    EXPECT_EQ(CUnitCount(false, CUNIT_MONSTER), 0u);
}

TEST_F(MonsterStream, ModifiersPastEightAreNotKept)
{
    MonsterAppearance a = Sample();
    // Fills nine entries with 10 to 18: index 7 carries 17 and is kept, while the 18 at index 8
    // must be read past and leave 0.
    for (int i = 0; i < 9; ++i)
        a.modifiers[i] = static_cast<std::uint8_t>(10 + i);
    SCmdSendAddMonster(&client_, a);
    Deliver(Built());
    const CMonsterData* d = CMonsterGetData(FindUnit(0x51, CUNIT_MONSTER));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->modifiers[7], 17);
    EXPECT_EQ(d->modifiers[8], 0);
    EXPECT_EQ(d->specialNumber, 77) << "the stream stays in step past the ninth";
}

TEST_F(MonsterStream, AStatTheTableLacksEndsTheList)
{
    MonsterAppearance a = Sample();
    // Must follow Sample, which writes stats_. The valid stat 2 stays behind the unknown one and
    // is never reached, hence the 0 expected below.
    stats_[0] = {static_cast<std::uint16_t>(DataTblsGetItemStatCostCount()), 0, 5, true, 11, 0};
    SCmdSendAddMonster(&client_, a);
    Deliver(Built());
    CUnit* m = FindUnit(0x51, CUNIT_MONSTER);
    ASSERT_NE(m, nullptr) << "the stats come after everything the monster needs";
    EXPECT_EQ(CStatsGetUnitStat(m, 2), 0);
}

TEST_F(MonsterStream, AttributesPreloadsAndOverlays)
{
    // The 0x57 message changes a unit that already exists, so the monster is made first.
    CUnit* m = CUnitCreateMonsterUnit(0x51, 0, 10, 10, 1, false);
    // Bytes 1 to 4 hold the unit id, low byte first, and byte 5 the kind; the seed follows at 6
    // and the modifiers from 8.
    std::uint8_t attributes[14] = {0x57, 0x51, 0, 0, 0, 1};
    WriteLe16(attributes + 6, 999);
    attributes[8] = 3, attributes[9] = 4, attributes[10] = 5;
    WriteLe16(attributes + 12, 1);
    // Sent second on purpose: if kind 2 were applied, its bytes 6 and 7 would replace the seed 999
    // with 257.
    std::uint8_t otherKind[14] = {0x57, 0x51, 0, 0, 0, 2, 1, 1};
    Bytes all(attributes, attributes + 14);
    all.insert(all.end(), otherKind, otherKind + 14);
    Deliver(all);
    const CMonsterData* d = CMonsterGetData(m);
    EXPECT_EQ(d->nameSeed, 999);
    EXPECT_EQ(d->modifiers[0], 3);
    EXPECT_EQ(d->modifiers[2], 5);
    EXPECT_TRUE(CMonsterTestFlag(m, CMONSTER_F_CHAMPION_NAMED | CMONSTER_F_MODIFIERS));
    EXPECT_EQ(d->modifierSetups, 1u) << "kind 2 is not for the client";

    SCmdSendPreloadMonster(&client_, 0);
    // One past the last class: the counters below must still show one preload, of class 0.
    SCmdSendPreloadMonster(&client_, static_cast<std::uint16_t>(DataTblsGetMonStatsCount()));
    ASSERT_GT(DataTblsGetOverlayCount(), 1);
    SCmdSendUnitOverlay(&client_, CUNIT_MONSTER, 0x51, 1);
    // The same limit for overlays: row 1 counts, the number equal to the row count does not.
    SCmdSendUnitOverlay(&client_, CUNIT_MONSTER, 0x51, static_cast<std::uint16_t>(DataTblsGetOverlayCount()));
    Deliver(Built());
    EXPECT_EQ(CMonsterGetGfxRequests().preloads, 1u);
    EXPECT_EQ(CMonsterGetGfxRequests().lastPreloadClass, 0);
    EXPECT_EQ(ClientGetEffectCounts().overlays, 1u);
    EXPECT_EQ(ClientGetEffectCounts().lastOverlay, 1);
}
