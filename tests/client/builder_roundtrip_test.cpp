// The server's own message builders as the oracle of the handlers: each message is built by the
// project's server into a client's output blocks, handed to the client's dispatch as the
// transport would, and the store must hold what the builder wrote.
#include <gtest/gtest.h>

#include <vector>

// The server's client record has a ClientState of its own: this file sees only the client's
// world, not its module.
#include "client/core/dispatch.h"
#include "client/game/game_session.h"
#include "client/units/unit_modes.h"
#include "client/act/roster.h"
#include "client/units/client_effects.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "client/missiles/client_missile.h"
#include "client/units/missile.h"
#include "client/units/monster.h"
#include "platform/byte_order.h"
#include "server/clients.h"
#include "server/game_flow_messages.h"
#include "server/message_blocks.h"
#include "server/move_messages.h"
#include "server/stat_messages.h"
#include "server/unit_state_messages.h"
#include "server/unit_messages.h"
#include "support/program_folder.h"
#include "support/sample_tables.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

// A test queues messages with the SCmdSend builders into client_, Deliver() runs them through the
// dispatch, and the unit store or roster is read back. Mode messages and casts show their effect
// only after a GameUpdate() as well.
class RoundTrip : public ::testing::Test
{
  protected:
    // Tests reuse ids such as 9, 31 and 0x1234, so the session and the dispatch are started over
    // before each one.
    void SetUp() override
    {
        GameSessionReset();
        GameSessionInit();
        DispatchResetForGame();
    }
    void TearDown() override
    {
        // Releases what a test queued but did not deliver, for example when an ASSERT ended it
        // early.
        SCmdFreeBlocks(&client_);
        GameSessionShutdown();
    }
    // What the builders queued since the last call, through the client's dispatch.
    void Deliver()
    {
        // The blocks are joined into one run of bytes, as the dispatch takes a pointer and a
        // length. The copy also lets the blocks be freed before the dispatch runs.
        Bytes all;
        for (SCmdOutputBlock* b = client_.firstBlock; b; b = b->next)
            all.insert(all.end(), b->data, b->data + b->used);
        SCmdFreeBlocks(&client_);
        // The next batch starts from an empty record, with no pointer left to the blocks just
        // freed.
        client_ = GameClient{};
        // A fatal failure returns from Deliver() only: the calling test goes on with its own
        // checks after it.
        ASSERT_FALSE(all.empty());
        DispatchServerMessages(all.data(), static_cast<int>(all.size()));
        EXPECT_EQ(ClientGetReceiveStats().dropped, 0u) << "the table agrees with every builder";
    }
    GameClient client_{};
};
} // namespace

// All four messages go in one batch, and their order matters: the position message names player
// 0x1234, which the first message creates.
TEST_F(RoundTrip, CreationRemovalAndPlacement)
{
    // The fields start with id, class, name, level and party id; the roster test reads the same
    // ones back by name.
    const RosterPlayer player{0x1234, 3, "Tester", 9, 65535, 0, 0};
    SCmdSendAddPlayer(&client_, player, 0, 0);
    SCmdSendAddObject(&client_, 77, 119, 2955, 3900, 2, 0x81);
    SCmdSendAddTileUnit(&client_, CUNIT_WARP, 5, 12, 3000, 3100);
    // The player was added at 0,0, so 2928,3903 can come only from this message.
    SCmdSendUnitSetPosition(&client_, CUNIT_PLAYER, 0x1234, 2928, 3903, 0);
    Deliver();
    const CUnit* p = FindUnit(0x1234, CUNIT_PLAYER);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->classId, 3u);
    EXPECT_STREQ(p->name, "Tester");
    EXPECT_EQ(p->x, 2928);
    EXPECT_EQ(p->y, 3903);
    const CUnit* o = FindUnit(77, CUNIT_OBJECT);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->classId, 119u);
    EXPECT_EQ(o->x, 2955);
    EXPECT_EQ(o->y, 3900);
    EXPECT_EQ(o->objectMode, 2);
    // 0x81 has its high bit set: a sign-extending read into a wider field would give -127 instead
    // of 129.
    EXPECT_EQ(o->interact, 0x81);
    const CUnit* w = FindUnit(5, CUNIT_WARP);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->classId, 12u);
    EXPECT_EQ(w->x, 3000);
    // Passes when at least one bit of the mask is set; it does not ask for all of them.
    EXPECT_TRUE(w->flags1 & CUNIT_F1_WARP_BITS);

    // Removal goes by type and id together. The warp in the same store has to survive it.
    SCmdSendRemoveUnit(&client_, CUNIT_OBJECT, 77);
    Deliver();
    EXPECT_EQ(FindUnit(77, CUNIT_OBJECT), nullptr);
    EXPECT_NE(FindUnit(5, CUNIT_WARP), nullptr);
}

TEST_F(RoundTrip, ModeMessagesWaitAndCarryTheirFields)
{
    // Both units are made directly in the store, so the batches below hold mode messages alone.
    CUnit* other = CUnitCreateSimple(9, 1, 40, 40, "Other");
    CUnit* monster = CUnitCreateMonsterUnit(31, 5, 60, 60, 1, false);
    SCmdSendUnitModeToXY(&client_, 0x0D, CUNIT_PLAYER, 9, 23, 44, 45, 0, 100);
    SCmdSendMonsterModeToXY(&client_, 31, 2, 66, 67, 0, 0);
    Deliver();
    // The message with 44,45 has been dispatched by now, yet the point is still 0: the dispatch
    // only queues a mode, and GameUpdate() applies it.
    EXPECT_EQ(other->pointX, 0) << "held until the update";
    GameUpdate();
    EXPECT_EQ(CUnitLastModeEvent(CUNIT_PLAYER), 23);
    EXPECT_EQ(other->pointX, 44);
    EXPECT_EQ(other->pointY, 45);
    EXPECT_EQ(CUnitLastModeEvent(CUNIT_MONSTER), 2);
    EXPECT_EQ(monster->pointX, 66);
    EXPECT_EQ(monster->pointY, 67);

    // The resync form corrects the position the builder wrote (far off: out of tolerance).
    SCmdSendUnitModeToUnitResync(&client_, CUNIT_PLAYER, 9, 0, CUNIT_MONSTER, 31, 90, 91);
    Deliver();
    GameUpdate();
    EXPECT_EQ(other->targetType, CUNIT_MONSTER);
    EXPECT_EQ(other->targetId, 31u);
    // The unit was made at 40,40, some 50 subtiles away on each axis, so these values must come
    // from the message.
    EXPECT_EQ(other->x, 90);
    EXPECT_EQ(other->y, 91);
    EXPECT_EQ(other->lastServerX, 90);
    // The argument order differs from the player form above: the mode follows the id directly, and
    // the position 20,21 comes last.
    SCmdSendMonsterModeToUnitResync(&client_, 31, 4, CUNIT_PLAYER, 9, 0, 20, 21);
    Deliver();
    GameUpdate();
    EXPECT_EQ(CUnitLastModeEvent(CUNIT_MONSTER), 4);
    EXPECT_EQ(monster->targetType, CUNIT_PLAYER);
    EXPECT_EQ(monster->targetId, 9u);
    EXPECT_EQ(monster->x, 20) << "40 subtiles off: corrected";
}

// The server's stat, status and skill builders decoded by the client give back what was sent.
TEST_F(RoundTrip, StatusStatsAndSkills)
{
    // States outside the table are ignored, so the rows are needed.
    ProgramFolderScope folder;
    ASSERT_TRUE(folder.moveTo(SampleDataFolderOfTests()));
    ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
    // A guard object frees the tables even when an ASSERT leaves the test early. It is declared
    // after folder and so destroyed before it, while the session itself is shut down later, in
    // TearDown().
    struct Tables
    {
        ~Tables() { DataTblsFreeAllTables(); }
    } tables;
    const RosterPlayer player{0x1234, 3, "Tester", 9, 65535, 0, 0};
    SCmdSendAddPlayer(&client_, player, 0, 0);
    Deliver();
    CUnit* p = FindUnit(0x1234, CUNIT_PLAYER);
    ASSERT_NE(p, nullptr);
    // The status and plain stat messages below carry no unit id and land on the unit set here, so
    // the player has to be delivered and found first.
    SetPlayerUnit(p);
    // The first three values come back shifted left by 8 (321 as 82176, in stat 6), the fourth and
    // fifth as they were sent, in stats 74 and 26.
    SCmdSendPlayerStatusPacked(&client_, PlayerStatusFields{321, 45, 99, 88, 77, 0, 0, 0, 0});
    // This builder takes the value as the store keeps it, so the caller does the shift: 321 << 8
    // goes in and the same number is read back.
    SCmdSendPlayerStat(&client_, 7, 321u << 8);
    SCmdSendPlayerStat(&client_, 12, 30);
    // 70000 does not fit 16 bits: cut to a word it would come back as 4464. Together with the 30
    // above, it covers both a small and a wide value.
    SCmdSendPlayerStat(&client_, 2, 70000);
    SCmdSendStat13(&client_, 500, 0);
    SCmdSendStat14AddByte(&client_, 20, 10);
    SCmdSendSetPlayerStat(&client_, 0x1234, 0, 55);
    // Skill 36 is given first because the quantity and the active skill messages that follow refer
    // to it.
    SCmdSendSetUnitSkill(&client_, CUNIT_PLAYER, 0x1234, 36, 4, 0, 0);
    SCmdSendSetSkillQuantity(&client_, CUNIT_PLAYER, 0x1234, 36, 12, 0);
    // The argument before the skill id picks the hand: 1 is read back below as the left skill, 0
    // as the right.
    SCmdSendSetActiveSkill(&client_, CUNIT_PLAYER, 0x1234, 1, 36, 0xFFFFFFFF);
    SCmdSendSetActiveSkill(&client_, CUNIT_PLAYER, 0x1234, 0, 0, 0xFFFFFFFF);
    // The list does not name skill 36, which is still found afterwards with level 4: a base skill
    // list adds to the skills held and does not replace them.
    const BaseSkillEntry list[] = {{40, 1}, {41, 2}, {42, 20}};
    SCmdSendBaseSkillList(&client_, 0x1234, list, 3);
    SCmdSendUnitStateSet(&client_, CUNIT_PLAYER, 0x1234, 32);
    // With no stats, a null list and a count of 0, the state itself must still be set.
    SCmdSendUnitStateWithStats(&client_, CUNIT_PLAYER, 0x1234, 40, nullptr, 0);
    Deliver();
    EXPECT_EQ(CStatsGetUnitStat(p, 6), 321 << 8);
    EXPECT_EQ(CStatsGetUnitStat(p, 8), 45 << 8);
    EXPECT_EQ(CStatsGetUnitStat(p, 10), 99 << 8);
    EXPECT_EQ(CStatsGetUnitStat(p, 74), 88);
    EXPECT_EQ(CStatsGetUnitStat(p, 26), 77);
    EXPECT_EQ(CStatsGetUnitStat(p, 7), 321 << 8);
    EXPECT_EQ(CStatsGetUnitStat(p, 12), 30);
    EXPECT_EQ(CStatsGetUnitStat(p, 2), 70000);
    EXPECT_EQ(CStatsGetUnitStat(p, 13), 500);
    EXPECT_EQ(CStatsGetUnitStat(p, 14), 10);
    EXPECT_EQ(CStatsGetUnitStat(p, 0), 55);
    ASSERT_NE(CSkillsGetSkill(p, 36), nullptr);
    EXPECT_EQ(CSkillsGetSkill(p, 36)->baseLevel, 4);
    EXPECT_EQ(CSkillsGetSkill(p, 36)->quantity, 12);
    EXPECT_EQ(CSkillsGetLeftSkill(p)->id, 36);
    EXPECT_EQ(CSkillsGetRightSkill(p)->id, 0);
    EXPECT_EQ(CSkillsGetSkill(p, 42)->baseLevel, 20);
    EXPECT_TRUE(CUnitHasState(p, 32));
    EXPECT_TRUE(CUnitHasState(p, 40));
    SCmdSendUnitStateEnd(&client_, CUNIT_PLAYER, 0x1234, 32);
    Deliver();
    EXPECT_FALSE(CUnitHasState(p, 32));
}

// The value and link messages address entry 0x20 by id, so they are queued after the message that
// adds it.
TEST_F(RoundTrip, RosterMessages)
{
    const RosterPlayer me{0x10, 1, "Mine", 12, 65535, 0, 0};
    const RosterPlayer other{0x20, 4, "Theirs", 30, 6, 0, 0};
    SCmdSendAddPlayer(&client_, me, 0, 0);
    SCmdSendRosterAddPlayer(&client_, me, &client_);
    SCmdSendRosterAddPlayer(&client_, other, nullptr);
    SCmdSendRosterValue(&client_, 0x20, 0xFFFF);
    SCmdSendRosterLink(&client_, 1, 0x20, 0x99);
    Deliver();
    SetPlayerUnit(FindUnit(0x10, CUNIT_PLAYER));
    const RosterEntry* e = RosterFindEntry(0x20);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->name, "Theirs");
    EXPECT_EQ(e->classId, 4u);
    EXPECT_EQ(e->level, 30);
    EXPECT_EQ(e->partyId, 6);
    // The 0xFFFF given to the builder reads back as -1 from the entry.
    EXPECT_EQ(e->value, -1);
    EXPECT_EQ(RosterFindEntry(0x99), e) << "found by its link";
    SCmdSendRosterRemovePlayer(&client_, 0x20);
    Deliver();
    EXPECT_EQ(RosterFindEntry(0x20), nullptr);
    // What remains is the player's own entry, 0x10.
    EXPECT_EQ(RosterCount(), 1);
    // That last entry is cleared here so that it does not reach another test.
    RosterClear();
}

// Casts, monster modes and values: held until the unit's update, then handed on with the
// fields the builders wrote.
TEST_F(RoundTrip, CastsMonsterModesAndValues)
{
    CUnit* caster = CUnitCreateSimple(9, 1, 40, 40, "Caster");
    CUnit* monster = CUnitCreateMonsterUnit(31, 5, 60, 60, 1, false);
    // One batch holds messages for two units, so a single GameUpdate() has to hand each unit its
    // own.
    SCmdSendCastOnUnit(&client_, CUNIT_PLAYER, 9, CUNIT_MONSTER, 31, 36, 0, 4, 0);
    SCmdSendMonsterMode7(&client_, 31, 62, 61, 100);
    SCmdSendMonsterValue(&client_, 31, 0xFFFF);
    Deliver();
    EXPECT_EQ(CMonsterGetData(monster)->serverValue, -1) << "65535 is no value";
    EXPECT_EQ(caster->targetId, 0u) << "held until the update";
    GameUpdate();
    // A cast on a unit arrives as mode event 22 and fills the target; the cast at a point further
    // down arrives as 21 and fills pointX and pointY.
    EXPECT_EQ(CUnitLastModeEvent(CUNIT_PLAYER), 22);
    EXPECT_EQ(caster->targetType, CUNIT_MONSTER);
    EXPECT_EQ(caster->targetId, 31u);
    EXPECT_EQ(CUnitLastModeEvent(CUNIT_MONSTER), 7);
    EXPECT_EQ(monster->pointX, 62);
    EXPECT_EQ(monster->pointY, 61);
    EXPECT_EQ(CStatsGetUnitStat(monster, 328), 1) << "each mode 7 counts";

    SCmdSendCastAtXY(&client_, CUNIT_PLAYER, 9, 70, 71, 36, 0, 4, 0);
    SCmdSendMonsterValue(&client_, 31, 17);
    Deliver();
    GameUpdate();
    EXPECT_EQ(CUnitLastModeEvent(CUNIT_PLAYER), 21);
    EXPECT_EQ(caster->pointX, 70);
    EXPECT_EQ(caster->pointY, 71);
    // 17 comes through as itself, unlike the 65535 of the first batch.
    EXPECT_EQ(CMonsterGetData(monster)->serverValue, 17);
}

// The monster path messages have no builder outside a running game: their bytes as the
// server lays them out.
TEST_F(RoundTrip, MonsterPathsResyncAndAim)
{
    CUnit* monster = CUnitCreateMonsterUnit(31, 5, 60, 60, 1, false);
    // Byte 0 is the message id, bytes 1 to 4 the unit id in little endian, byte 5 the mode, and
    // the words at 6 and 8 the point. The remaining bytes stay zero but count towards the length.
    std::uint8_t toXY[16] = {0x67, 31, 0, 0, 0, 2};
    WriteLe16(toXY + 6, 80), WriteLe16(toXY + 8, 81);
    // Here the words at 6 and 8 are the unit's own position, followed by the target's type at 10
    // and its id at 11.
    std::uint8_t toUnit[21] = {0x68, 31, 0, 0, 0, 3};
    WriteLe16(toUnit + 6, 20), WriteLe16(toUnit + 8, 21);
    toUnit[10] = CUNIT_PLAYER;
    WriteLe32(toUnit + 11, 9);
    // The second message is found where the first one's length ends, so the array sizes must match
    // the client's table. Both address monster 31: after one update the point comes from the
    // first, the last mode event from the second.
    Bytes all(toXY, toXY + sizeof toXY);
    all.insert(all.end(), toUnit, toUnit + sizeof toUnit);
    DispatchServerMessages(all.data(), static_cast<int>(all.size()));
    EXPECT_EQ(ClientGetReceiveStats().dropped, 0u);
    GameUpdate();
    EXPECT_EQ(monster->pointX, 80);
    EXPECT_EQ(monster->pointY, 81);
    EXPECT_EQ(CUnitLastModeEvent(CUNIT_MONSTER), 3) << "replayed in order";
    EXPECT_EQ(monster->targetId, 9u);
    EXPECT_EQ(monster->x, 20) << "40 subtiles off: corrected";
}

// The server's missile bytes (its builder needs a running game's missile).
TEST_F(RoundTrip, AMissileGetsATargetOnlyFromBothWords)
{
    // Creation needs the class's row.
    ProgramFolderScope folder;
    ASSERT_TRUE(folder.moveTo(SampleDataFolderOfTests()));
    ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
    struct Tables
    {
        ~Tables() { DataTblsFreeAllTables(); }
    } tables;
    // One target per case, and whether the missile should take it: a zero in either word means no
    // target.
    struct Case
    {
        std::uint32_t tx, ty;
        bool target;
    };
    for (const Case c : {Case{50, 51, true}, Case{50, 0, false}, Case{0, 51, false}})
    {
        // The checks below follow this layout: class at 5, position at 7 and 11, target at 15 and
        // 19, frame at 23, owner type at 25, owner id at 26, level at 30, and at 31 a byte that
        // ends up in stat 328.
        std::uint8_t m[32] = {0x73};
        WriteLe16(m + 5, 12);
        WriteLe32(m + 7, 40), WriteLe32(m + 11, 41);
        WriteLe32(m + 15, c.tx), WriteLe32(m + 19, c.ty);
        WriteLe16(m + 23, 7);
        m[25] = CUNIT_MONSTER;
        WriteLe32(m + 26, 31);
        m[30] = 3;
        m[31] = 2;
        // The missile gets its id from the client's own counter, so it is looked up under the
        // number after the one read here.
        const std::uint32_t before = CUnitNextLocalId();
        DispatchServerMessages(m, sizeof m);
        CUnit* missile = FindClientUnit(before + 1, CUNIT_MISSILE);
        ASSERT_NE(missile, nullptr);
        const CMissileData* d = MissileGetData(missile);
        EXPECT_EQ(missile->classId, 12u);
        EXPECT_EQ(missile->x, 40);
        // Without a target the missile aims at its own position: 50,0 gives 40,41 and not 50,0.
        EXPECT_EQ(d->targetX, c.target ? 50 : 40) << c.tx << " " << c.ty;
        EXPECT_EQ(d->targetY, c.target ? 51 : 41);
        EXPECT_EQ(d->ownerType, static_cast<std::int32_t>(CUNIT_MONSTER));
        EXPECT_EQ(d->ownerId, 31u);
        EXPECT_EQ(ClientMissileGetLevel(missile), 3);
        EXPECT_EQ(ClientMissileGetCurrentFrame(missile), 7);
        EXPECT_EQ(CStatsGetUnitStat(missile, 328), 2);
    }
    // An owner type the client has no table for is no owner.
    std::uint8_t m[32] = {0x73};
    // The class word stays zero, so this is a missile of class 0. The unknown owner type must not
    // stop its creation; it is stored as -1.
    WriteLe32(m + 7, 40), WriteLe32(m + 11, 41);
    m[25] = 200;
    const std::uint32_t before = CUnitNextLocalId();
    DispatchServerMessages(m, sizeof m);
    ASSERT_NE(FindClientUnit(before + 1, CUNIT_MISSILE), nullptr);
    EXPECT_EQ(MissileGetData(FindClientUnit(before + 1, CUNIT_MISSILE))->ownerType, -1);
}
