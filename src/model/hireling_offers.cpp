// Hireling offers; see hireling_offers.h.
#include "model/hireling_offers.h"

#include <algorithm>

#include "model/monster_class.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "tables/hirelings.h"
#include "tables/seed.h"

namespace
{
// Every draw pairs this fixed high half with the caller's seedValue, so equal seeds over the same
// rows give the same offer for a player of the same level.
constexpr std::uint32_t kSeedHigh = 666;
constexpr std::int32_t kLowestLevel = 2;

// A power-of-two n masks the low bits and any other n takes the remainder, which is the same
// number either way: r = 21 gives 5 for n = 16 and 1 for n = 5. n must not be 0, because the mask
// would then let r through whole as an index.
std::int32_t Pick(std::uint32_t r, std::uint32_t n)
{
    return static_cast<std::int32_t>((n & (n - 1)) ? r % n : r & (n - 1));
}
} // namespace

int MonstersRollHireling(int expansion, Unit* player, std::uint32_t seedValue, std::int32_t act,
                         std::int32_t difficulty, HirelingOffer* offer)
{
    return MonstersRollHirelingAtLevel(expansion, StatsGetUnitStat(player, kStatLevel, 0), seedValue, act,
                                       difficulty, offer);
}

int MonstersRollHirelingAtLevel(int expansion, std::int32_t playerLevel, std::uint32_t seedValue, std::int32_t act,
                                std::int32_t difficulty, HirelingOffer* offer)
{
    if (!offer)
        return 0;
    Seed seed;
    SeedSet(&seed, seedValue, kSeedHigh);
    // The first row of the act and difficulty, then the later rows of its level; the list is
    // fixed in size, so rows past it are left out of the draw.
    const HirelingRecord* rows[HIRELING_OFFER_ROWS];
    std::uint32_t count = 0;
    for (const HirelingRecord* row = DataTblsFindHirelingRecord(expansion, act, difficulty, nullptr);
         row && count < HIRELING_OFFER_ROWS; row = DataTblsFindHirelingRecord(expansion, act, difficulty, row))
        rows[count++] = row;
    if (!count)
        return 0;
    // The first step of the seed picks the row and the second the level; swapping them would
    // change the offer a given seed produces.
    const HirelingRecord* row = rows[Pick(SeedStep(&seed), count)];
    // The remainder 0 to 4 less 5 puts the hireling one to five levels below the player: level 20
    // with remainder 3 gives 18. Low players meet the floor instead.
    const std::int32_t level =
        std::max(playerLevel + static_cast<std::int32_t>(SeedStep(&seed) % 5) - 5, kLowestLevel);
    // k goes negative when the row starts above the drawn level, so growth is then subtracted and
    // the floors below matter.
    const std::int32_t k = level - row->dwLevel;
    HirelingOffer o{};
    o.id = row->dwId;
    o.level = level;
    o.life = std::max(row->dwHp + row->dwHpPerLvl * k, 40);
    // Growth here is in eighths of a point per level: 12 per level over k = 4 is 48 >> 3, or 6
    // points.
    o.strength = std::max(row->dwStr + ((row->dwStrPerLvl * k) >> 3), 10);
    o.dexterity = std::max(row->dwDex + ((row->dwDexPerLvl * k) >> 3), 10);
    // Each level above the row's adds 15 percent: k = 4 on 300 gold gives 160 * 300 / 100 = 480. A
    // negative k never goes below the row's own price.
    o.cost = std::max((k * 15 + 100) * row->dwGold / 100, row->dwGold);
    o.experience = std::max(static_cast<std::int32_t>(MonstersCubicLevelValue(
                                static_cast<std::uint32_t>(level), static_cast<std::uint32_t>(row->dwExpPerLvl))),
                            0);
    o.defense = std::max(row->dwDefense + row->dwDefPerLvl * k, 0);
    o.minDamage = std::max(row->dwDmgMin + ((row->dwDmgPerLvl * k) >> 3), 0);
    o.maxDamage = std::max(row->dwDmgMax + ((row->dwDmgPerLvl * k) >> 3), 1);
    o.share = std::max(row->dwShare, 0);
    o.resistance = std::max(row->dwResist, 0);
    o.description = row->nHireDesc;
    o.one = 1;
    o.zero = 0;
    *offer = o;
    return 1;
}

// The class is looked up first and the name index only when that finds nothing. The result counts
// from 0, so a row of act 1 and no row at all both return 0.
std::int32_t MonstersGetHirelingAct(int expansion, std::int32_t hirelingClass, std::uint16_t nameIndex)
{
    const HirelingRecord* row = DataTblsFindHirelingEntry(expansion, hirelingClass, nullptr);
    if (!row)
        row = DataTblsFindHirelingValue(expansion, nameIndex, nullptr);
    return row ? row->dwAct - 1 : 0;
}
