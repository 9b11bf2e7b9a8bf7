// The charge routines and the charged, scattered and ringed missiles: what each entry makes
// from its row, and the seeds that give every machine the same points and paths.
#include <set>

#include "charged_fx_fixture.h"
#include "client/handlers/player_handlers.h"
#include "proto/skill_fields.h"
#include "client/skills/charged_effects.h"
#include "client/skills/skill_charges.h"
#include "client/skills/skill_unit_hooks.h"
#include "model/stats/stat_ids.h"
#include "skills/skills_missiles.h"
#include "skills/skills_shadowblade_area.h"

using namespace charged_fx;

namespace
{
class ChargedSkillFx : public ChargedFxTest
{
  protected:
    // A progressive skill whose state 12 holds its count in stat 5; missiles 1, 2, 3.
    SkillsRecord* Progressive()
    {
        // The tests keep the returned pointer and change the row between calls, so each
        // expectation depends on the columns as they stand at that call.
        SkillsRecord* r = Fx();
        SetFlag(r, SKILLS_FLAG_PROGRESSIVE, true);
        // The link that makes the charges readable: wAurastate names the state and wAurastat[0]
        // the stat in its list. A test therefore sets a count of n with
        // ClientSkillsSetStateStat(player_, 12, 5, n).
        r->wAurastate = 12, r->wAurastat[0] = 5;
        r->wCltmissilea = 1, r->wCltmissileb = 2, r->wCltmissilec = 3;
        // Each calc is ten times its missile id, so a result from the wrong column shows at once.
        r->nPrgcalc[0] = Compile("10"), r->nPrgcalc[1] = Compile("20"), r->nPrgcalc[2] = Compile("30");
        return r;
    }
};

std::set<std::pair<int, int>> Offsets(const std::vector<Made>& made)
{
    // Equal offsets collapse in the set, so its size matches the number of missiles only if no two
    // share a direction.
    std::set<std::pair<int, int>> out;
    for (const Made& m : made)
        out.emplace(m.tx - m.x, m.ty - m.y);
    return out;
}
} // namespace

TEST_F(ChargedSkillFx, TheChargeCountPicksTheMissileAndTheCalc)
{
    SkillsRecord* r = Progressive();
    // No list, 0 and 1 all give the first column, and counts above 3 stay on the third: 5 charges
    // give missile 3 and calc 30.
    struct Case
    {
        int charges; // -1 no list
        int missile, calc;
    } cases[] = {{-1, 1, 10}, {0, 1, 10}, {1, 1, 10}, {2, 2, 20}, {3, 3, 30}, {5, 3, 30}};
    for (const Case& c : cases)
    {
        // The list goes before each case, so that -1 really means no list and no count carries
        // over from the case before.
        ClientSkillsDropStateList(player_, 12);
        if (c.charges >= 0)
            ClientSkillsSetStateStat(player_, 12, 5, c.charges);
        EXPECT_EQ(ClientSkillsGetChargedMissile(player_, kSkill), c.missile) << c.charges;
        EXPECT_EQ(ClientSkillsGetChargedCalc(player_, kSkill, 1), c.calc) << c.charges;
    }
    // Without progressive, or with a state outside the table, the first column.
    ClientSkillsSetStateStat(player_, 12, 5, 3);
    // The number of states is one past the last valid id. The count of 3 is still held, so getting
    // missile 1 and not 3 shows that the count was left out.
    r->wAurastate = static_cast<std::uint16_t>(DataTblsGetStatesCount());
    EXPECT_EQ(ClientSkillsGetChargedMissile(player_, kSkill), 1);
    r->wAurastate = 12;
    SetFlag(r, SKILLS_FLAG_PROGRESSIVE, false);
    EXPECT_EQ(ClientSkillsGetChargedMissile(player_, kSkill), 1);
    EXPECT_EQ(ClientSkillsGetChargedCalc(player_, kSkill, 1), 10);
    r->wCltmissilea = kNone;
    EXPECT_EQ(ClientSkillsGetChargedMissile(player_, kSkill), -1);
    // The ids just below and just past the skill table. A missile lookup answers -1 and a calc
    // lookup answers 0.
    for (int bad : {-1, DataTblsGetSkillsCount()})
    {
        EXPECT_EQ(ClientSkillsGetChargedMissile(player_, bad), -1);
        EXPECT_EQ(ClientSkillsGetChargedCalc(player_, bad, 1), 0);
    }
}

TEST_F(ChargedSkillFx, StartsTestTheTargetTheStateAndTheCountWord)
{
    SkillsRecord* r = Fx();
    r->nCalc[0] = Compile("4");
    r->nParam[3] = 35;
    r->wAurastate = 18;
    CUnit* m = Monster(7, 40, 40);
    CSkill* used = Use();
    // 9 is neither of the values start 6 writes, so both the 4 with a target and the 0 without one
    // must come from the call.
    used->count = 9;

    Aim(m);
    EXPECT_EQ(Start(5, player_), 1);
    EXPECT_EQ(Start(10, player_), 1);
    EXPECT_EQ(Start(6, player_), 1);
    EXPECT_EQ(used->count, 4) << "calc1 with a target";
    // Cleared first so that the check below proves Do 3 set it. The refusal in town is tested the
    // same way and must leave it clear.
    player_->flags1 &= ~CUNIT_F1_DO_DONE;
    EXPECT_EQ(Do(3, player_), 1);
    EXPECT_TRUE(player_->flags1 & CUNIT_F1_DO_DONE);

    CUnit* chest = CUnitCreate(30, 1, 45, 40, CUNIT_OBJECT, 0);
    ASSERT_NE(chest, nullptr);
    Aim(chest);
    EXPECT_EQ(Start(5, player_), 0) << "not a player or monster";
    EXPECT_EQ(Start(10, player_), 0);
    Aim(m);
    MakeTown(0);
    EXPECT_EQ(Start(5, player_), 0) << "the hero stands in town";
    player_->flags1 &= ~CUNIT_F1_DO_DONE;
    EXPECT_EQ(Do(3, player_), 0);
    EXPECT_FALSE(player_->flags1 & CUNIT_F1_DO_DONE);

    Aim(nullptr, 50, 50);
    EXPECT_EQ(Start(5, player_), 0);
    EXPECT_EQ(Start(10, player_), 0);
    // Unlike starts 5 and 10, start 6 accepts a bare point; only a missing used skill makes it
    // refuse.
    EXPECT_EQ(Start(6, player_), 1);
    EXPECT_EQ(used->count, 0) << "0 without a target";
    CSkillsSetUsedSkill(player_, nullptr);
    EXPECT_EQ(Start(6, player_), 0) << "no skill in use";

    EXPECT_EQ(Start(7, player_), 1);
    // Start 7 needs a state in the row that the unit does not yet have, so setting the bit turns
    // the same call from 1 to 0.
    CUnitSetStateBit(player_, 18, true);
    EXPECT_EQ(Start(7, player_), 0) << "the unit has the state";
    r->wAurastate = kNone;
    EXPECT_EQ(Start(7, player_), 0);

    const std::int32_t rate = CStatsGetUnitStat(player_, kStatAttackRate);
    EXPECT_EQ(Start(9, player_), 1);
    EXPECT_EQ(CStatsGetUnitStat(player_, kStatAttackRate), rate + 35);
}

TEST_F(ChargedSkillFx, TheRepeatedStrikeRewindsUntilItsCountIsSpent)
{
    Fx();
    CUnit* m = Monster(7, 40, 40);
    CSkill* used = Use();
    Aim(m);
    // A count of 2 or more drops by one and rewinds, while 1 and 0 stay as they are. A count of 5
    // thus gives four rewinds, 5 to 4, 3, 2 and 1, before the animation may run on.
    struct Case
    {
        int count, left;
        bool rewound;
    } cases[] = {{1, 1, false}, {0, 0, false}, {2, 1, true}, {5, 4, true}};
    for (const Case& c : cases)
    {
        used->count = c.count;
        // Animation positions count 256 to a frame. Starting on frame 6 tells a rewind to 0 from a
        // position left alone.
        player_->player->animPos = 6 * 256;
        EXPECT_EQ(Do(4, player_), 1) << c.count;
        EXPECT_EQ(used->count, c.left) << c.count;
        EXPECT_EQ(player_->player->animPos, c.rewound ? 0 : 6 * 256) << c.count;
    }
    Aim(nullptr, 40, 40);
    EXPECT_EQ(Do(4, player_), 0) << "no target unit";
}

TEST_F(ChargedSkillFx, TheShotInASequenceLeavesEveryThirdCallAndHoldsTheSequence)
{
    SkillsRecord* r = Progressive();
    r->nPrgcalc[0] = Compile("2");
    r->nSeqinput = 4;
    Use();
    Aim(nullptr, 60, 30);
    std::string calls;
    for (int i = 0; i < 9; ++i)
    {
        // Set before every call, because the entry must clear it each time, also on the calls that
        // make no missile.
        player_->flags1 |= CUNIT_F1_DO_DONE;
        const std::size_t before = gMadeIds.size();
        EXPECT_EQ(Do(6, player_), 1);
        EXPECT_FALSE(player_->flags1 & CUNIT_F1_DO_DONE) << "the animation may call again";
        // One mark per call, x when a missile was made. With a calc of 2 the nine calls make them
        // on the first, fourth and seventh.
        calls += gMadeIds.size() > before ? 'x' : '.';
    }
    EXPECT_EQ(calls, "x..x..x..");
    ASSERT_FALSE(gMadeIds.empty());
    EXPECT_EQ(All()[0].cls, 1);
    EXPECT_EQ(std::make_pair(All()[0].tx, All()[0].ty), std::make_pair(60, 30));
    EXPECT_EQ(All()[0].height, 15);
    EXPECT_EQ(All()[0].flags & MISSILE_F_AT_XY, 0u);

    // In state 12 the sequence jumps to seqinput - 1 with 8 frames.
    CUnitSetStateBit(player_, 12, true);
    // Both values differ from the expected ones, so the jump must write them: seqinput 4 gives
    // frame 3, or 768, and the length goes from 20 frames to 8.
    player_->player->animPos = 0, player_->player->animLength = 20 * 256;
    Do(6, player_);
    EXPECT_EQ(player_->player->animPos, 3 * 256);
    EXPECT_EQ(player_->player->animLength, 8 * 256);
    r->nPrgcalc[0] = Compile("0");
    EXPECT_EQ(Do(6, player_), 0) << "a charged calc below 1";
}

TEST_F(ChargedSkillFx, TheScatterInACircleDrawsFromTheCentresXAndStopsAt4096Tries)
{
    SkillsRecord* r = Fx();
    r->wCltmissilea = static_cast<std::uint16_t>(Still(1));
    CUnit* m = Monster(7, 150, 50);
    Aim(m);
    // The expected points: r x r tries (at most 4,096) of two draws each, inside the circle
    // and inside the hero's room or the one near it.
    auto expect = [](std::int32_t cx, std::int32_t cy, std::int64_t radius)
    {
        // The points are worked out here from the seed alone, without the client's loop, so a
        // change in the number or order of its draws shows as a mismatch.
        Seed s;
        SeedInitLow(&s, static_cast<std::uint32_t>(cx));
        // A multiset, because two tries may land on the same point and each makes its own missile.
        std::multiset<std::pair<int, int>> out;
        // Radius 4 gives 16 tries and radius 64 exactly 4,096, so the limit first cuts at 65.
        // Radius 150 would otherwise make 22,500.
        const std::int64_t tries = std::min<std::int64_t>(radius * radius, 4096);
        const auto span = static_cast<std::uint32_t>(2 * radius);
        auto draw = [&]()
        {
            const std::uint32_t v = SeedStep(&s);
            // For a span above 0 both branches give the same number. A span of 0 takes the mask
            // branch, so nothing divides by zero, and radius 0 makes no tries anyway.
            return (span & (span - 1)) == 0 ? v & (span - 1) : v % span;
        };
        for (std::int64_t i = 0; i < tries; ++i)
        {
            // The x draw comes before the y draw, and a rejected point still uses up both. With
            // radius 4 the draws run 0 to 7 and the offsets 4 down to -3. The 64-bit radius keeps
            // the difference signed; 32-bit unsigned arithmetic would wrap.
            const std::int64_t dx = radius - draw(), dy = radius - draw();
            const std::int64_t x = cx + dx, y = cy + dy;
            if (dx * dx + dy * dy <= radius * radius && x >= 0 && x < 200 && y >= 0 && y < 100)
                out.emplace(static_cast<int>(x), static_cast<int>(y));
        }
        return out;
    };
    // 0 makes nothing yet still returns 1, 1 makes a single try, 4 has a span that is a power of
    // two, 5 has one that is not, and 150 passes the limit on tries.
    for (const char* radius : {"0", "1", "4", "5", "150"})
    {
        gMadeIds.clear();
        r->nPrgcalc[0] = Compile(radius);
        EXPECT_EQ(Do(9, player_), 1);
        std::multiset<std::pair<int, int>> at;
        for (const Made& x : All())
        {
            at.emplace(x.x, x.y);
            EXPECT_EQ(x.flags & MISSILE_F_AT_XY, MISSILE_F_AT_XY);
        }
        EXPECT_EQ(at, expect(150, 50, std::atoi(radius))) << radius;
        ClientMissileResetCounts();
        // This ends the life of player_ and m too, so the hero, the monster and the aim must be
        // made again before the next Do.
        CUnitFreeAllUnits();
        player_ = Hero();
        m = Monster(7, 150, 50);
        Aim(m);
    }
    // The target point without a target unit; aurarangecalc for a charged calc below 1.
    r->nPrgcalc[0] = Compile("0");
    // The radius now comes from here: 3 gives nine tries, seeded from the target point's x of 40.
    r->nAurarangecalc = Compile("3");
    Aim(nullptr, 40, 60);
    gMadeIds.clear();
    Do(9, player_);
    std::multiset<std::pair<int, int>> at;
    for (const Made& x : All())
        at.emplace(x.x, x.y);
    EXPECT_EQ(at, expect(40, 60, 3));
}

TEST_F(ChargedSkillFx, RingsWithPathsStepTheCircleAndSeedTheirPathsFromTheParameter)
{
    SkillsRecord* r = Fx();
    r->wCltmissilea = 1;
    // The index counts from 0, so this is Param2; each missile carries it plus one, 7, in v40.
    r->nParam[1] = 6;
    CUnit* m = Monster(7, 150, 50);
    // The ring has 64 positions and the step skips along it, so the count is 64 / step rounded up:
    // step 5 takes 0, 5 and so on to 60, which is 13. A step below 1 gives way to the range, and
    // if that is below 1 too the step is 1.
    struct Case
    {
        const char* step;
        const char* range;
        std::size_t count;
        std::int32_t every;
    } cases[] = {
        {"16", "0", 4, 16}, {"5", "0", 13, 5}, {"0", "16", 4, 16}, {"0", "0", 64, 1}, {"-3", "-7", 64, 1}};
    for (const Case& c : cases)
        for (int fn : {11, 83})
        {
            Fresh();
            m = Monster(7, 150, 50);
            Aim(m);
            CSkillsGetList(player_)->param = 77;
            r->nPrgcalc[0] = Compile(c.step), r->nAurarangecalc = Compile(c.range);
            EXPECT_EQ(Do(fn, player_), 1);
            ASSERT_EQ(gMadeIds.size(), c.count) << c.step << " " << fn;
            for (std::size_t i = 0; i < gMadeIds.size(); ++i)
            {
                std::int32_t ox = 0, oy = 0;
                // Missiles are made in ring order, so number i stands at position i times the
                // step: with 16, the second is at position 16.
                ClientSkillsRingOffset(static_cast<std::int32_t>(i) * c.every, &ox, &oy);
                EXPECT_EQ(std::make_pair(All()[i].tx, All()[i].ty), std::make_pair(150 + ox, 50 + oy));
            }
            for (const Made& x : All())
            {
                EXPECT_EQ(std::make_pair(x.x, x.y), std::make_pair(150, 50));
                EXPECT_EQ(x.v40, 7u) << "Param2 + 1";
                // This limit is not the parameter set above, though both are 77: the zig-zag test
                // checks the same limit without setting one.
                EXPECT_LE(x.life, 77);
            }
        }
    Aim(nullptr, 40, 40);
    EXPECT_EQ(Do(11, player_), 0) << "no target unit";
}

// The server sends the parameter in 0xA3; two clients given the same message draw the same
// paths, and another parameter draws others.
TEST_F(ChargedSkillFx, TheSameParameterGivesTheSamePathsOnTwoClients)
{
    SkillsRecord* r = Fx();
    r->wCltmissilea = 1;
    r->nPrgcalc[0] = Compile("8");
    for (int fn : {11, 83})
    {
        // The message names a skill and not a function, so the entry under test has to be put in
        // the row.
        r->wCltprgfunc[0] = static_cast<std::uint16_t>(fn);
        auto run = [&](std::uint8_t param)
        {
            Fresh();
            CUnit* m = Monster(7, 150, 50);
            // The message names its units by type and id, so it is filled in after the run has
            // made its monster.
            ProtoSkillMissileEffect f;
            f.value = param, f.skill = kSkill, f.level = 3;
            f.sourceType = CUNIT_PLAYER, f.sourceId = player_->id;
            f.targetType = CUNIT_MONSTER, f.targetId = m->id;
            const auto bytes = ProtoEncode(f);
            SCmdSkillMissileEffect(bytes.data(), static_cast<int>(bytes.size()));
            std::vector<std::vector<std::pair<int, int>>> paths;
            for (const Made& x : All())
                paths.push_back(x.path);
            return paths;
        };
        const auto first = run(0x5A), second = run(0x5A), other = run(0x5B);
        ASSERT_EQ(first.size(), 8u) << fn;
        // Without this, paths that are empty or a single point could pass the equality below and
        // prove nothing.
        EXPECT_GT(first[0].size(), 1u) << fn;
        EXPECT_EQ(first, second) << fn;
        EXPECT_NE(first, other) << fn;
    }
}

TEST_F(ChargedSkillFx, TheZigZagTurnsByItsDrawsAndStepsTwoSubtilesAPoint)
{
    SkillsRecord* r = Fx();
    r->wCltmissilea = 1;
    // A step of 64 covers the whole ring at once, which leaves only position 0 and so one missile
    // to follow.
    r->nPrgcalc[0] = Compile("64");
    CUnit* m = Monster(7, 150, 50);
    Aim(m);
    Do(83, player_);
    ASSERT_EQ(gMadeIds.size(), 1u);
    const Made& z = All()[0];
    ASSERT_FALSE(z.path.empty());
    EXPECT_LE(z.path.size(), 77u);
    // The missile lives one frame for each point of its path.
    EXPECT_EQ(static_cast<std::int32_t>(z.path.size()), z.life);
    int px = 150, py = 50;
    for (auto [x, y] : z.path)
    {
        EXPECT_LE(std::abs(x - px), 2);
        EXPECT_LE(std::abs(y - py), 2);
        // Together with the limit of 2 above, x moves by -2, 0 or 2 at each point.
        EXPECT_EQ((x - px) % 2, 0);
        EXPECT_NE(std::make_pair(x, y), std::make_pair(px, py));
        px = x, py = y;
    }
}

TEST_F(ChargedSkillFx, TheSprayNeverAimsAtItsPointAndKeepsItsOffsets)
{
    SkillsRecord* r = Fx();
    r->wCltmissilea = 1;
    r->nPrgcalc[0] = Compile("200");
    // A target x whose draws pass (0, 0), so that the rule is met.
    auto passesZero = [](std::uint32_t x)
    {
        Seed t;
        SeedInitLow(&t, x);
        for (int i = 0; i < 200; ++i)
        {
            // A draw of 20 is offset 0 once 20 is taken off. Both draws are made before the test:
            // written inside the &&, the second would be skipped when the first fails, and the
            // sequence would fall out of step.
            const bool a = SeedStep(&t) % 40 == 20, b = SeedStep(&t) % 40 == 20;
            if (a && b)
                return true;
        }
        return false;
    };
    std::int32_t tx = 101;
    while (tx < 299 && !passesZero(static_cast<std::uint32_t>(tx)))
        ++tx;
    // The search stops at 299 without a match, and then the rule for (0, 0) would go untested, so
    // the test fails here.
    ASSERT_LT(tx, 299);
    Aim(nullptr, tx, 50);
    EXPECT_EQ(Do(15, player_), 1);
    ASSERT_EQ(gMadeIds.size(), 200u);
    Seed s;
    SeedInitLow(&s, static_cast<std::uint32_t>(tx));
    for (const Made& x : All())
    {
        int ox = static_cast<int>(SeedStep(&s) % 40) - 20;
        const int oy = static_cast<int>(SeedStep(&s) % 40) - 20;
        // Draws give offsets from -20 to 19, and (0, 0) becomes (20, 0), an x that no draw gives.
        // The swap has to wait until both draws are known.
        ox = ox == 0 && oy == 0 ? 20 : ox;
        EXPECT_EQ(std::make_pair(x.tx - tx, x.ty - 50), std::make_pair(ox, oy));
        EXPECT_NE(std::make_pair(x.tx, x.ty), std::make_pair(tx, 50));
        // v40 holds the seed's low word as it stands after this missile's two draws, so the check
        // must stay in creation order.
        EXPECT_EQ(x.v40, SeedGetLow(&s));
        // y goes in the high half and x in the low. The mask stops a negative x from overwriting
        // y: x -3 and y 2 give 0x0002FFFD.
        EXPECT_EQ(x.v44, static_cast<std::uint32_t>(oy) << 16 | (static_cast<std::uint32_t>(ox) & 0xFFFF));
    }
    r->nPrgcalc[0] = Compile("0");
    EXPECT_EQ(Do(15, player_), 0);
}

TEST_F(ChargedSkillFx, EachEntryMakesItsMissilesOverlaysAndSounds)
{
    SkillsRecord* r = Fx();
    r->wCltmissilea = 1, r->wCltmissileb = 2;
    r->nPrgcalc[0] = Compile("3");
    r->nAurarangecalc = Compile("6");
    r->wPrgoverlay = static_cast<std::uint16_t>(Overlay());
    r->wPrgsound = 40;
    CUnit* m = Monster(7, 60, 30);
    Aim(m);

    // Do 10: the ring of 64 around the target at the missile's velocity.
    EXPECT_EQ(Do(10, player_), 1);
    EXPECT_EQ(gMadeIds.size(), 64u);
    EXPECT_EQ(Offsets(All()).size(), 64u);
    gMadeIds.clear();

    // Do 7: one missile in range; do 14 the same at the target point.
    player_->flags1 &= ~CUNIT_F1_DO_DONE;
    EXPECT_EQ(Do(7, player_), 1);
    EXPECT_TRUE(player_->flags1 & CUNIT_F1_DO_DONE);
    EXPECT_EQ(Do(14, player_), 1);
    ASSERT_EQ(gMadeIds.size(), 2u);
    for (const Made& x : All())
        EXPECT_EQ(std::make_tuple(x.cls, x.x, x.y), std::make_tuple(1, 60, 30));
    gMadeIds.clear();

    // Do 8: missile a standing at the point, b and the range for its own functions.
    Still(1);
    EXPECT_EQ(Do(8, player_), 1);
    ASSERT_EQ(gMadeIds.size(), 1u);
    EXPECT_EQ(std::make_tuple(All()[0].cls, All()[0].x, All()[0].y, All()[0].v4, All()[0].v6),
              std::make_tuple(1, 60, 30, 2, 6));
    gMadeIds.clear();

    // Do 5: three around the target, seeded from its x, within the half-width.
    player_->flags1 &= ~CUNIT_F1_DO_DONE;
    EXPECT_EQ(Do(5, player_), 1);
    EXPECT_TRUE(player_->flags1 & CUNIT_F1_DO_DONE);
    EXPECT_EQ(gMadeIds.size(), 3u);
    for (const Made& x : All())
        EXPECT_TRUE(std::abs(x.tx - 60) <= 6 && std::abs(x.ty - 30) <= 6);
    gMadeIds.clear();

    // Do 12 on the target, do 13 on the hero, with the charge index added.
    SetFlag(r, SKILLS_FLAG_PROGRESSIVE, true);
    r->wAurastate = 12, r->wAurastat[0] = 5;
    // Two charges give index 1, so overlay and sound are each one above the row's, with 41 for
    // sound 40. The missile column moves from a to b as well.
    ClientSkillsSetStateStat(player_, 12, 5, 2);
    // Reading the sounds also empties the list, so the two counted below come from Do 12 and Do 13
    // alone.
    Sounds();
    EXPECT_EQ(Do(12, player_), 1);
    EXPECT_TRUE(GfxHasUnitOverlay(m, Overlay(1)));
    EXPECT_EQ(Do(13, player_), 1);
    EXPECT_TRUE(GfxHasUnitOverlay(player_, Overlay(1)));
    const auto played = Sounds();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].id, 41);
    // Do 12 puts its overlay on the target but plays its sound from the hero.
    EXPECT_EQ(played[0].unitId, player_->id);

    // Refusals: without the charged missile, without a target.
    r->wCltmissileb = kNone;
    for (int fn : {5, 6, 7, 9, 10, 11, 14, 15, 83})
        EXPECT_EQ(Do(fn, player_), 0) << fn;
    Aim(nullptr, 0, 0);
    for (int fn : {4, 12, 13})
        EXPECT_EQ(Do(fn, player_), 0) << fn;
}

TEST_F(ChargedSkillFx, TheSequenceStartHoldsState12AndItEndsAfterItsExpiry)
{
    SkillsRecord* r = Fx();
    r->wPrgoverlay = static_cast<std::uint16_t>(Overlay());
    r->wPrgsound = 40;
    r->nSeqinput = 5;
    CSkill* rec = Use();
    rec->count = 4;
    EXPECT_EQ(Start(8, player_), 1);
    EXPECT_TRUE(CUnitHasState(player_, 12));
    EXPECT_TRUE(ClientSkillsHasStateList(player_, 12));
    EXPECT_EQ(rec->count, 0);
    EXPECT_TRUE(GfxHasUnitOverlay(player_, Overlay()));
    auto played = Sounds();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].unitType, 6u) << "played without a unit";

    // Again while held: no sound, the sequence at seqinput - 1, 8 frames, expiry 7.
    player_->player->animPos = 0;
    EXPECT_EQ(Start(8, player_), 1);
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(player_->player->animPos, 4 * 256);
    EXPECT_EQ(player_->player->animLength, 8 * 256);
    // Both starts fell on the same frame. Six frames later the state still holds, and on the
    // seventh ClientSkillsBeforeMove takes away both the bit and the list.
    gFrame += 6;
    ClientSkillsBeforeMove(player_);
    EXPECT_TRUE(CUnitHasState(player_, 12));
    gFrame += 1;
    ClientSkillsBeforeMove(player_);
    EXPECT_FALSE(CUnitHasState(player_, 12));
    EXPECT_FALSE(ClientSkillsHasStateList(player_, 12));

    // Without the skill's record nothing is held.
    CUnit* m = Monster(7, 60, 30);
    EXPECT_EQ(Start(8, m), 0);
    EXPECT_FALSE(CUnitHasState(m, 12));
}

// The server's nova and zig-zag nova give their missiles these paths from the same argument.
TEST_F(ChargedSkillFx, ThePathCallbacksLayTheServersPointsFromTheSameArgument)
{
    // Zero, a small value and one with its top bit set, so that a signed or shortened argument on
    // one side would show.
    for (std::uint32_t argument : {0u, 7u, 0xDEADBEEFu})
    {
        const auto wander = TwinPaths(player_, 1, ClientSkillsSeededPath, SkillsWanderPathCallback, argument);
        EXPECT_GT(wander.first.size(), 1u);
        EXPECT_EQ(wander.first, wander.second) << argument;
        const auto zigzag = TwinPaths(player_, 1, ClientSkillsZigZagPath, SkillsZigzagPathCallback, argument);
        EXPECT_GT(zigzag.first.size(), 1u);
        EXPECT_EQ(zigzag.first, zigzag.second) << argument;
    }
}

// A host's level makes counts huge: at the live bound each loop stops at its first refusal.
TEST_F(ChargedSkillFx, LoopsStopAtTheFirstCreationTheLiveBoundRefuses)
{
    SkillsRecord* r = Fx();
    r->wCltmissilea = static_cast<std::uint16_t>(Still(1));
    CUnit* m = Monster(7, 150, 50);
    MissileCreateParams p;
    p.flags = MISSILE_F_AT_XY, p.owner = player_, p.classId = 1, p.level = 1, p.x = 20, p.y = 20;
    // Fills the client up to the limit first, so that the very first missile of each entry below
    // is refused.
    while (ClientMissileCount() < CLIENT_MISSILE_MAX)
        ASSERT_NE(CreateClientMissile(p), nullptr);
    // The circle's radius 60 keeps its points in the rooms; the spray would make 2,500.
    for (auto [fn, calc] : {std::pair{9, "60"}, {11, "1"}, {15, "2500"}, {83, "1"}})
    {
        // Clears the refusals of the entry before. The live missiles must stay at the limit, or
        // the next entry would meet no refusal.
        ClientMissileResetCounts();
        r->nPrgcalc[0] = Compile(calc);
        Aim(m);
        EXPECT_EQ(Do(fn, player_), 1) << fn;
        // A loop that went on after a refusal would count one for each further try, up to 64 for
        // Do 11 and 2,500 for Do 15.
        EXPECT_EQ(ClientMissileRefusedCount(), 1u) << fn;
    }
}
