// The berserker's client skills on hand-made rooms with the sample tables: where the leap,
// the leap attack and the rush land, the spot each holds in the collision map and when it
// comes back (landing, the server's end, death, removal, the server's placing), the arc,
// and the blood, gore and turning functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "skill_state_reset.h"
#include "client/looks/particle_motion.h"
#include "client/act/game_act.h"
#include "client/game/game_session.h"
#include "client/handlers/game_handlers.h"
#include "client/handlers/player_handlers.h"
#include "client/missiles/client_missile.h"
#include "client/skills/berserker_effects.h"
#include "client/skills/client_skills.h"
#include "client/units/client_effects.h"
#include "client/units/monster.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/units/unit_modes.h"
#include "client/units/unit_reservations.h"
#include "client/effects/unit_sounds.h"
#include "client/units/unit_store.h"
#include "levels/drlg/drlg_types.h"
#include "levels/dungeon.h"
#include "levels/presets/preset_file.h"
#include "world/world_rooms.h"
#include "model/collision_map.h"
#include "platform/byte_order.h"
#include "proto/move_fields.h"
#include "support/program_folder.h"
#include "support/sample_tables.h"
#include "tables/missiles.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/skills.h"

namespace
{
constexpr std::int32_t kLeap = 600, kLeapAttack = 601, kRush = 602, kCorpseBurst = 543, kFrenzy = 538;

std::uint32_t gFrame = 100;
std::uint32_t Frame() { return gFrame; }
std::vector<std::string> gTrace;
void Trace(const char* line) { gTrace.emplace_back(line); }

int Count(const std::string& prefix)
{
    int n = 0;
    for (const std::string& line : gTrace)
        n += line.rfind(prefix, 0) == 0;
    return n;
}

class BerserkerSkillFx : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const std::string data = SampleDataFolderOfTests();
        ASSERT_FALSE(data.empty()) << "MX_BIN_DIR is set by CTest";
        ASSERT_TRUE(folder_.moveTo(data));
        ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
        ASSERT_EQ(DataTblsGetSkillsRecord(kLeap)->wCltstfunc, 29) << "the sample's leap row";
        GameSessionReset();
        GameSessionInit();
        LevelInstallRoomHooks();
        PresetInitLock();
        ClientSkillStateReset(Frame);
        gTrace.clear();
        // A field of the first act, its start room and those near it, the ground cleared so
        // that only what a test puts there blocks.
        ASSERT_TRUE(LoadAct(0, 7, 0, 1));
        std::int32_t tx = 0, ty = 0;
        ASSERT_NE(DungeonFindLevelStartRoom(ClientGetAct(), 3, 0, &tx, &ty), nullptr);
        for (int dx = -8; dx <= 8; dx += 8)
            for (int dy = -8; dy <= 8; dy += 8)
                DungeonAddRoomRefAt(ClientGetAct(), 3, tx + dx, ty + dy, nullptr);
        // The corner the start room shares with its neighbours east and south.
        const DungeonRoom* start = DungeonGetRoomAtPos(ClientGetAct(), tx, ty);
        ASSERT_NE(start, nullptr);
        bx_ = start->subtileRect.x + start->subtileRect.width;
        by_ = start->subtileRect.y + start->subtileRect.height;
        player_ = CUnitCreateSimple(1, 4, X(50), Y(50), "Berserker");
        ASSERT_NE(player_, nullptr);
        player_->mode = 1;
        SetPlayerUnit(player_);
        ASSERT_EQ(player_->room->nearCount, 4u);
        for (int x = 11; x < 90; ++x)
            for (int y = 11; y < 90; ++y)
                if (DungeonRoom* r = CUnitFindRoomForUnit(X(x), Y(y)))
                    CollisnClearMaskAt(r, X(x), Y(y), 0xFFFF);
        ClientSkillsSetTrace(Trace);
    }
    void TearDown() override
    {
        ClientSkillsSetTrace(nullptr);
        ClientSkillsSetFrameSource(nullptr);
        CUnitFreeAllUnits();
        SetPlayerUnit(nullptr);
        EXPECT_EQ(CUnitReservationCount(), 0) << "a freed unit holds no spot";
        if (townAt_)
            townAt_->drlgRoom = realDrlg_;
        FreeClientAct();
        GameSessionShutdown();
        DataTblsFreeAllTables();
    }

    // Positions relative to the field's start: (50, 50) is where the player stands.
    std::int32_t X(std::int32_t v) const { return bx_ + v - 50; }
    std::int32_t Y(std::int32_t v) const { return by_ + v - 50; }
    DungeonRoom* RoomAt(std::int32_t x, std::int32_t y) { return CUnitFindRoomForUnit(X(x), Y(y)); }
    CUnit* Monster(std::uint32_t id, int x, int y, std::uint32_t classId = 0)
    {
        CMonsterCreateRecord record;
        record.id = id, record.classId = classId, record.x = x, record.y = y, record.mode = 1;
        record.x = X(x), record.y = Y(y);
        CUnit* u = CUnitCreateMonster(record, nullptr, nullptr, 0, 0, false);
        EXPECT_NE(u, nullptr);
        u->flags1 |= CUNIT_F1_ATTACKABLE | 0x8;
        return u;
    }
    // The unit's start at a point or on a unit, as its mode events run it.
    int StartAt(CUnit* u, std::int32_t skill, std::int32_t x, std::int32_t y, std::int32_t level = 1)
    {
        CSkillsSetBaseLevel(u, skill, level, 0);
        SkillStartRequest r;
        r.skill = skill, r.a = static_cast<std::uint32_t>(X(x)), r.b = static_cast<std::uint32_t>(Y(y));
        r.level = level;
        return SkillsStartSkillAtPoint(u, r);
    }
    int StartOn(CUnit* u, std::int32_t skill, CUnit* target)
    {
        CSkillsSetBaseLevel(u, skill, 1, 0);
        SkillStartRequest r;
        r.skill = skill, r.a = target->type, r.b = target->id, r.level = 1;
        return SkillsStartSkillAtUnit(u, r);
    }
    static int Do(CUnit* u, std::int32_t number, std::int32_t skill)
    {
        return ClientSkillsGetDoFn(number)(u, skill, 1);
    }
    // The path's arrival as the client's units step it: there, in its room, flag 0x2.
    void Arrive(CUnit* u, CSkill* rec)
    {
        CUnitPlaceUnit(u, rec->moveX, rec->moveY, 0);
        rec->flags |= 0x2;
    }
    bool Held(std::int32_t x, std::int32_t y, std::uint32_t mask)
    {
        DungeonRoom* room = RoomAt(x, y);
        return room && (CollisnGetMaskAt(room, X(x), Y(y), mask) & mask) != 0;
    }
    void Block(std::int32_t x, std::int32_t y, std::uint32_t mask)
    {
        if (DungeonRoom* room = RoomAt(x, y))
            CollisnSetMaskAt(room, X(x), Y(y), mask);
    }
    void Wall(int x)
    {
        for (int y = 20; y < 90; ++y)
            Block(x, y, 0x4);
    }
    void Place(CUnit* u, int x, int y) { CUnitPlaceUnit(u, X(x), Y(y), 0); }
    void A5(CUnit* u, std::int32_t skill)
    {
        std::uint8_t m[8] = {0xA5, static_cast<std::uint8_t>(u->type)};
        WriteLe32(m + 2, u->id);
        WriteLe16(m + 6, static_cast<std::uint16_t>(skill));
        SCmdSkillEvent(m, 8);
    }

    ProgramFolderScope folder_;
    std::int32_t bx_ = 0, by_ = 0;
    CUnit* player_ = nullptr;
    DrlgLevel town_{};
    DrlgRoomRecord townRoom_{};
    DungeonRoom* townAt_ = nullptr;
    DrlgRoomRecord* realDrlg_ = nullptr;
};

// Level 1 reaches 11 subtiles: a farther point is pulled in along the line (toward zero),
// a nearer one is taken as it is; the spot is held under the player's mask in the map.
TEST_F(BerserkerSkillFx, TheLeapLandsWhereItAimedWithinItsRange)
{
    struct Case
    {
        int tx, ty, lx, ly;
    };
    for (const Case c : {Case{56, 50, 56, 50}, Case{80, 50, 61, 50}, Case{50, 20, 50, 39}, Case{70, 70, 57, 57}})
    {
        Place(player_, 50, 50);
        ASSERT_EQ(StartAt(player_, kLeap, c.tx, c.ty), 1) << c.tx << " " << c.ty;
        CSkill* rec = CSkillsGetUsedSkill(player_);
        EXPECT_EQ(rec->moveX, X(c.lx)) << c.tx << " " << c.ty;
        EXPECT_EQ(rec->moveY, Y(c.ly)) << c.tx << " " << c.ty;
        EXPECT_EQ(rec->flags & ~CSKILL_F_LOCAL_ADDED, 0x1080u);
        ASSERT_EQ(CUnitReservationCount(), 1);
        EXPECT_EQ(CUnitReservationAt(0)->mask, 0x80u);
        EXPECT_TRUE(Held(c.lx, c.ly, 0x80));

        // The action frame starts the flight toward the spot; landing there gives it back.
        EXPECT_EQ(Do(player_, 43, kLeap), 1);
        EXPECT_EQ(rec->flags & ~CSKILL_F_LOCAL_ADDED, 0x1101u);
        EXPECT_EQ(CUnitGetFootprintMask(player_), 0u);
        EXPECT_EQ(CUnitGetPath(player_)->targetX, X(c.lx));
        EXPECT_EQ(CUnitGetPath(player_)->targetY, Y(c.ly));
        Arrive(player_, rec);
        EXPECT_EQ(Do(player_, 43, kLeap), 1);
        EXPECT_EQ(rec->flags & ~CSKILL_F_LOCAL_ADDED, 0u);
        EXPECT_EQ(CUnitReservationCount(), 0);
        EXPECT_FALSE(Held(c.lx, c.ly, 0x80));
        EXPECT_EQ(CUnitGetFootprintMask(player_), 0x80u);
        EXPECT_EQ(CUnitGetBlockMask(player_), 0x1C09u);
        CSkillsSetUsedSkill(player_, nullptr);
    }
}

// A wall across the way blocks the point and both side spots: the player says so and stays.
TEST_F(BerserkerSkillFx, ALeapWithNoOpenSpotSpeaksAndDoesNotJump)
{
    Wall(53);
    EXPECT_EQ(StartAt(player_, kLeap, 56, 50), 0);
    EXPECT_EQ(ClientGetEffectCounts().lastVoice, 19);
    EXPECT_EQ(CUnitReservationCount(), 0);
    EXPECT_EQ(CSkillsGetUsedSkill(player_), nullptr);
    // Toward the open side it jumps.
    EXPECT_EQ(StartAt(player_, kLeap, 45, 50), 1);
}

// The row lacks InTown: a point in a town is refused though the player stands outside it.
TEST_F(BerserkerSkillFx, ALeapIntoATownIsRefusedFromOutside)
{
    // The room west of the player's is made a town's.
    townAt_ = RoomAt(45, 60);
    ASSERT_NE(townAt_, player_->room);
    realDrlg_ = townAt_->drlgRoom;
    town_.levelId = 1;
    townRoom_.level = &town_;
    townAt_->drlgRoom = &townRoom_;
    Place(player_, 54, 60);
    EXPECT_EQ(StartAt(player_, kLeap, 46, 60), 0);
    EXPECT_EQ(CUnitReservationCount(), 0);
    EXPECT_EQ(StartAt(player_, kLeap, 62, 60), 1) << "outside the town it jumps";
}

// The arc's gravity falls with the distance, never below 500; its frames follow the speed.
TEST_F(BerserkerSkillFx, TheArcsGravityAndFramesFollowTheDistance)
{
    struct Case
    {
        int d, v, frames, gravity;
    };
    for (const Case c : {Case{10, 9, 16, 5762}, Case{30, 9, 52, 500}, Case{26, 9, 45, 1442}, Case{27, 9, 47, 500},
                         Case{1, 9, 1, 8192}, Case{1, 40, 0, 8192}})
    {
        const ClientLeapArc arc = ClientSkillsLeapArcFor(c.d, c.v);
        EXPECT_EQ(arc.frames, c.frames) << c.d;
        EXPECT_EQ(arc.gravity, c.gravity) << c.d;
    }
    // The flight gives the motion that gravity: the berserker runs at 9.
    ASSERT_EQ(StartAt(player_, kLeap, 60, 50, 5), 1);
    ASSERT_EQ(Do(player_, 43, kLeap), 1);
    ASSERT_NE(GfxGetMotionRecord(player_), nullptr);
    EXPECT_EQ(GfxGetMotionRecord(player_)->acceleration[2], -5762);
    EXPECT_EQ(GfxGetMotionRecord(player_)->frames, 16);
    // Up in the air and not yet there, the unit stays aloft and its sequence holds.
    for (int i = 0; i < 4; ++i)
        ParticleMotionUpdate(player_);
    ASSERT_GT(ParticleMotionGetZ(player_), 0);
    Place(player_, 55, 50);
    EXPECT_EQ(Do(player_, 43, kLeap), 0);
    EXPECT_EQ(player_->player->animSpeed, 0);
    EXPECT_EQ(CUnitReservationCount(), 1);
}

// A monster jumps as far past its target as it stands before it, onto the nearest free spot,
// and holds it under its own mask, which its landing clears.
TEST_F(BerserkerSkillFx, AMonsterLeapsPastItsTarget)
{
    CUnit* m = Monster(50, 40, 50);
    ASSERT_NE(m->monster, nullptr);
    m->targetType = CUNIT_PLAYER, m->targetId = player_->id;
    struct Case
    {
        int blocked, lx;
    };
    // Blocked there, the nearest free spot one step off.
    for (const Case c : {Case{0, 60}, Case{60, 60}})
    {
        if (c.blocked)
            Block(c.blocked, 50, 0x1);
        CSkillsSetBaseLevel(m, kLeap, 1, 0);
        CSkillsSetUsedSkill(m, CSkillsGetSkill(m, kLeap));
        ASSERT_EQ(ClientSkillsGetStartFn(29)(m, kLeap, 1), 1);
        CSkill* rec = CSkillsGetSkill(m, kLeap);
        const int off = std::max(std::abs(rec->moveX - X(c.lx)), std::abs(rec->moveY - Y(50)));
        EXPECT_EQ(off, c.blocked ? 1 : 0);
        EXPECT_EQ(rec->secondType, CUNIT_PLAYER);
        EXPECT_EQ(rec->step, static_cast<std::int32_t>(player_->id));
        ASSERT_EQ(CUnitReservationCount(), 1);
        EXPECT_EQ(CUnitReservationAt(0)->mask, 0x100u);
        ClientSkillsRestoreCollision(m, rec->moveX, rec->moveY);
        EXPECT_EQ(CUnitReservationCount(), 0);
        EXPECT_EQ(CollisnGetMaskAt(m->room, rec->moveX, rec->moveY, 0x100), 0);
    }
}

// The leap attack lands two past its target; next to it, it strikes instead; with no spot
// and no target in reach a player says so.
TEST_F(BerserkerSkillFx, TheLeapAttackLandsBesideItsTargetOrStrikes)
{
    CUnit* far = Monster(60, 58, 50);
    ASSERT_EQ(StartOn(player_, kLeapAttack, far), 1);
    CSkill* rec = CSkillsGetUsedSkill(player_);
    EXPECT_EQ(rec->moveX, X(60));
    EXPECT_EQ(rec->secondType, CUNIT_MONSTER);
    EXPECT_EQ(rec->step, 60);
    ASSERT_EQ(Do(player_, 44, kLeapAttack), 1);
    Arrive(player_, rec);
    EXPECT_EQ(Do(player_, 44, kLeapAttack), 1);
    EXPECT_EQ(player_->targetId, 60u) << "turned to the unit it leapt at";
    EXPECT_EQ(CUnitReservationCount(), 0);
    CSkillsSetUsedSkill(player_, nullptr);

    CUnit* near = Monster(61, 61, 50);
    EXPECT_EQ(StartOn(player_, kLeapAttack, near), 1);
    EXPECT_EQ(CUnitReservationCount(), 0) << "in reach it strikes where it stands";
    CSkillsSetUsedSkill(player_, nullptr);

    Wall(63);
    ClientResetEffectCounts();
    EXPECT_EQ(StartAt(player_, kLeapAttack, 70, 50), 0);
    EXPECT_EQ(ClientGetEffectCounts().lastVoice, 19);
}

// A rush whose path cannot be made keeps the block mask it had; one that runs holds its end
// and gives it back when it arrives, and the server's end gives it back at once.
TEST_F(BerserkerSkillFx, TheRushHoldsItsEndUntilItArrivesOrTheServerEndsIt)
{
    EXPECT_EQ(StartAt(player_, kRush, 50, 50), 0);
    EXPECT_EQ(CUnitGetBlockMask(player_), 0x1C09u);
    EXPECT_EQ(CUnitReservationCount(), 0);

    for (bool byServer : {false, true})
    {
        Place(player_, 50, 50);
        ASSERT_EQ(StartAt(player_, kRush, 58, 54), 1);
        CSkill* rec = CSkillsGetUsedSkill(player_);
        EXPECT_EQ(rec->flags & ~CSKILL_F_LOCAL_ADDED, 0x1u);
        EXPECT_EQ(CUnitGetBlockMask(player_), 0x401u);
        EXPECT_TRUE(Held(58, 54, 0x80));
        EXPECT_EQ(player_->player->animPos >> 8, 3);
        if (byServer)
        {
            A5(player_, kRush);
            EXPECT_EQ(CUnitReservationCount(), 0);
            EXPECT_EQ(CUnitGetBlockMask(player_), 0x1C09u);
            EXPECT_EQ(rec->flags & 0x3u, 0x3u);
        }
        Arrive(player_, rec);
        EXPECT_EQ(Do(player_, 45, kRush), 1);
        EXPECT_EQ(rec->flags & ~CSKILL_F_LOCAL_ADDED, 0u);
        EXPECT_EQ(CUnitReservationCount(), 0);
        EXPECT_FALSE(Held(58, 54, 0x80));
        EXPECT_EQ(CUnitGetBlockMask(player_), 0x1C09u);
        CSkillsSetUsedSkill(player_, nullptr);
    }
}

// The server's 0xA5 in the air puts the leaper on its spot with its collision back; before
// the flight it gives the spot back; after the landing it changes nothing.
TEST_F(BerserkerSkillFx, TheServersEndOfALeapLeavesNoSpotHeld)
{
    ASSERT_EQ(StartAt(player_, kLeap, 57, 52), 1);
    CSkill* rec = CSkillsGetUsedSkill(player_);
    ASSERT_EQ(Do(player_, 43, kLeap), 1);
    A5(player_, kLeap);
    EXPECT_EQ(player_->x, X(57));
    EXPECT_EQ(player_->y, Y(52));
    EXPECT_EQ(CUnitReservationCount(), 0);
    EXPECT_EQ(CUnitGetFootprintMask(player_), 0x80u);
    // The unit is there: its next frame ends the move.
    rec->flags |= 0x2;
    EXPECT_EQ(Do(player_, 43, kLeap), 1);
    EXPECT_EQ(rec->flags & ~CSKILL_F_LOCAL_ADDED, 0u);
    // Once more: nothing moves and nothing is held.
    A5(player_, kLeap);
    EXPECT_EQ(player_->x, X(57));
    EXPECT_EQ(rec->flags & ~CSKILL_F_LOCAL_ADDED, 0u);
    EXPECT_EQ(CUnitReservationCount(), 0);
    CSkillsSetUsedSkill(player_, nullptr);

    // Before the flight the server's end gives the spot back too.
    Place(player_, 50, 50);
    ASSERT_EQ(StartAt(player_, kLeap, 55, 50), 1);
    A5(player_, kLeap);
    EXPECT_EQ(CUnitReservationCount(), 0);
    EXPECT_FALSE(Held(55, 50, 0x80));
}

// A unit the server kills, removes or places elsewhere first leaves no block behind, and a
// new spot of the same mask takes the place of its old one.
TEST_F(BerserkerSkillFx, DeathRemovalAndTheServersPlaceGiveTheSpotBack)
{
    enum End
    {
        DEATH,
        REMOVAL,
        PLACED,
        RESYNCED
    };
    for (End end : {DEATH, REMOVAL, PLACED, RESYNCED})
    {
        CUnit* m = Monster(70, 40, 50);
        m->pointX = X(50), m->pointY = Y(50);
        m->targetType = 6, m->targetId = 0;
        CSkillsSetBaseLevel(m, kRush, 1, 0);
        CSkillsSetUsedSkill(m, CSkillsGetSkill(m, kRush));
        ASSERT_EQ(ClientSkillsGetStartFn(31)(m, kRush, 1), 1) << end;
        ASSERT_TRUE(Held(50, 50, 0x100)) << end;
        ASSERT_EQ(ClientSkillsGetStartFn(31)(m, kRush, 1), 1) << end;
        EXPECT_EQ(CUnitReservationCount(), 1) << "one spot a mask";
        if (end == DEATH)
            CUnitSetMode(m, 12);
        else if (end == REMOVAL)
            RemoveUnit(70, CUNIT_MONSTER);
        else if (end == PLACED)
        {
            std::uint8_t place[11] = {ProtoUnitSetPosition::kId, CUNIT_MONSTER};
            WriteLe32(place + 2, 70);
            WriteLe16(place + 6, static_cast<std::uint16_t>(X(45)));
            WriteLe16(place + 8, static_cast<std::uint16_t>(Y(52)));
            SCmdUnitSetPosition(place, 11);
            EXPECT_EQ(m->x, X(45));
        }
        else
            ResyncUnitPosition(m, X(70), Y(52), 0, 0, 0);
        EXPECT_EQ(CUnitReservationCount(), 0) << end;
        EXPECT_FALSE(Held(50, 50, 0x100)) << end;
        if (end != REMOVAL)
            RemoveUnit(70, CUNIT_MONSTER);
    }
}

// Gore from a soft corpse by its size: cltmissilea, b for a small one, c for a large one, then
// missile 115 when the tables hold it; a target that is not soft gets nothing.
TEST_F(BerserkerSkillFx, ASoftCorpsesGoreFollowsItsSize)
{
    const SkillsRecord* row = DataTblsGetSkillsRecord(kCorpseBurst);
    ASSERT_EQ(row->wCltdofunc, 41);
    CUnit* corpse = Monster(80, 55, 50);
    const MonStatsRecord* ms = DataTblsGetMonStatsRecord(0);
    auto* looks = const_cast<MonStats2Record*>(DataTblsGetMonStats2Record(ms->wMonStatsEx));
    player_->targetType = CUNIT_MONSTER, player_->targetId = 80;
    const bool have115 = DataTblsGetMissilesRecord(115) != nullptr;
    struct Case
    {
        std::uint32_t flags;
        std::uint16_t missile;
    };
    for (const Case c : {Case{1u << 12, row->wCltmissilea}, Case{(1u << 12) | (1u << 10), row->wCltmissileb},
                         Case{(1u << 12) | (1u << 11), row->wCltmissilec}, Case{0, 0}})
    {
        looks->dwFlags = c.flags;
        gTrace.clear();
        EXPECT_EQ(Do(player_, 41, kCorpseBurst), c.flags ? 1 : 0);
        EXPECT_EQ(Count("missile "), c.flags ? 1 + have115 : 0) << c.flags;
        if (c.flags)
            EXPECT_EQ(Count("missile " + std::to_string(c.missile) + " "), 1) << c.flags;
    }
    // The gore's start needs a soft corpse; the potion's any corpse that may be chosen.
    looks->dwFlags = (1u << 7) | (1u << 12);
    corpse->mode = 12;
    EXPECT_EQ(ClientSkillsGetStartFn(26)(player_, kCorpseBurst, 1), 1);
    looks->dwFlags = 1u << 7;
    EXPECT_EQ(ClientSkillsGetStartFn(26)(player_, kCorpseBurst, 1), 0);
    EXPECT_EQ(ClientSkillsGetStartFn(28)(player_, kCorpseBurst, 1), 1);
    corpse->mode = 1;
    EXPECT_EQ(ClientSkillsGetStartFn(28)(player_, kCorpseBurst, 1), 0);
}

// Past its fifth frame the blow turns to the next unit about after its target; before it,
// it faces its target.
TEST_F(BerserkerSkillFx, TheFrenzyTurnsToTheNextUnitAfterItsFifthFrame)
{
    Monster(90, 51, 50);
    Monster(95, 50, 51);
    player_->targetType = CUNIT_MONSTER, player_->targetId = 90;
    player_->player->animPos = 3 << 8;
    EXPECT_EQ(Do(player_, 39, kFrenzy), 1);
    EXPECT_EQ(player_->targetId, 90u);
    player_->player->animPos = 6 << 8;
    EXPECT_EQ(Do(player_, 39, kFrenzy), 1);
    EXPECT_EQ(player_->targetId, 95u);
    EXPECT_EQ(Do(player_, 39, kFrenzy), 1);
    EXPECT_EQ(player_->targetId, 90u) << "round again";
}
} // namespace

namespace
{
// The blow bleeds any target, the potion search only a soft one; the rampage's start raises the
// attack rate by its cltcalc1.
TEST_F(BerserkerSkillFx, BloodFollowsItsTargetAndTheRampageSpeedsUp)
{
    CUnit* m = Monster(85, 52, 50);
    const MonStatsRecord* ms = DataTblsGetMonStatsRecord(0);
    auto* looks = const_cast<MonStats2Record*>(DataTblsGetMonStats2Record(ms->wMonStatsEx));
    looks->nBleed = 1;
    struct Case
    {
        int number;
        bool target, soft;
        int result;
    };
    for (const Case c : {Case{38, false, false, 0}, Case{38, true, false, 1}, Case{40, true, false, 0},
                         Case{40, true, true, 1}, Case{40, false, true, 0}})
    {
        looks->dwFlags = c.soft ? 1u << 12 : 0;
        player_->targetType = c.target ? CUNIT_MONSTER : 6, player_->targetId = c.target ? 85 : 0;
        player_->flags1 &= ~CUNIT_F1_DO_DONE;
        const std::uint32_t before = m->monster->bleedGates;
        EXPECT_EQ(Do(player_, c.number, kFrenzy), c.result) << c.number << c.target << c.soft;
        EXPECT_EQ(m->monster->bleedGates - before, static_cast<std::uint32_t>(c.result)) << c.number;
        EXPECT_EQ((player_->flags1 & CUNIT_F1_DO_DONE) != 0, c.result == 1) << c.number;
    }
    constexpr std::int32_t kRampage = 539;
    ASSERT_EQ(DataTblsGetSkillsRecord(kRampage)->wCltstfunc, 27);
    const std::int32_t rate = CStatsGetUnitStat(player_, 68);
    EXPECT_EQ(ClientSkillsGetStartFn(27)(player_, kRampage, 1), 1);
    EXPECT_EQ(CStatsGetUnitStat(player_, 68), rate + 20);
}

// The hero's own walk goes where the server's path for it goes: round a wall, a monster or
// another player on its line (a dead player does not stop it), and the other players'
// footprints stay out of the client's map once the path is found.
TEST_F(BerserkerSkillFx, AWalkGoesRoundWhatStandsInItsWayAndLeavesTheMapAsItWas)
{
    enum Blocker
    {
        kNothing,
        kWall,
        kMonster,
        kPlayer,
        kDeadPlayer
    };
    const struct
    {
        Blocker blocker;
        bool crosses;
    } cases[] = {{kNothing, true}, {kWall, false}, {kMonster, false}, {kPlayer, false}, {kDeadPlayer, true}};
    const std::int32_t bx = X(54), by = Y(50);
    auto masks = [&]
    {
        std::vector<std::uint16_t> m;
        for (std::int32_t y = by - 3; y <= by + 3; ++y)
            for (std::int32_t x = bx - 3; x <= bx + 3; ++x)
                m.push_back(CollisnGetMaskAt(CUnitFindRoomForUnit(x, y), x, y, 0xFFFF));
        return m;
    };
    for (const auto& c : cases)
    {
        Place(player_, 50, 50);
        player_->mode = 1;
        CUnit* other = nullptr;
        if (c.blocker == kWall)
            CollisnSetMaskAt(RoomAt(54, 50), bx, by, 0x1);
        else if (c.blocker == kMonster)
            other = Monster(70, 54, 50);
        else if (c.blocker != kNothing)
        {
            ASSERT_NE(other = CUnitCreateSimple(2, 0, bx, by, "Other"), nullptr);
            other->mode = c.blocker == kDeadPlayer ? 17 : 1;
        }
        const std::vector<std::uint16_t> before = masks();
        ModeEventParams to;
        to.word[0] = static_cast<std::uint32_t>(X(60)), to.word[1] = static_cast<std::uint32_t>(Y(50));
        ASSERT_EQ(DispatchUnitModeEvent(1, player_, to, 0), 1) << c.blocker;
        EXPECT_EQ(masks(), before) << c.blocker;
        bool crossed = false;
        for (int frame = 0; frame < 300 && player_->mode == 2; ++frame)
        {
            CUnitUpdateAll();
            crossed = crossed || (player_->x == bx && player_->y == by);
        }
        EXPECT_EQ(player_->x, X(60)) << c.blocker;
        EXPECT_EQ(player_->y, Y(50)) << c.blocker;
        EXPECT_EQ(crossed, c.crosses) << c.blocker;
        CollisnClearMaskAt(RoomAt(54, 50), bx, by, 0x1);
        if (other)
            CUnitFreeUnit(other);
    }
}
} // namespace
