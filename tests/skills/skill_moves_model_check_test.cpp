// The moves' rule, checked over random sequences: spins, leaps and leap attacks of a player,
// the rush of a monster, the leaps and charges of monsters, cut off at random frames by hits,
// knock-backs, blocks, stuns and freezes, deaths, removals, new commands and a level change. After every frame no
// subtile holds a reservation that neither a unit's footprint nor a running move explains,
// and a unit out of a move has its normal masks, no state 54 and no state 18.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>

#include "skill_fixture.h"
#include "model/collision_map.h"
#include "model/paths/dynamic_path.h"
#include "model/players/player_modes.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_invariant.h"
#include "monsters/ai/ai_tactics.h"
#include "server/combat/damage.h"
#include "server/pets/pets.h"
#include "server/server_units.h"
#include "server/unit_warps.h"
#include "server/unit_anim_events.h"
#include "skills/skills_berserker_moves.h"
#include "skills/skills_monster_moves.h"

namespace
{
// The same kRush id is given to players and to monsters, while the other moves belong to one kind:
// NewPlayer and NewMonster hand them out.
constexpr std::int32_t kLeap = 600, kLeapAttack = 601, kRush = 602, kMonsterLeap = 164, kCharge = 549;
constexpr std::uint32_t kQuillback = 8, kLeaper = 16, kShambler = 0;
// Track takes 0x80 as a standing player's footprint and 0x100 as a monster's. A landing spot held
// by a move shows in these same bits, so a scan for them finds units and reservations alike, and
// Check has to tell them apart by position.
constexpr std::uint32_t kReserve = 0x80 | 0x100;
constexpr int kWidth = 120; // three rooms of 40

// Stands in for the monsters' AI so that they start no moves of their own: it only queues itself
// again 10 frames on while the monster is neutral, and does nothing in any other mode. The moves
// then come from StartMove alone.
void sWaitingBrain(SGAMEDATA* game, Unit* unit, std::uint32_t, std::uint32_t)
{
    if (unit->mode == MONMODE_NEUTRAL)
        EventAddUnitEvent(game, unit, MONSTER_EVENT_AI, game->frameCount + 10, 0, 0);
}

// StartMove and Interrupt draw units and actions from the one generator rng_, and Check judges the
// world after each frame. NewPlayer and NewMonster record each unit's normal masks in normal_,
// which Check reads, while log_ and lastSpot_ serve only to explain a failure.
class SkillMovesModelCheckTest : public SkillTest
{
  protected:
    void SetUp() override
    {
        SkillTest::SetUp();
        // All three rooms get the same level, so no random spot falls in a town, where moves could
        // follow other rules.
        for (int i = 0; i < 3; ++i)
            SetRoomLevel(i, 2);
        MonstersSetEventHandler(MONSTER_EVENT_AI, sWaitingBrain);
    }

    // Check compares the two differently: the footprint must match exactly, while block lists bits
    // that must be present and lets others be set as well.
    struct Masks
    {
        std::uint32_t footprint, block;
    };

    // The player lands at x 20 to 99 and y 5 to 34, inside the rooms' edges, and knows each of the
    // three skills StartMove may pick for it.
    Unit* NewPlayer()
    {
        Unit* p =
            Caster(20 + static_cast<int>(rng_() % 80), 5 + static_cast<int>(rng_() % 30), kLeap, 1, 5000 << 8);
        SkillsSetBaseLevel(p, kLeapAttack, 1, 0);
        SkillsSetBaseLevel(p, kRush, 1, 0);
        StatsSetUnitStat(p, 19, 50000, 0);
        p->flags |= UNITFLAG_SELECTABLE | UNITFLAG_TARGETABLE | UNITFLAG_TARGETABLE2; // as a player unit is made
        return Track(p);
    }
    // The class is random, but each monster gets all three skills that StartMove may order. A
    // failed spawn returns null, before any skill is set.
    Unit* NewMonster()
    {
        const std::uint32_t classes[] = {kQuillback, kLeaper, kShambler};
        const std::uint32_t cls = classes[rng_() % 3];
        Unit* m = Spawn(cls, 10 + static_cast<int>(rng_() % 100), 5 + static_cast<int>(rng_() % 30));
        if (!m)
            return nullptr;
        SkillsSetBaseLevel(m, kMonsterLeap, 1, 0);
        SkillsSetBaseLevel(m, kCharge, 1, 0);
        SkillsSetBaseLevel(m, kRush, 1, 0);
        return Track(m);
    }
    // Returns its argument so that the makers can end with it; null passes through unrecorded.
    Unit* Track(Unit* u)
    {
        // The footprint of a standing unit of the kind, and the block bits it always has (a
        // monster's mode changes the others; none of these classes flies).
        if (u)
            normal_[u] = u->unitType == UNIT_PLAYER ? Masks{0x80, 0x1C09} : Masks{0x100, 0x3001};
        return u;
    }
    // The map is keyed by address, so an entry must go with its unit: a later unit placed at the
    // same address would otherwise be judged by the old one's masks.
    void Forget(Unit* u) { normal_.erase(u); }
    // Both the dying mode and the final dead mode count as not living, so a body is excused from
    // the mask check from the moment it starts to fall.
    bool Living(Unit* u) const
    {
        return u->unitType == UNIT_PLAYER ? u->mode != PLRMODE_DYING && u->mode != PLRMODE_DEAD
                                          : u->mode != MONMODE_DEATH && u->mode != MONMODE_DEAD;
    }
    // The landing spot a running move holds, if any.
    static bool HeldSpot(Unit* u, int* x, int* y)
    {
        // The outputs are written only when a spot is found; on false they keep their old values.
        if (!u->skills)
            return false;
        for (Skill* s = SkillsListGetFirst(u->skills); s; s = SkillsGetNextSkill(s))
        {
            const SkillsRecord* row = DataTblsGetSkillsRecord(SkillsGetSkillId(s));
            const std::uint32_t f = SkillsGetFlags(s);
            // Which flags mean a move is under way depends on the skill's server function: 0x1 for
            // function 76, either 0x80 or 0x100 for 77, 78 and 89. A skill without a table row
            // never counts as held.
            const bool held = row && ((row->wSrvdofunc == 76 && (f & 0x1)) ||
                                      ((row->wSrvdofunc == 77 || row->wSrvdofunc == 78 || row->wSrvdofunc == 89) &&
                                       (f & (0x80 | 0x100))));
            // A running move keeps its spot in the skill's target fields: the unit id holds x and
            // the unit type holds y. The first such skill in the list decides.
            if (held)
            {
                *x = static_cast<int>(SkillsGetTargetUnitId(s));
                *y = static_cast<int>(SkillsGetTargetUnitType(s));
                return true;
            }
        }
        return false;
    }

    // Finds a queued step whose due frame is 0xFFFFFFFF, that is, one with no real frame to count
    // down to. Check accepts it as a sign that the player's mode is still being driven.
    bool HasFramelessStep(Unit* u)
    {
        for (auto* e = static_cast<EventNode*>(u->events); e; e = e->nextOfUnit)
            if (e->type == EVENT_MODE_STEP && e->due == 0xFFFFFFFFu)
                return true;
        return false;
    }

    // Every unit in the rooms, living or dead.
    std::vector<Unit*> Units()
    {
        // The list is a copy, so a caller may remove units while going through it, as the end of
        // the random test does.
        std::vector<Unit*> out;
        for (DungeonRoom* r : rooms_)
            for (Unit* u = r->units; u; u = u->nextInRoom)
                if (u->unitType == UNIT_PLAYER || u->unitType == UNIT_MONSTER)
                    out.push_back(u);
        return out;
    }

    // An empty string when the rule holds, else what broke it.
    std::string Check()
    {
        std::ostringstream why;
        std::vector<std::pair<int, int>> near;
        for (Unit* u : Units())
        {
            // Collects every position that may explain a reserved subtile: where each unit stands
            // and, below, the spot its move holds.
            near.emplace_back(UnitsGetX(u), UnitsGetY(u));
            int lx = 0, ly = 0;
            const bool held = HeldSpot(u, &lx, &ly);
            // A unit in a move may rightly have changed masks and the moving states, so the
            // remaining checks on units skip it.
            if (held)
            {
                near.emplace_back(lx, ly);
                continue;
            }
            // A living player out of a move may be in a mode other than the two standing ones only
            // while an event is due to step or end that mode. With none queued it would stay there
            // for good.
            if (u->unitType == UNIT_PLAYER && Living(u) && u->mode != PLRMODE_STAND &&
                u->mode != PLRMODE_TOWN_STAND && FramesTo(u, EVENT_MODE_END) < 0 &&
                FramesTo(u, EVENT_MODE_STEP) < 0 && !HasFramelessStep(u))
                why << "player " << u->unitId << " frozen in mode " << u->mode << "; ";
            // The two states are checked on the dead too; the masks further down only on living
            // units that Track has recorded.
            if (StatesHasState(u, SUNIT_STATE_MOVE_SKILL))
                why << "unit " << u->unitType << ":" << u->unitId << " keeps state 54 out of a move; ";
            if (StatesHasState(u, SKILLS_STATE_MOVING))
                why << "unit " << u->unitType << ":" << u->unitId << " keeps state 18 out of a move; ";
            const auto n = normal_.find(u);
            // For a monster, block mask 0x3C01 passes because it contains all of 0x3001, but a
            // footprint of 0x180 fails because it is not exactly 0x100.
            if (Living(u) && n != normal_.end() && UnitsGetPath(u) &&
                (PathGetFootprintMask(UnitsGetPath(u)) != n->second.footprint ||
                 (PathGetBlockMask(UnitsGetPath(u)) & n->second.block) != n->second.block))
                why << "unit " << u->unitType << ":" << u->unitId << " out of a move has masks 0x" << std::hex
                    << PathGetFootprintMask(UnitsGetPath(u)) << "/0x" << PathGetBlockMask(UnitsGetPath(u))
                    << std::dec << "; ";
        }
        std::vector<std::uint32_t> frozen;
        if (AiCountFrozenMonsters(Game(), &frozen) > 0)
            why << "monster " << frozen[0] << " frozen; ";
        for (int x = 0; x < kWidth; ++x)
            for (int y = 0; y < kRoomSize; ++y)
                if (CollisnGetMaskAt(RoomAt(x), x, y, kReserve))
                {
                    bool explained = false;
                    // A unit or spot explains the subtiles up to two away on each axis. One at
                    // 50,10 covers x 48 to 52 and y 8 to 12, so a bit left at 53,10 is reported
                    // unless something else is near it.
                    for (const auto& [ux, uy] : near)
                        explained = explained || (std::abs(ux - x) <= 2 && std::abs(uy - y) <= 2);
                    if (!explained)
                    {
                        why << "subtile " << x << "," << y << " reserved with nobody there";
                        // Names whoever last held a spot here. The test searches the message for "
                        // of type:id)" to add that unit's notes, so this wording and the search
                        // must change together.
                        for (const auto& [who, spot] : lastSpot_)
                            if (std::abs(spot.first - x) <= 2 && std::abs(spot.second - y) <= 2)
                                why << " (the spot of " << who << ")";
                        why << "; ";
                    }
                }
        return why.str();
    }

    // One random start of a move by a random unit.
    void StartMove(const std::vector<Unit*>& all)
    {
        // A dead unit, or the same unit drawn twice, starts nothing, and the step then just lets a
        // frame pass.
        Unit* u = all[rng_() % all.size()];
        Unit* other = all[rng_() % all.size()];
        if (!Living(u) || other == u)
            return;
        const int x = 5 + static_cast<int>(rng_() % 110), y = 3 + static_cast<int>(rng_() % 34);
        if (u->unitType == UNIT_PLAYER)
        {
            const std::int32_t skills[] = {kLeap, kLeapAttack, kRush};
            const std::int32_t skill = skills[rng_() % 3];
            SkillsSetLeftSkill(u, skill, 0xFFFFFFFF);
            // Half of the tries aim at the other unit if it lives; the rest go to the point. The
            // command runs while Note's argument is being built, so the logged position and mode
            // are those after it, and the last number is what the command returned.
            if (rng_() % 2 && Living(other))
                Note(u, "skill " + std::to_string(skill) + " on unit " + std::to_string(other->unitId) + ": " +
                            std::to_string(Run(u, Target(0x06, other->unitType, other->unitId))));
            else
                Note(u, "skill " + std::to_string(skill) + " at " + std::to_string(x) + "," + std::to_string(y) +
                            ": " + std::to_string(Run(u, Point(0x05, x, y))));
            return;
        }
        const std::int32_t skills[] = {kMonsterLeap, kCharge, kRush};
        const std::int32_t skill = skills[rng_() % 3];
        const std::uint32_t mode = skill == kMonsterLeap ? MONMODE_SKILL1 : MONMODE_ATTACK1;
        // A dead target is passed as null, leaving only the point x, y to aim at.
        Note(u,
             "uses " + std::to_string(skill) + ": " +
                 std::to_string(AiTaticsUseSkill(Game(), u, mode, skill, Living(other) ? other : nullptr, x, y)));
    }

    // One random interruption of a random unit; the removed ones are replaced.
    void Interrupt(std::vector<Unit*>& all)
    {
        const std::size_t i = rng_() % all.size();
        Unit* u = all[i];
        Unit* by = all[rng_() % all.size()];
        const bool player = u->unitType == UNIT_PLAYER;
        // Values 0 to 7 index names and match the case numbers below, although case 7 stands
        // before case 6. Value 8 does nothing and is not logged.
        const unsigned what = rng_() % 9;
        const char* names[] = {"hit",   "knocked back",  "blocks",          "killed", "removed",
                               "walks", "changes level", "stunned, frozen", "-"};
        // Logged before the action, since a removal ends the unit. The line appears even when the
        // action is then skipped, for example a hit on a dead unit.
        if (what < 8)
            Note(u, names[what]);
        // A hit's outcome as the combat code reaches it.
        const auto outcome = [&](std::uint32_t flags)
        {
            if (!Living(u) || by == u)
                return;
            // The record is zero except for its result flags, so these cases test the reaction to
            // a hit without any damage in it.
            DamageRecord r{};
            r.resultFlags = HitResultFlags::Hit | flags;
            SUnitDmgResolveHitOutcome(Game(), by, u, &r);
        };
        switch (what)
        {
        case 0:
            outcome(HitResultFlags::Interrupt);
            break;
        case 1:
            outcome(HitResultFlags::Knockback);
            break;
        case 2:
            outcome(HitResultFlags::Blocked);
            break;
        case 3:
            if (Living(u))
                SUnitDmgKillUnit(Game(), u, by == u ? nullptr : by, 0);
            break;
        case 4:
            Forget(u);
            SUnitRemoveUnit(Game(), u);
            // The newcomer takes the same slot and is of the same kind, which keeps the mix at two
            // players and six monsters. Killed units stay in the list as bodies until this case
            // picks them.
            all[i] = player ? NewPlayer() : NewMonster();
            break;
        case 5:
            // A new command: a walk somewhere.
            if (Living(u) && player)
                Run(u, Point(0x01, 5 + static_cast<int>(rng_() % 110), 3 + static_cast<int>(rng_() % 34)));
            break;
        case 7:
            // A blow that stuns and freezes, through the damage code.
            if (Living(u) && by != u)
            {
                DamageRecord r{};
                r.resultFlags = HitResultFlags::Hit | HitResultFlags::Interrupt;
                r.physical = 1 << 8;
                r.stunLength = 25;
                r.freezeLength = 25;
                SUnitDmgApplyDamage(Game(), by, u, 1, &r);
                // The outcome is resolved only if the game still finds this very unit under its
                // type and id once the damage is applied.
                if (SUnitFindUnit(Game(), u->unitType, u->unitId) == u)
                    SUnitDmgResolveHitOutcome(Game(), by, u, &r);
            }
            break;
        case 6:
            // A level change puts the player elsewhere without a mode change.
            if (Living(u) && player)
            {
                const int x = 5 + static_cast<int>(rng_() % 110), y = 3 + static_cast<int>(rng_() % 34);
                PlayerPetsTeleport(Game(), u, RoomAt(x), x, y, 0, 0);
            }
            break;
        default:
            break;
        }
    }

    void Note(Unit* u, const std::string& what)
    {
        std::ostringstream o;
        o << "frame " << Game()->frameCount << " unit " << u->unitType << ":" << u->unitId << " at "
          << UnitsGetX(u) << "," << UnitsGetY(u) << " mode " << u->mode << " " << what;
        log_.push_back(o.str());
    }
    std::string Describe(Unit* u)
    {
        std::ostringstream o;
        for (Skill* s = SkillsListGetFirst(u->skills); s; s = SkillsGetNextSkill(s))
            if (SkillsGetFlags(s))
                o << "skill " << SkillsGetSkillId(s) << " flags 0x" << std::hex << SkillsGetFlags(s) << std::dec
                  << " spot " << SkillsGetTargetUnitId(s) << "," << SkillsGetTargetUnitType(s) << "; ";
        Skill* used = UnitsGetUsedSkill(u);
        o << "used " << (used ? SkillsGetSkillId(used) : -1) << " at " << UnitsGetX(u) << "," << UnitsGetY(u)
          << " points " << PathGetPointCount(UnitsGetPath(u)) << " mode end in " << FramesTo(u, EVENT_MODE_END)
          << " step in " << FramesTo(u, EVENT_MODE_STEP) << " velocity " << PathGetVelocity(UnitsGetPath(u))
          << " path target " << PathGetTargetX(UnitsGetPath(u)) << "," << PathGetTargetY(UnitsGetPath(u));
        return o.str();
    }
    std::string NotesOf(Unit* u) const
    {
        // The spaces at both ends matter: " unit 1:3 " does not match the lines of unit 1:31.
        const std::string key = " unit " + std::to_string(u->unitType) + ":" + std::to_string(u->unitId) + " ";
        std::string out;
        for (const std::string& line : log_)
            if (line.find(key) != std::string::npos)
                out += "\n  " + line;
        return out;
    }
    std::string LastNotes() const
    {
        std::string out;
        // Starts at the twelfth line from the end, so 20 lines begin at index 8. The size is
        // unsigned, and the test before the subtraction keeps a short log from wrapping round.
        for (std::size_t i = log_.size() > 12 ? log_.size() - 12 : 0; i < log_.size(); ++i)
            out += "\n  " + log_[i];
        return out;
    }

    std::vector<std::string> log_;
    // Keyed by "type:id" rather than by address, so a spot can still be named after its unit has
    // been removed.
    std::map<std::string, std::pair<int, int>> lastSpot_;
    // A fixed seed repeats the same draws on each run, so a failing step can be reached again.
    std::mt19937 rng_{20261229};
    std::map<Unit*, Masks> normal_;
};

TEST_F(SkillMovesModelCheckTest, MovesCutShortAtRandomFramesLeaveNoReservationAndNoHold)
{
    // Without its table row a skill is never seen as held by HeldSpot, and its moves would go
    // uncounted.
    for (std::int32_t skill : {kLeap, kLeapAttack, kRush, kMonsterLeap, kCharge})
        ASSERT_NE(DataTblsGetSkillsRecord(skill), nullptr) << skill;
    std::vector<Unit*> all;
    for (int i = 0; i < 2; ++i)
        all.push_back(NewPlayer());
    for (int i = 0; i < 6; ++i)
        all.push_back(NewMonster());
    for (Unit* u : all)
        ASSERT_NE(u, nullptr);
    // Counts the frames in a row that each unit has held a spot, and goes back to zero on a frame
    // without one.
    std::map<Unit*, int> heldFor;
    int moves = 0;
    for (int step = 0; step < 1500; ++step)
    {
        // Of ten values, four start a move, two interrupt a unit and four leave the frame alone,
        // so that moves also get time to run on.
        const unsigned what = rng_() % 10;
        if (what < 4)
            StartMove(all);
        else if (what < 6)
            Interrupt(all);
        Frames(1);
        const std::string broken = Check();
        if (!broken.empty())
        {
            std::string notes = LastNotes();
            for (Unit* u : Units())
                if (broken.find(" of " + std::to_string(u->unitType) + ":" + std::to_string(u->unitId) + ")") !=
                    std::string::npos)
                    notes += "\n of the spot's unit:" + NotesOf(u);
            FAIL() << "step " << step << ": " << broken << notes;
        }
        for (Unit* u : Units())
        {
            int lx = 0, ly = 0;
            if (HeldSpot(u, &lx, &ly))
            {
                // Written after Check, so when a move ends and leaves its bits behind, the next
                // Check still finds the spot from the frame before.
                lastSpot_[std::to_string(u->unitType) + ":" + std::to_string(u->unitId)] = {lx, ly};
                // Adds one only on the first frame of a hold, so a long flight counts as one move.
                moves += heldFor[u] == 0;
                ASSERT_LT(++heldFor[u], 300)
                    << "step " << step << ": unit " << u->unitType << ":" << u->unitId
                    << " held in a move for good, mode " << u->mode << " " << Describe(u) << NotesOf(u);
            }
            else
                heldFor[u] = 0;
        }
    }
    // Guards against an empty pass: if hardly any move started, the checks above would prove
    // little.
    EXPECT_GT(moves, 20) << "the sequence ran moves";

    // With everybody gone not a bit of a reservation or a footprint is left.
    for (Unit* u : Units())
        SUnitRemoveUnit(Game(), u);
    // With no units left there is nothing to explain a set bit, so this scan needs no allowance
    // for distance.
    for (int x = 0; x < kWidth; ++x)
        for (int y = 0; y < kRoomSize; ++y)
            ASSERT_EQ(CollisnGetMaskAt(RoomAt(x), x, y, kReserve), 0) << x << "," << y;
}
} // namespace

namespace
{
// Through the player's own mode and its frames: the leap flies to its spot and the spin runs its
// path hitting what it passes; both end standing, with nothing held.
TEST_F(SkillMovesModelCheckTest, APlayersLeapAndSpinCarryItThroughItsModeAndEndStanding)
{
    struct Case
    {
        std::int32_t skill;
        int tx, ty;
    };
    // The spin runs along y 10 from x 50 to 58 and passes the monster at 54,12 two subtiles to the
    // side.
    for (const Case& c : {Case{kLeap, 56, 12}, Case{kRush, 58, 10}})
    {
        SCOPED_TRACE(c.skill);
        Unit* p = NewPlayer();
        // NewPlayer puts the player at a random place, so it is moved to a fixed start.
        ASSERT_TRUE(SUnitTeleport(Game(), p, RoomAt(50), 50, 10, 1, 0));
        // Spawned without Track, so Check does not compare this monster's masks.
        Unit* passed = Spawn(kShambler, 54, 12);
        ASSERT_NE(passed, nullptr);
        StatsSetUnitStat(passed, 7, 10000 << 8, 0);
        StatsSetUnitStat(passed, 6, 10000 << 8, 0);
        SkillsSetLeftSkill(p, c.skill, 0xFFFFFFFF);
        ASSERT_EQ(Run(p, Point(0x05, c.tx, c.ty)), 0);
        int lx = 0, ly = 0;
        // The arrival is measured against the spot the skill itself holds, read here while the
        // move is running, and not against tx, ty.
        ASSERT_TRUE(HeldSpot(p, &lx, &ly));
        int frames = 0;
        // Leaves early once the player stands; after 120 frames without that, the mode check below
        // fails.
        for (; frames < 120 && p->mode != PLRMODE_STAND; ++frames)
        {
            Frames(1);
            ASSERT_EQ(Check(), "") << "frame " << frames;
        }
        EXPECT_EQ(p->mode, PLRMODE_STAND) << "the move's mode ended";
        // The two distances are added, so one subtile off on one axis passes and one off on both
        // does not.
        EXPECT_LE(std::abs(UnitsGetX(p) - lx) + std::abs(UnitsGetY(p) - ly), 1) << "it came to its spot";
        EXPECT_FALSE(HeldSpot(p, &lx, &ly));
        if (c.skill == kRush)
            EXPECT_LT(StatsGetUnitStat(passed, 6, 0), 10000 << 8) << "the spin struck the unit it passed";
        Forget(p);
        SUnitRemoveUnit(Game(), p);
        SUnitRemoveUnit(Game(), passed);
    }
}
} // namespace
