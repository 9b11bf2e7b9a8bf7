// What client monsters make on their own in a small world of rooms with collision maps: their
// footprint in the map as they walk, die and come back; the mode's missile on its attack
// frame; death reactions by class and by modifier; the linked missile; a boss's death effect;
// the slow turn of a townsman toward the player; a burrower going under and coming up; the
// classes' own ends of their modes; their lights.
#include "skill_fx_fixture.h"

#include <algorithm>
#include <cstdlib>

#include "client/looks/particle_motion.h"
#include "client/game/event_effects.h"
#include "client/units/unit_modes.h"
#include "model/paths/dynamic_path.h"
#include "model/stats/stat_ids.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"

namespace
{
class MonsterMissiles : public SkillFxTest
{
  protected:
    static MonStatsRecord* Stats(std::int32_t cls)
    {
        return const_cast<MonStatsRecord*>(DataTblsGetMonStatsRecord(cls));
    }
    // A class with the shambler's looks and animations (placeholder rows hold only their id).
    static void LikeTheShambler(std::uint32_t cls)
    {
        MonStatsRecord* row = Stats(static_cast<std::int32_t>(cls));
        row->wMonStatsEx = Stats(0)->wMonStatsEx;
        row->dwCode = Stats(0)->dwCode;
        row->nBaseId = static_cast<std::int16_t>(cls);
    }
    CUnit* Made(std::uint32_t id, std::int32_t x, std::int32_t y, std::uint32_t cls = 0,
                std::initializer_list<std::uint8_t> mods = {}, bool unique = false)
    {
        std::uint8_t modifiers[CMONSTER_MODIFIERS] = {};
        std::copy(mods.begin(), mods.end(), modifiers);
        CMonsterCreateRecord r;
        r.id = id, r.classId = cls, r.x = x, r.y = y;
        CUnit* u = CUnitCreateMonster(r, nullptr, modifiers, 0, 0, false);
        EXPECT_NE(u, nullptr);
        if (!u)
            return nullptr;
        u->room = world_.rooms[static_cast<std::size_t>(x / 100)].get();
        CMonsterSetFlag(u, CMONSTER_F_MODIFIERS, unique);
        seen().clear();
        Sounds();
        return u;
    }
    static void Event(CUnit* u, int event, std::initializer_list<std::uint32_t> words)
    {
        ModeEventParams p;
        int i = 0;
        for (std::uint32_t w : words)
            p.word[i++] = w;
        CMonsterHandleModeEvent(event, u, &p);
    }
    static std::vector<std::int32_t> Classes()
    {
        std::vector<std::int32_t> out;
        for (const SeenMissile& s : seen())
            out.push_back(s.classId);
        return out;
    }
    static std::vector<std::int32_t> SoundIds()
    {
        std::vector<std::int32_t> out;
        for (const UnitSoundRequest& r : Sounds())
            out.push_back(r.id);
        return out;
    }
    std::uint16_t MaskAt(std::int32_t x, std::int32_t y)
    {
        return CollisnGetMaskAt(world_.rooms[static_cast<std::size_t>(x / 100)].get(), x, y, 0xFFFF);
    }
};
using Ids = std::vector<std::int32_t>;
} // namespace

// The monster bit follows it through the map; death leaves the corpse bit instead; a later
// event brings the monster back; it goes with the unit.
TEST_F(MonsterMissiles, AMonstersFootprintFollowsItThroughTheCollisionMap)
{
    CUnit* m = Made(10, 30, 30);
    ASSERT_NE(m, nullptr);
    CMonsterSyncFootprint(m);
    EXPECT_TRUE(MaskAt(30, 30) & CMONSTER_FOOTPRINT_BIT);
    m->x = 40;
    CMonsterDoFrame(m);
    EXPECT_FALSE(MaskAt(30, 30) & CMONSTER_FOOTPRINT_BIT) << "the old place is free";
    EXPECT_TRUE(MaskAt(40, 30) & CMONSTER_FOOTPRINT_BIT);
    // A neighbour's footprint is its own: the other's leaving keeps it.
    CUnit* other = Made(11, 60, 30);
    CMonsterSyncFootprint(other);
    Event(m, 8, {0, 0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(MaskAt(40, 30) & CMONSTER_FOOTPRINT_BIT) << "dead, it left the map";
    EXPECT_TRUE(MaskAt(40, 30) & CMONSTER_CORPSE_BIT);
    EXPECT_TRUE(MaskAt(60, 30) & CMONSTER_FOOTPRINT_BIT);
    Event(m, 7, {40, 30, 50});
    EXPECT_TRUE(MaskAt(40, 30) & CMONSTER_FOOTPRINT_BIT) << "back to life";
    EXPECT_FALSE(MaskAt(40, 30) & CMONSTER_CORPSE_BIT);
    RemoveUnit(10, CUNIT_MONSTER);
    EXPECT_EQ(MaskAt(40, 30) & (CMONSTER_FOOTPRINT_BIT | CMONSTER_CORPSE_BIT), 0);
    RemoveUnit(11, CUNIT_MONSTER);
    EXPECT_EQ(MaskAt(60, 30) & CMONSTER_FOOTPRINT_BIT, 0);
}

// The shambler's first attack lands on frame 8: its missile then, once, aimed at its target;
// a monster of base class 63 fires aip3 more about the point, 5 subtiles off on each axis.
TEST_F(MonsterMissiles, TheAttackFrameFiresTheModesMissileAtTheTarget)
{
    struct Case
    {
        std::int16_t base, aip3;
        std::size_t missiles;
    } cases[] = {{0, 0, 1}, {63, 3, 4}};
    for (const Case& c : cases)
    {
        Stats(0)->wMissile[0] = static_cast<std::uint16_t>(kMissile);
        Stats(0)->nBaseId = c.base;
        Stats(0)->nAiParam[2][0] = c.aip3;
        CUnit* m = Made(20, 40, 50);
        ASSERT_NE(m, nullptr);
        Event(m, 10, {CUNIT_PLAYER, player_->id});
        ASSERT_EQ(m->mode, CMON_A1);
        int frameOfShot = -1;
        for (int f = 0; f < 40 && m->mode == CMON_A1; ++f)
        {
            CMonsterDoFrame(m);
            if (frameOfShot < 0 && !seen().empty())
                frameOfShot = m->animPos >> 8;
        }
        EXPECT_EQ(frameOfShot, 8) << c.base;
        ASSERT_EQ(seen().size(), c.missiles) << c.base;
        EXPECT_EQ(seen()[0].classId, kMissile);
        EXPECT_EQ(std::make_pair(seen()[0].targetX, seen()[0].targetY), std::make_pair(50, 50));
        EXPECT_EQ(FindLinkedUnit(seen()[0].unit), m) << "the monster owns it";
        for (std::size_t i = 1; i < seen().size(); ++i)
        {
            EXPECT_EQ(std::abs(seen()[i].targetX - 50), 5) << i;
            EXPECT_EQ(std::abs(seen()[i].targetY - 50), 5) << i;
        }
        RemoveUnit(20, CUNIT_MONSTER);
    }
    // No target and no path point: nothing to aim at.
    CUnit* m = Made(21, 40, 50);
    Event(m, 10, {6, 0});
    for (int f = 0; f < 20; ++f)
        CMonsterDoFrame(m);
    EXPECT_TRUE(seen().empty());
}

// Death reactions of a few classes: missiles at the body, sounds and overlays.
TEST_F(MonsterMissiles, DeathMakesTheClassesMissilesSoundsAndOverlays)
{
    struct Case
    {
        std::int16_t base;
        Ids missiles, sounds;
        std::int32_t overlay;
    } cases[] = {
        {570, {614}, {}, -1}, {425, {470}, {790}, -1}, {461, {}, {2419}, 204}, {118, {}, {}, 184}, {0, {}, {}, -1},
    };
    std::uint32_t id = 30;
    for (const Case& c : cases)
    {
        Stats(0)->nBaseId = c.base;
        CUnit* m = Made(id++, 40, 50);
        ASSERT_NE(m, nullptr);
        ClientResetEffectCounts();
        Event(m, 8, {0, 0, 0, 0, 0, 0, 0});
        EXPECT_EQ(Classes(), c.missiles) << c.base;
        const Ids sounds = SoundIds();
        for (std::int32_t s : c.sounds)
            EXPECT_NE(std::find(sounds.begin(), sounds.end(), s), sounds.end()) << c.base << " sound " << s;
        EXPECT_EQ(ClientGetEffectCounts().lastOverlay, c.overlay) << c.base;
    }
}

// The dead message leaves base class 435's missile with the corpse, made inactive at once.
TEST_F(MonsterMissiles, TheDeadMessageLeavesBaseClass435sMissileInactive)
{
    for (std::int16_t base : {435, 0})
    {
        Stats(0)->nBaseId = base;
        CUnit* m = Made(static_cast<std::uint32_t>(40 + base), 40, 50);
        ASSERT_NE(m, nullptr);
        Event(m, 8, {0, 0, 0, 0, 0, 0, 0});
        EXPECT_TRUE(seen().empty()) << "the death itself makes none";
        Event(m, 9, {});
        if (base == 0)
        {
            EXPECT_TRUE(seen().empty());
            continue;
        }
        ASSERT_EQ(Classes(), Ids{424});
        EXPECT_EQ(seen()[0].x, m->x);
        EXPECT_EQ(seen()[0].y, m->y);
        EXPECT_TRUE(seen()[0].unit->flags1 & CUNIT_F1_INACTIVE);
        seen().clear();
    }
}

// Modifier death reactions on the fourth frame of the death, uniques only where it says so.
TEST_F(MonsterMissiles, ModifiersReactOnTheFourthFrameOfTheDeath)
{
    struct Case
    {
        std::uint8_t mod;
        bool unique;
        Ids missiles;
    } cases[] = {
        {9, true, {117, 117, 117, 117, 117, 82, 82, 82, 82, 82}},
        {9, false, {}},
        {32, false, {42}},
        {10, false, {155}},
        {55, true, {}}, // an id past the table
    };
    std::uint32_t id = 40;
    for (const Case& c : cases)
    {
        CUnit* m = Made(id++, 40, 50, 0, {c.mod}, c.unique);
        ASSERT_NE(m, nullptr);
        Event(m, 8, {0, 0, 0, 0, 0, 0, 0});
        seen().clear();
        // The first whole frame on 4 fires; the death's own speed is one frame a frame.
        while ((m->animPos >> 8) < 5)
        {
            const std::size_t before = seen().size();
            CMonsterDoFrame(m);
            if (seen().size() > before)
                EXPECT_EQ(m->animPos >> 8, 4) << int(c.mod);
        }
        EXPECT_EQ(Classes(), c.missiles) << int(c.mod) << (c.unique ? " unique" : "");
    }
}

// A class with a linked missile makes one at set-up (here its class change, once the monster
// stands in a room); each is the other's owner, and its attack frame with missile 406 ends the
// old one and makes a new one.
TEST_F(MonsterMissiles, ALinkedMissileIsTheMonstersOwnerAndComesAgainOnItsAttack)
{
    LikeTheShambler(497);
    Stats(497)->wMissile[0] = 406;
    CUnit* m = Made(50, 40, 50);
    ASSERT_NE(m, nullptr);
    CMonsterChangeClass(m, 497);
    ASSERT_EQ(seen().size(), 1u);
    CUnit* first = seen()[0].unit;
    const Ids linked = {406, 410, 415, 418, 421};
    EXPECT_NE(std::find(linked.begin(), linked.end(), seen()[0].classId), linked.end());
    EXPECT_EQ(FindLinkedUnit(first), m);
    EXPECT_EQ(FindLinkedUnit(m), first);
    EXPECT_TRUE(first->flags2 & CUNIT_F2_MISSILE_HIDDEN);
    const std::uint32_t firstId = first->id;
    seen().clear();
    Event(m, 10, {CUNIT_PLAYER, player_->id});
    for (int f = 0; f < 40 && m->mode == CMON_A1; ++f)
        CMonsterDoFrame(m);
    ASSERT_GE(seen().size(), 1u);
    CUnit* again = FindLinkedUnit(m);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->id, firstId);
    EXPECT_EQ(FindLinkedUnit(again), m);
}

// Modifier 22 starts the boss's death effect at the end of the death event, for a boss class
// only; others and other modes start nothing.
TEST_F(MonsterMissiles, ABossesDeathStartsItsEventEffect)
{
    EventEffectsReset();
    LikeTheShambler(156);
    struct Case
    {
        std::uint32_t cls;
        std::initializer_list<std::uint8_t> mods;
        int event;
        bool effect;
    } cases[] = {{156, {22}, 8, true}, {156, {}, 8, false}, {156, {22}, 7, false}, {0, {22}, 8, false}};
    std::uint32_t id = 60;
    for (const Case& c : cases)
    {
        CUnit* m = Made(id++, 40, 50, c.cls, c.mods, true);
        ASSERT_NE(m, nullptr);
        const std::uint32_t before = EventEffectsGetView().missiles;
        Event(m, c.event, {40, 50, 0, 0, 0, 0, 0});
        EXPECT_EQ(EventEffectsGetView().missiles > before, c.effect) << c.cls << " event " << c.event;
    }
}

// A townsman standing near the player turns toward it a few directions a frame, not at once;
// one always selectable or far away stays as it is.
TEST_F(MonsterMissiles, ATownsmanNearThePlayerTurnsTowardItGradually)
{
    Stats(0)->dwFlags |= MONSTATS_FLAG_INTERACT;
    struct Case
    {
        std::int32_t x;
        std::uint32_t flags;
        bool turns;
    } cases[] = {{47, 0, true}, {47, 0x200, false}, {30, 0, false}};
    std::uint32_t id = 70;
    for (const Case& c : cases)
    {
        CUnit* m = Made(id++, c.x, 50);
        ASSERT_NE(m, nullptr);
        m->flags1 |= c.flags;
        CMonsterData* d = CMonsterGetData(m);
        const std::int32_t toward =
            PathGetDirectionPrecise(d->path.px, d->path.py, (50u << 16) | 0x8000u, (50u << 16) | 0x8000u) & 63;
        d->path.direction = d->path.newDirection = static_cast<std::uint8_t>((toward + 32) & 63); // away
        int turned = 0;
        std::uint8_t last = d->path.direction;
        for (int f = 0; f < 300; ++f)
        {
            CMonsterDoFrame(m);
            const int step = std::abs(int(d->path.direction) - int(last));
            EXPECT_LE(std::min(step, 64 - step), 8) << "frame " << f;
            turned += d->path.direction != last;
            last = d->path.direction;
        }
        if (c.turns)
        {
            EXPECT_GT(turned, 1) << "more than one step";
            EXPECT_EQ(int(d->path.direction), toward);
        }
        else
            EXPECT_EQ(turned, 0) << c.x << " " << c.flags;
        RemoveUnit(m->id, CUNIT_MONSTER);
    }
}

// A burrower (base class 110, its base row ending its modes itself) goes under with event 12:
// hidden, out of the map, sinking; it travels under in that mode; events 14 and 10 bring it up
// with its mark in the map, rising, and the mark goes when it goes under again or is removed.
TEST_F(MonsterMissiles, ABurrowerGoesUnderTravelsAndComesUp)
{
    LikeTheShambler(110);
    Stats(110)->nSplClientEnd = 1;
    CUnit* m = Made(80, 30, 30, 110);
    ASSERT_NE(m, nullptr);
    CMonsterSyncFootprint(m);
    ASSERT_TRUE(MaskAt(30, 30) & CMONSTER_FOOTPRINT_BIT);
    constexpr std::uint32_t kShown = CUNIT_F1_SELECTABLE | CUNIT_F1_ATTACKABLE | 0x8;

    Event(m, 12, {32, 30});
    EXPECT_EQ(m->mode, CMON_S1);
    EXPECT_EQ(m->flags1 & kShown, 0u);
    EXPECT_FALSE(MaskAt(30, 30) & CMONSTER_FOOTPRINT_BIT) << "under the ground it blocks nothing";
    const ParticleMotion* motion = GfxGetMotionRecord(m);
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(motion->stop[2], 160);
    for (int f = 0; f < 120; ++f)
        CMonsterDoFrame(m);
    EXPECT_EQ(m->mode, CMON_S1) << "its mode's end keeps it under";
    EXPECT_EQ(ParticleMotionGetScreenY(m), -160) << "sunk to its stop";
    m->x = 36;
    CMonsterDoFrame(m);
    EXPECT_EQ(MaskAt(36, 30) & CMONSTER_FOOTPRINT_BIT, 0);

    for (const int up : {14, 10})
    {
        SCOPED_TRACE(up);
        if (up == 10)
        {
            Event(m, 12, {36, 30});
            EXPECT_EQ(MaskAt(36, 30) & 0x1000, 0) << "going under takes the last mark out";
            for (int f = 0; f < 100; ++f)
                CMonsterDoFrame(m);
            Event(m, up, {CUNIT_PLAYER, player_->id});
        }
        else
            Event(m, up, {36, 30});
        EXPECT_EQ(m->flags1 & kShown, kShown);
        EXPECT_EQ(MaskAt(36, 30) & CMONSTER_RISE_BITS, CMONSTER_RISE_BITS);
        for (int f = 0; f < 40; ++f)
            CMonsterDoFrame(m);
        EXPECT_EQ(ParticleMotionGetScreenY(m), 0) << "back on the ground";
        EXPECT_TRUE(MaskAt(36, 30) & CMONSTER_FOOTPRINT_BIT);
    }
    RemoveUnit(80, CUNIT_MONSTER);
    EXPECT_EQ(MaskAt(36, 30) & (CMONSTER_RISE_BITS | CMONSTER_FOOTPRINT_BIT), 0);
}

// Classes whose base row ends their modes: some keep the mode, some move on to another; the
// rest stand. Without the base row's flag every class stands.
TEST_F(MonsterMissiles, AnEndedModeFollowsTheBaseClassesOwnRule)
{
    struct Case
    {
        std::int16_t base;
        std::int32_t event, after;
        bool flag;
    } cases[] = {{403, 10, CMON_S1, true},
                 {404, 16, CMON_S1, true},
                 {110, 12, CMON_S1, true},
                 {403, 10, CMON_NU, false},
                 {0, 10, CMON_NU, true}};
    std::uint32_t id = 90;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "base " << c.base << " event " << c.event);
        LikeTheShambler(static_cast<std::uint32_t>(c.base));
        Stats(c.base)->nSplClientEnd = c.flag;
        CUnit* m = Made(id++, 40, 50, static_cast<std::uint32_t>(c.base));
        ASSERT_NE(m, nullptr);
        Event(m, c.event, {CUNIT_PLAYER, player_->id});
        const std::int32_t started = m->mode;
        for (int f = 0; f < 200 && m->mode == started; ++f)
            CMonsterDoFrame(m);
        if (c.after == started)
            for (int f = 0; f < 50; ++f)
                CMonsterDoFrame(m);
        EXPECT_EQ(m->mode, c.after);
        Stats(c.base)->nSplClientEnd = 0;
    }
}

// Base class 284's death is its own skill: skill 216 at level 1 in that skill's mode, and the
// dead message in that mode keeps it there with the skill in use.
TEST_F(MonsterMissiles, TheDeathOfBaseClass284IsItsSkill)
{
    LikeTheShambler(284);
    MonStatsRecord* row = Stats(284);
    row->nSkill[0] = 216, row->nSkillMode[0] = CMON_SQ, row->nSkillLevel[0] = 1;
    CUnit* m = Made(95, 40, 50, 284);
    ASSERT_NE(m, nullptr);
    Event(m, 8, {0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(m->mode, CMON_SQ);
    ASSERT_NE(CSkillsGetUsedSkill(m), nullptr);
    EXPECT_EQ(CSkillsGetUsedSkill(m)->id, 216);
    Event(m, 9, {});
    EXPECT_EQ(m->mode, CMON_SQ);
    EXPECT_EQ(CSkillsGetUsedSkill(m)->id, 216);
    EXPECT_FALSE(m->flags1 & CUNIT_F1_INACTIVE);
}

// The light: a unique's glow from its light modifier, run as often as the attributes come; in
// the darkened level while its event is on, a small one for every monster but allies and the
// client's own.
TEST_F(MonsterMissiles, ALightFromItsModifierAndInTheDarkenedLevel)
{
    MonStats2Record* looks = const_cast<MonStats2Record*>(DataTblsGetMonStats2Record(Stats(0)->wMonStatsEx));
    looks->nLight = 0;
    CUnit* plain = Made(100, 40, 50);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(CMonsterGetData(plain)->lightRadius, 0);
    // The light modifier glows at 7 for a unique only, whatever the class's own light.
    for (const bool unique : {true, false})
    {
        CUnit* lit = Made(unique ? 101 : 102, 40, 52, 0, {3}, unique);
        ASSERT_NE(lit, nullptr);
        CMonsterRunModifierSetup(lit);
        CMonsterRunModifierSetup(lit);
        EXPECT_EQ(CMonsterGetData(lit)->lightRadius, unique ? 7 : 0) << unique;
    }
    CMonsterData* d = CMonsterGetData(plain);
    std::uint8_t states[1 + EVENT_STATE_BYTES] = {0x9A};
    states[1 + 1] = 1;
    EventEffectsSetStateArray(states, sizeof states);
    struct Case
    {
        std::int32_t level;
        std::uint8_t align;
        std::uint32_t flags;
        std::int32_t radius;
    } cases[] = {{8, 0, 0, 3}, {7, 0, 0, 0}, {8, 1, 0, 0}, {8, 2, 0, 0}, {8, 0, CUNIT_F1_LOCAL, 0}};
    for (const Case& c : cases)
    {
        Stats(0)->nAlign = c.align;
        plain->levelId = c.level;
        plain->flags1 = (plain->flags1 & ~CUNIT_F1_LOCAL) | c.flags;
        d->lightRadius = 0;
        CMonsterCreateLight(plain);
        EXPECT_EQ(d->lightRadius, c.radius) << "level " << c.level << " align " << int{c.align};
    }
    states[1 + 1] = 0;
    EventEffectsSetStateArray(states, sizeof states);
    plain->levelId = 8, plain->flags1 &= ~CUNIT_F1_LOCAL, Stats(0)->nAlign = 0;
    d->lightRadius = 0;
    CMonsterCreateLight(plain);
    EXPECT_EQ(d->lightRadius, 0) << "the event over, the level is as light as any";
}
