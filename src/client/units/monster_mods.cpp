// Champion and unique modifiers on the client: names, light, resistances and the modifier line.
// The ids come from the server and index tables of 43 and 44 rows, so an id past them does
// nothing. The set-up runs again with every attributes message: it starts from the class's
// values each time, so running it twice gives what running it once gives.
#include <algorithm>
#include <cstring>

#include "client/looks/light_map.h"
#include "client/looks/unit_overlay.h"
#include "client/act/world_events.h"
#include "client/act/game_act.h"
#include "client/missiles/client_missile.h"
#include "client/units/unit_fx.h"
#include "client/units/client_equipment.h"
#include "client/units/monster.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "lang/string_table.h"
#include "lang/text_format.h"
#include "model/hireling_offers.h"
#include "model/stats/stat_ids.h"
#include "tables/hirelings.h"
#include "tables/missiles.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/skills.h"

namespace
{
// The set-up and the slot handlers take ids 1 to 42. Id 0 marks an unused entry in a monster's
// modifier list, and both loops pass over it.
constexpr int kModIds = 43;
// The hireling whose name id is this one takes its name from the string after it.
constexpr std::uint16_t kHirelingNameMarker = 1057, kHirelingName = 11021;

enum class Setup : std::uint8_t
{
    None,
    Name,
    Light,
    Resists,
    SpawnCount,
    Skill,
};

// Sorts an id by what sRunSetup has to do for it. None means there is nothing to prepare, not that
// the id is idle: 10, 20 and 42 land there and still act through sRunSlot.
constexpr Setup sSetupOf(int id)
{
    switch (id)
    {
    case 1:
    case 12:
    case 16:
    case 36:
    case 37:
    case 38:
    case 39:
        return Setup::Name;
    case 3:
        return Setup::Light;
    case 8:
    case 9:
    case 17:
    case 18:
    case 23:
    case 25:
    case 27:
    case 28:
        return Setup::Resists;
    case 11:
        return Setup::SpawnCount;
    case 26:
        return Setup::Skill;
    default:
        return Setup::None;
    }
}

// String ids indexed by modifier id, where 0 means the modifier adds no word to the line. The
// strings don't run in id order: id 17 gives 3211 and id 18 gives 3210. CMonsterBuildModifierText
// checks the id against the same 44.
constexpr std::uint16_t kModNames[44] = {
    0, 0, 0,    0,    0,    3205, 3206, 3207, 3208, 3209, 0, 0, 0, 0, 0, 0, 0, 3211, 3210, 0, 0, 0,
    0, 0, 3217, 3212, 3214, 3213, 3215, 3216, 3218, 0,    0, 0, 0, 0, 0, 0, 0, 0,    0,    0, 0, 0};

// Null while the string table is not loaded, so a name set-up that runs early leaves the name as
// it was.
const UChar* sString(std::uint16_t id) { return StringTableIsLoaded() ? StringTableGet(id) : nullptr; }

// Null when the class id is outside the monster table, so callers test the row before reading it.
const MonStatsRecord* sClassRow(const CUnit* unit)
{
    return CMonsterClassIsValid(unit->classId)
               ? DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId))
               : nullptr;
}

// A null text keeps the name already stored instead of clearing it. The copy is bounded by the
// size of the name field.
void sSetName(CMonsterData* d, const UChar* text)
{
    if (text)
        UnicodeCopy(d->name, text, CMONSTER_NAME_SIZE);
}

// Tries the kinds of name in order of precedence: super unique, champion, fixed by modifier or
// class, then drawn from the seed. The first kind that applies ends the method, even when its
// string could not be found.
void sBuildName(CUnit* unit, CMonsterData* d, int id)
{
    const MonStatsRecord* row = sClassRow(unit);
    if (d->flags & CMONSTER_F_SUPER_UNIQUE)
    {
        // A record without a name string of its own falls back to string 5382. With no record at
        // all the stored name stays.
        if (const SuperUniquesRecord* su = DataTblsGetSuperUniqueRecord(d->superUniqueIndex))
            sSetName(d, sString(su->wName ? su->wName : 5382));
        return;
    }
    if (d->flags & CMONSTER_F_CHAMPION_NAMED)
    {
        // The champion's word depends on the modifier being set up. Ids without a row here, such
        // as 1, take 11087, and a later id in the monster's list can build the name again with its
        // own word.
        static constexpr std::pair<int, std::uint16_t> kWords[] = {
            {16, 3220}, {36, 11084}, {37, 11085}, {38, 11086}};
        std::uint16_t word = 11087;
        for (const auto& [mod, str] : kWords)
            if (mod == id)
                word = str;
        const UChar* pattern = sString(11072);
        if (pattern && row)
        {
            UChar out[CMONSTER_NAME_SIZE];
            UnicodeFormatTyped(out, CMONSTER_NAME_SIZE, pattern, {sString(word), sString(row->wNameStr)});
            sSetName(d, out);
        }
        return;
    }
    // The same seed, the same name.
    SeedInitLow(&d->seed, d->nameSeed);
    if (id == 12)
    {
        sSetName(d, sString(3111));
        return;
    }
    // Pairs of class id and string id: these monsters carry a set name, so nothing is drawn for
    // them.
    static constexpr std::pair<std::uint32_t, std::uint16_t> kFixed[] = {
        {156, 3021}, {211, 3054}, {242, 3062}, {243, 3060},  {256, 1014}, {333, 3060}, {544, 3061},
        {704, 3062}, {705, 3060}, {706, 1014}, {707, 11154}, {708, 3054}, {709, 3061}};
    for (const auto& [cls, str] : kFixed)
        if (unit->classId == cls)
        {
            sSetName(d, sString(str));
            return;
        }
    // Prefix, suffix, the chance below and the appellation share one seed, so the order of these
    // calls is part of the result. Swapping two of them would change the names.
    const UChar* prefix = DataTblsGetUniqueNamePrefix(&d->seed);
    const UChar* suffix = DataTblsGetUniqueNameSuffix(&d->seed);
    UChar out[CMONSTER_NAME_SIZE] = {};
    if (const UChar* pattern = sString(1721))
        UnicodeFormatTyped(out, CMONSTER_NAME_SIZE, pattern, {prefix, suffix});
    // Remainders 0 to 49 out of 0 to 99 add an appellation, which is half of them. The longer text
    // replaces the one in out; if its pattern is missing, the shorter name stands.
    if (SeedStep(&d->seed) % 100 < 50)
    {
        const UChar* appellation = DataTblsGetUniqueNameAppellation(&d->seed);
        if (const UChar* pattern = sString(1722))
            UnicodeFormatTyped(out, CMONSTER_NAME_SIZE, pattern, {prefix, suffix, appellation});
    }
    // With neither pattern loaded out is still empty, and the stored name is kept.
    if (out[0])
        sSetName(d, out);
}

// Replaces the monster's light. The old one is removed first, because set-up can reach this more
// than once and the lights would otherwise pile up.
void sModLight(CUnit* unit, CMonsterData* d)
{
    if (d->light)
        RemoveLight(d->light);
    // Cleared at once, since a monster that is no named champion and has no class row gets no new
    // light, and the field would keep pointing at the removed one.
    d->light = nullptr;
    const MonStatsRecord* row = sClassRow(unit);
    if (d->flags & CMONSTER_F_CHAMPION_NAMED)
    {
        // Each colour is the low byte of one draw. Separate variables fix the order red, green,
        // blue; as arguments of a single call the draws could be evaluated in any order.
        const auto red = static_cast<std::uint8_t>(SeedStep(&d->seed)),
                   green = static_cast<std::uint8_t>(SeedStep(&d->seed)),
                   blue = static_cast<std::uint8_t>(SeedStep(&d->seed));
        d->light = CreateLight(unit, LIGHT_MOVING, 7, 255, red, green, blue);
    }
    else if (row)
    {
        const MonStats2Record* looks = DataTblsGetMonStats2Record(row->wMonStatsEx);
        d->light = CreateLight(unit, LIGHT_MOVING, 7, 255, looks->nLightR, looks->nLightG, looks->nLightB);
    }
    if (d->light)
        d->lightRadius = 7;
}

// Working copy of the six resistances, raised in memory and written to the stats once at the end.
// CMonsterRunModifierSetup fills it by position, so the order of the fields must match the order
// there.
struct Resists
{
    std::int32_t fire, lightning, cold, poison, physical, magic;
};

// Applies one modifier's raises to the working values. A resistance of 100 or more counts as full,
// and a monster that already has two full ones gets no further raise.
void sModResists(Resists& v, std::int32_t& defense, int id)
{
    // Stands before the count of full resistances, so defense doubles even when the raises are
    // skipped.
    if (id == 28)
        defense *= 2;
    int n = 0;
    for (std::int32_t r : {v.fire, v.lightning, v.cold, v.poison, v.physical, v.magic})
        n += r >= 100;
    if (n > 1)
        return;
    // Keeps n current while raising, so the later steps of the same modifier see a resistance that
    // has just become full.
    auto raise = [&](std::int32_t& r, std::int32_t by)
    {
        r += by;
        n += r >= 100;
    };
    switch (id)
    {
    // Cold, fire and lightning rise in turn until two resistances are full. With cold 60, fire 70,
    // lightning 50 and the rest below 100, cold reaches 100 and fire 110, so lightning stays at
    // 50.
    case 8:
        if (v.cold < 100)
            raise(v.cold, 40);
        if (n < 2 && v.fire <= 99)
            raise(v.fire, 40);
        if (n < 2 && v.lightning <= 99)
            raise(v.lightning, 40);
        break;
    // The single raises don't test the value they change: fire 30 becomes 105, and fire 100
    // becomes 175 if it is the one full resistance.
    case 9:
        v.fire += 75;
        break;
    case 17:
        v.lightning += 75;
        break;
    case 18:
        v.cold += 75;
        break;
    case 23:
        v.poison += 75;
        break;
    case 25:
        v.magic += 20;
        break;
    // Values below 75 gain 20 and so end at 94 at most. This modifier therefore never makes a
    // resistance full.
    case 27:
        if (v.cold < 75)
            raise(v.cold, 20);
        if (n < 2 && v.fire < 75)
            raise(v.fire, 20);
        if (n < 2 && v.lightning < 75)
            raise(v.lightning, 20);
        break;
    case 28:
        v.physical += 50;
        break;
    default:
        break;
    }
}

// Carries out one id's set-up step. Names, lights, resistances and the skill need the monster's
// modifier flag; the spawn count is reset without it. Resistances and defense go through the
// references, and the caller stores them.
void sRunSetup(CUnit* unit, CMonsterData* d, int id, bool unique, Resists& resists, std::int32_t& defense,
               bool& resistsTouched)
{
    if (id <= 0 || id >= kModIds)
        return;
    switch (sSetupOf(id))
    {
    case Setup::Name:
        if (unique)
            sBuildName(unit, d, id);
        break;
    case Setup::Light:
        if (unique)
            sModLight(unit, d);
        break;
    case Setup::Resists:
        if (unique)
        {
            sModResists(resists, defense, id);
            // Set even if no value was raised; it tells the caller that the working values are to
            // be written.
            resistsTouched = true;
        }
        break;
    case Setup::SpawnCount:
        d->spawnCount = 0;
        break;
    case Setup::Skill:
        if (unique)
            CSkillsSetBaseLevel(unit, 184, 1, 0);
        break;
    case Setup::None:
        break;
    }
}
} // namespace

// Runs the set-up steps of a monster's modifiers. The working values gather the effect of all
// steps before any stat is written, so each step sees what the earlier ones raised.
void CMonsterRunModifierSetup(CUnit* unit)
{
    CMonsterData* d = CMonsterGetData(unit);
    if (!d)
        return;
    ++d->modifierSetups;
    // A zero in the first entry stands for an empty list, and then ids 1 to 4 don't run either.
    // The counter above has gone up all the same.
    if (d->modifiers[0] == 0)
        return;
    const bool unique = (d->flags & CMONSTER_F_MODIFIERS) != 0;
    // The raises start from the class's values for the difficulty, never from earlier raises.
    const MonStatsRecord* row = sClassRow(unit);
    // The resistance columns are indexed by difficulty, so anything above 2 is held at 2.
    const int diff = static_cast<int>(std::min<std::uint32_t>(GetGameDifficulty(), 2));
    Resists v{};
    if (row)
        v = {row->nResFi[diff], row->nResLi[diff], row->nResCo[diff],
             row->nResPo[diff], row->nResDm[diff], row->nResMa[diff]};
    // Defense is read from the stat once and remembered, because the end of this method writes the
    // same stat. Reading it again on each run would let id 28 turn 100 into 200, then 400.
    if (!d->baseDefenseKnown)
    {
        d->baseDefense = CStatsGetUnitStat(unit, kStatDefense);
        d->baseDefenseKnown = true;
    }
    std::int32_t defense = d->baseDefense;
    bool touched = false;
    // Ids 1 to 4 run for every monster that gets this far, whether or not its list holds them. Of
    // these, 1 builds the name and 3 makes the light.
    for (int id = 1; id <= 4; ++id)
        sRunSetup(unit, d, id, unique, v, defense, touched);
    // The order of the list matters for resistances. If all start at 50, ids 9, 17 and 18 in that
    // order bring fire and lightning to 125, and 18 then finds two full ones and leaves cold at
    // 50.
    for (std::uint8_t id : d->modifiers)
        sRunSetup(unit, d, id, unique, v, defense, touched);
    // Without a resistance modifier the stats keep the values they have.
    if (touched)
    {
        CStatsSetUnitStat(unit, kStatResistFire, v.fire);
        CStatsSetUnitStat(unit, kStatResistLightning, v.lightning);
        CStatsSetUnitStat(unit, kStatResistCold, v.cold);
        CStatsSetUnitStat(unit, kStatResistPoison, v.poison);
        CStatsSetUnitStat(unit, kStatResistPhysical, v.physical);
        CStatsSetUnitStat(unit, kStatResistMagic, v.magic);
        CStatsSetUnitStat(unit, kStatDefense, defense);
    }
}

namespace
{
std::int32_t sLevel(CUnit* unit) { return CStatsGetUnitStat(unit, kStatLevel); }

void sAtPoint(CUnit* unit, std::int32_t missile, std::int32_t x, std::int32_t y)
{
    CreateClientMissileArgs(unit, missile, x, y, 0, 1);
}

// Places the missile on the monster's own position and on its four diagonal neighbours.
void sAtFivePoints(CUnit* unit, std::int32_t missile)
{
    static constexpr std::int32_t kPoints[5][2] = {{0, 0}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (const auto& p : kPoints)
        sAtPoint(unit, missile, unit->x + p[0], unit->y + p[1]);
}

void sFromMonster(CUnit* unit, std::int32_t missile, std::int32_t level)
{
    CreateMissileAt(unit, missile, unit->x, unit->y, 0, level);
}

// Two wandering missiles toward each of the four neighbours; the bolts of class 195 only from
// a monster whose last hit set its health flag.
void sWanderingMissiles(CUnit* unit, CMonsterData* d, std::int32_t missile, std::int32_t level)
{
    if (missile == 195 && !(d->flags & CMONSTER_F_HEALTH_BIT))
        return;
    static constexpr std::int32_t kNear[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (const auto& n : kNear)
        for (std::uint32_t argument : {0u, 1u})
        {
            MissileCreateParams p;
            p.flags = MISSILE_F_AT_XY | MISSILE_F_TARGET_XY;
            p.owner = unit;
            p.classId = missile;
            p.x = unit->x, p.y = unit->y;
            p.targetX = unit->x + n[0], p.targetY = unit->y + n[1];
            // Half of level 1 is 0, so a zero level is raised to 1.
            p.level = level ? level : 1;
            // The argument 0 or 1 is all that tells the two missiles of a pair apart. Class 321
            // gets no callback, so both of its missiles start with the same parameters.
            if (missile != 321)
                p.callback = ClientSkillsSeededPathCallback, p.callbackArgument = argument;
            CreateClientMissile(p);
        }
}

// The speed comes from the row of speedOf, which need not be the missile fired: id 18 fires 194 at
// the speed of 119.
void sRing(CUnit* unit, std::int32_t missile, std::int32_t speedOf)
{
    UnitFxMissileRing(unit, unit, missile, -1, 0, sLevel(unit), DataTblsGetMissileVelocity(speedOf, 0));
}

// One modifier's handler of a slot: death means mode 0, get hit mode 3; a frame is the whole
// frame the animation is on, so a handler runs each game frame the animation spends on it.
void sRunSlot(CUnit* unit, CMonsterData* d, int id, int slot, bool unique)
{
    // The position keeps 8 bits of fraction, so 1100 >> 8 is frame 4, as is everything from 1024
    // to 1279.
    const std::int32_t mode = unit->mode, frame = unit->animPos >> 8;
    const bool death = mode == CMON_DT, deathFrame4 = death && frame == 4;
    // Slot and id are packed into one number. Ids stay below 43, so 64 per slot keeps the pairs
    // apart: slot 2 with id 9 is 137.
    switch (slot * 64 + id)
    {
    case 2 * 64 + 9:
        if (unique && deathFrame4)
        {
            sAtFivePoints(unit, 117);
            sAtFivePoints(unit, 82);
            UnitFxSound(2458, unit, 0);
        }
        break;
    case 2 * 64 + 31:
        if (unique && deathFrame4)
        {
            sAtFivePoints(unit, 82);
            UnitFxSound(2458, unit, 0);
        }
        break;
    case 2 * 64 + 32:
        if (deathFrame4)
            sFromMonster(unit, 42, 1);
        break;
    case 2 * 64 + 33:
        if (deathFrame4)
        {
            const MonStatsRecord* row = sClassRow(unit);
            const int diff = static_cast<int>(std::min<std::uint32_t>(GetGameDifficulty(), 2));
            // The first AI parameter picks an extra missile: 1 gives 427, anything higher 428,
            // zero or less none. Missile 426 follows in each case.
            const std::int32_t aip1 = row ? row->nAiParam[0][diff] : 0;
            if (aip1 >= 1)
                sFromMonster(unit, aip1 == 1 ? 427 : 428, 1);
            sFromMonster(unit, 426, 1);
        }
        break;
    case 2 * 64 + 10:
        if (deathFrame4)
            sFromMonster(unit, 155, sLevel(unit));
        break;
    case 2 * 64 + 18:
        if (unique && deathFrame4)
            sRing(unit, 194, 119);
        break;
    case 2 * 64 + 42:
        // There is no frame test, so each call during the death mode fires another ring.
        if (death)
            sRing(unit, 90, 90);
        break;
    case 2 * 64 + 11:
        // The mode is tested first, so the seed moves only while the monster is in that mode. Each
        // spawn adds 4 to the count; from 0 the last one allowed is at 96, which brings it to 100
        // and ends the spawning.
        if (mode == CMON_DD && SeedStep(&d->seed) % 100 == 0 && d->spawnCount <= 99)
        {
            CMonsterSpawnNearUnit(unit, 227, 4);
            d->spawnCount += 4;
        }
        else if (death && frame == 13)
        {
            // The old overlays go first; clearing after the two calls below would take the new
            // ones away too.
            GfxRemoveAllUnitOverlays(unit);
            GfxAddUnitOverlay(unit, 52, 5, 0, 0, 0, 0, 0);
            GfxAddUnitOverlay(unit, 156, 5, 0, 0, 0, 0, 0);
            d->frameEvent = 0;
        }
        break;
    case 2 * 64 + 17:
    case 0 * 64 + 23:
        if (unique && mode == CMON_GH && frame == 2)
            sWanderingMissiles(unit, d, 195, sLevel(unit) >> 1);
        break;
    // The counterpart of slot 2 for id 17: that one needs the get hit mode and this one any other,
    // so the two slots don't both fire in the same mode.
    case 3 * 64 + 17:
        if (unique && mode != CMON_GH)
            sWanderingMissiles(unit, d, 195, sLevel(unit) >> 1);
        break;
    // Needs neither the modifier flag nor the health flag, which sWanderingMissiles asks for with
    // missile 195 alone.
    case 2 * 64 + 20:
        if ((death || mode == CMON_GH) && frame == 2)
            sWanderingMissiles(unit, d, 225, sLevel(unit));
        break;
    // Tests neither mode nor frame, so it acts each time slot 2 is run.
    case 2 * 64 + 40:
        sAtPoint(unit, 117, unit->x, unit->y);
        sAtPoint(unit, 545, unit->x, unit->y);
        UnitFxSound(2458, unit, 0);
        break;
    case 1 * 64 + 22:
        WorldEventBossDeath(unit); // it knows the bosses and the mode each dies in
        break;
    default:
        break;
    }
}
} // namespace

// Runs the handlers of one slot, 0 to 3, in the order of the monster's list. An id listed twice
// acts twice.
void CMonsterRunModifierSlot(CUnit* unit, int slot)
{
    CMonsterData* d = CMonsterGetData(unit);
    if (!d || slot < 0 || slot > 3)
        return;
    const bool unique = (d->flags & CMONSTER_F_MODIFIERS) != 0;
    for (std::uint8_t id : d->modifiers)
        if (id != 0 && id < kModIds)
            sRunSlot(unit, d, id, slot, unique);
}

// Writes the optional name and then the modifier words into out. The limit counts characters
// including the closing zero, and a text that does not fit is left out whole.
void CMonsterBuildModifierText(CUnit* unit, UChar* out, int limit, std::uint16_t nameString)
{
    if (!out || limit < 1)
        return;
    // Emptied before the monster is looked up, so a unit without monster data gives an empty line
    // and not old contents.
    out[0] = 0;
    CMonsterData* d = CMonsterGetData(unit);
    if (!d)
        return;
    auto append = [&](const UChar* text)
    {
        const std::size_t have = UnicodeLength(out), add = text ? UnicodeLength(text) : 0;
        // Adds the text whole or not at all. The sum must stay below limit - 1: with a limit of 10
        // and 4 characters present, 4 more fit and 5 don't.
        if (add && have + add < static_cast<std::size_t>(limit - 1))
        {
            UnicodeCopy(out + have, text, static_cast<std::size_t>(limit) - have);
            return true;
        }
        return false;
    };
    // A minion's line ends with string 3221 and lists no modifiers.
    if (d->flags & CMONSTER_F_MINION)
    {
        if (nameString)
        {
            append(sString(nameString));
            append(sString(3995));
        }
        append(sString(3221));
        return;
    }
    if (nameString)
        append(sString(nameString));
    // These classes show the name alone; sBuildName gives the same six fixed names.
    if (unit->classId >= 704 && unit->classId <= 709)
        return;
    static constexpr UChar kSpace[] = {' ', 0};
    // Turns true with the first modifier word added, so spaces go between modifier words and none
    // is put in after the name.
    bool word = false;
    for (std::uint8_t id : d->modifiers)
    {
        if (id >= 44 || !kModNames[id])
            continue;
        const UChar* text = sString(kModNames[id]);
        if (!text || !text[0])
            continue;
        const std::size_t have = UnicodeLength(out);
        // Counts the space together with the word after it, so the line can't end in a space whose
        // word was too long.
        if (word && have + 1 < static_cast<std::size_t>(limit - 1) &&
            have + 1 + UnicodeLength(text) < static_cast<std::size_t>(limit - 1))
            append(kSpace);
        if (append(text))
            word = true;
    }
}

// Prefers the name built by the set-up and falls back to the class's name. The result can be null,
// and a built name points into the monster's own data, so a later set-up changes the text behind
// it.
const UChar* CMonsterGetDisplayName(CUnit* unit)
{
    CMonsterData* d = CMonsterGetData(unit);
    if (!d)
        return nullptr;
    if (d->name[0])
        return d->name;
    const MonStatsRecord* row = sClassRow(unit);
    return row ? sString(row->wNameStr) : nullptr;
}

// Gives 0 both for index 0 and for a unit without monster data, so the caller can't tell these
// apart.
std::uint16_t CMonsterGetSuperUniqueIndex(CUnit* unit)
{
    CMonsterData* d = CMonsterGetData(unit);
    return d ? d->superUniqueIndex : 0;
}

// Stores the index alone. The name follows when the set-up next builds it, provided the super
// unique flag is set.
void CMonsterSetSuperUniqueIndex(CUnit* unit, std::uint16_t index)
{
    if (CMonsterData* d = CMonsterGetData(unit))
        d->superUniqueIndex = index;
}

// Prepares a hireling from its name id and the server's roll. If the roll yields no record the
// skills are skipped, but the name and the equipment are still set.
void CMonsterSetupHireling(CUnit* unit, std::uint16_t nameId, std::uint32_t roll)
{
    CMonsterData* d = CMonsterGetData(unit);
    if (!d)
        return;
    unit->flags1 |= CUNIT_F1_SELECTABLE | 0x200;
    // The offer the server rolled for it, drawn again from the same value.
    const int expansion = ClientIsExpansionGame() ? 1 : 0;
    const auto difficulty = static_cast<std::int32_t>(GetGameDifficulty());
    // Without a local player the offer is rolled for level 1.
    const CUnit* player = GetPlayerUnit();
    HirelingOffer offer{};
    const HirelingRecord* row =
        MonstersRollHirelingAtLevel(
            expansion, player ? CStatsGetUnitStat(const_cast<CUnit*>(player), kStatLevel) : 1, roll,
            MonstersGetHirelingAct(expansion, static_cast<std::int32_t>(unit->classId), nameId), difficulty,
            &offer)
            ? DataTblsGetHirelingRecord(expansion, offer.id, offer.level)
            : nullptr;
    for (int i = 0; row && i < HIRELING_SKILLS; ++i)
    {
        const std::int32_t skill = row->dwSkill[i];
        // The first skill id out of range ends the list, and the entries after it are not read.
        if (skill < 1 || skill >= DataTblsGetSkillsCount())
            break;
        // The gain per level is in 32nds. With 10 per level, an offer 10 levels above the row and
        // a base of 2, (10 * 10) >> 5 is 3 and the skill gets level 5. An offer below the row's
        // level adds nothing, and 32 is the ceiling.
        const std::int32_t level =
            std::min(((row->nLvlPerLvl[i] * std::max(0, offer.level - row->dwLevel)) >> 5) + row->nLevel[i], 32);
        // Skips just this skill, unlike the range test above, which ends the loop.
        if (level <= 0)
            continue;
        if (CSkill* s = CSkillsSetBaseLevel(unit, skill, level, 0))
            s->mode = row->nMode[i];
    }
    sSetName(d, sString(nameId == kHirelingNameMarker ? kHirelingName : nameId));
    CItemRefreshEquipment(unit);
}
