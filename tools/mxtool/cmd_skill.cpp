// mxtool skill sweep: every selected skills row used again and again through the mode code
// in an in-process game of the first act, by a player of its class (or a monster for rows of
// no class) standing in a generated field level among monsters, a second player, a corpse, an
// item on the floor and an object,
// on random targets and points, including dead, removed and far ones and zero coordinates;
// then a fight with the units beside the caster, so the events the row registered run.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "base/archive/archive.h"
#include "client/skills/client_skills.h"
#include "cmd_skill_desc.h"
#include "cmd_skill_fx.h"
#include "command.h"
#include "game_bot.h"
#include "game_data_tables.h"
#include "game_wiring.h"
#include "tool_game.h"
#include "host_path.h"
#include "levels/drlg/drlg.h"
#include "levels/dungeon.h"
#include "model/paths/dynamic_path.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_list.h"
#include "model/units/unit_position.h"
#include "monsters/ai/ai_invariant.h"
#include "monsters/ai/ai_tactics.h"
#include "monsters/monster_data.h"
#include "monsters/monster_events.h"
#include "monsters/monster_modes.h"
#include "platform/path.h"
#include "server/game/game_lifecycle.h"
#include "server/act_rooms.h"
#include "server/game_table.h"
#include "server/game_tasks.h"
#include "server/game/idle_rooms.h"
#include "server/objects/object_region.h"
#include "server/objects/objects.h"
#include "server/player_modes.h"
#include "server/players/player_items.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server/town/store_stock.h"
#include "skills/skills_missiles.h"
#include "skills/skills_tables.h"
#include "tables/data_tbls.h"
#include "tables/master_load.h"
#include "tables/monsters/monsters.h"
#include "tables/seed.h"
#include "tables/skills.h"
#include "util/library.h"

namespace fs = std::filesystem;

namespace
{
constexpr const char* kUsage =
    "usage: mxtool skill sweep [--data DATA] [--seed S] [--casts N] [--skills LIST] [--class CODE]\n"
    "                          [--difficulty D] [--trace]\n"
    "uses every skills row of the selection that has a start function, a do function or an item\n"
    "effect N times (default 20) through the mode code, in a generated field level of the first act\n"
    "(seed S, default 1), by a player of the row's class at level 30 (a monster for rows of no\n"
    "class), on random targets and points, then has it fight the units beside it with the row's\n"
    "states on, so the row's events run. LIST: numbers and ranges (3,10-12); CODE: a class code,\n"
    "or mon for rows of no class. Prints one line per row and a summary (for the whole table also\n"
    "the entries no row reached); exit 0 when every row ran and no monster froze. DATA defaults\n"
    "to the game data beside mxtool.\n"
    "       mxtool skill spread COUNT\n"
    "       mxtool skill ring\n"
    "print the target offsets the client's spread of COUNT missiles (at most 40 are made) or its\n"
    "ring of 64 uses, in creation order, one \"offset DX DY\" line each, then \"missiles N\".\n"
    "       mxtool skill fx ... SKILL (mxtool skill fx --help for its options)\n";
constexpr std::int32_t kFieldLevel = 3;
constexpr std::uint32_t kFloorItemCode = 'h' | 'a' << 8 | 'x' << 16 | ' ' << 24;
constexpr std::uint32_t kSweepObject = 1; // a casket
constexpr int kMaxFrames = 200;
constexpr std::uint8_t kMeleeRange = 1; // the skills row's range code h2h
constexpr int kFightRounds = 6, kLastBlows = 6;
constexpr std::int32_t kFighterLife = 20000 << 8;
constexpr int kFightFrames = 120;
constexpr std::uint32_t kMeleeClass = 0, kArcherClass = 4; // the act's first class and its archer
constexpr const char* kKinds[] = {"unit", "self", "dead", "removed", "town", "point", "far", "outside", "zero"};

int sUsage() { return std::fprintf(stderr, "%s", kUsage), 2; }

bool sParseList(const char* text, std::set<long>* out)
{
    std::string s = text;
    std::size_t at = 0;
    while (at <= s.size())
    {
        const std::size_t comma = std::min(s.find(',', at), s.size());
        const std::string part = s.substr(at, comma - at);
        const std::size_t dash = part.find('-');
        long a = 0, b = 0;
        if (dash == std::string::npos ? !MxNumberArg(part.c_str(), 0, 32767, &a)
                                      : !MxNumberArg(part.substr(0, dash).c_str(), 0, 32767, &a) ||
                                            !MxNumberArg(part.substr(dash + 1).c_str(), 0, 32767, &b) || b < a)
            return false;
        if (dash == std::string::npos)
            b = a;
        for (long v = a; v <= b; ++v)
            out->insert(v);
        at = comma + 1;
    }
    return true;
}

std::vector<std::string> sNames;
// The row's name column; "-" when the data has no name for it.
std::string sName(std::int32_t id)
{
    return id >= 0 && id < static_cast<std::int32_t>(sNames.size()) && !sNames[id].empty() ? sNames[id] : "-";
}

struct Sweep
{
    SGAMEDATA game{};
    DungeonRoom* room = nullptr;
    std::int32_t x = 0, y = 0;
    Seed seed{};
    long frozen = 0;
    bool trace = false;

    std::int32_t Roll(std::int32_t n) { return n > 0 ? static_cast<std::int32_t>(SeedStep(&seed) % n) : 0; }

    Unit* Monster(std::uint32_t cls, std::int32_t dx, std::int32_t dy) { return MonsterAt(cls, x + dx, y + dy); }
    Unit* PlayerOf(std::uint32_t cls, std::int32_t dx)
    {
        Unit* p = SUnitCreateUnit(UNIT_PLAYER, cls, x + dx, y, &game, room, SUNIT_CREATE_PLACE, PLRMODE_STAND, 0);
        if (p)
        {
            StatsSetUnitStat(p, kStatLevel, 30, 0);
            for (std::int32_t stat : {6, 8, 10})
            {
                StatsSetUnitStat(p, stat + 1, 500 << 8, 0);
                StatsSetUnitStat(p, stat, 500 << 8, 0);
            }
        }
        return p;
    }
    Unit* MonsterAt(std::uint32_t cls, std::int32_t mx, std::int32_t my)
    {
        DungeonRoom* at = DungeonFindRoomInAct(room->act, mx, my);
        Unit* m =
            at ? SUnitCreateUnit(UNIT_MONSTER, cls, mx, my, &game, at, SUNIT_CREATE_PLACE, MONMODE_NEUTRAL, 0)
               : nullptr;
        if (m)
            MonsterStartSpawnMode(&game, m, mx, my);
        return m;
    }
    Unit* PlayerAt(std::uint32_t cls, std::int32_t px, std::int32_t py)
    {
        DungeonRoom* at = DungeonFindRoomInAct(room->act, px, py);
        Unit* p = at ? SUnitCreateUnit(UNIT_PLAYER, cls, px, py, &game, at, SUNIT_CREATE_PLACE, PLRMODE_STAND, 0)
                     : nullptr;
        if (p)
        {
            StatsSetUnitStat(p, kStatLevel, 30, 0);
            PlayerGiveStartItems(p, &game);
        }
        return p;
    }
    // Every living monster keeps an AI event queued unless its think left it dormant.
    void CountFrozen() { frozen += AiCountFrozenMonsters(&game); }
    void Frames(Unit* caster, bool player)
    {
        for (int f = 0; f < kMaxFrames; ++f)
        {
            ++game.frameCount;
            EventsRunFrame(&game);
            if (!SUnitFindUnit(&game, caster->unitType, caster->unitId))
                break;
            const bool neutral = player ? (caster->mode == PLRMODE_STAND || caster->mode == PLRMODE_TOWN_STAND)
                                        : caster->mode == MONMODE_NEUTRAL;
            if (neutral && f > 0)
                break;
        }
    }
};

bool sNeutral(const Unit* u)
{
    return u->unitType == UNIT_PLAYER ? u->mode == PLRMODE_STAND || u->mode == PLRMODE_TOWN_STAND
                                      : u->mode == MONMODE_NEUTRAL;
}

bool sAlive(Sweep& s, Unit* u) { return u && SUnitFindUnit(&s.game, u->unitType, u->unitId) && !SUnitIsDead(u); }

// One use of the skill through the mode code: a player's as a client's command starts it, a
// monster's as its AI changes its mode. A removed target is named by its id alone.
void sUse(Sweep& s, Unit* caster, bool player, Skill* skill, Unit* target, const std::uint32_t* removedId,
          std::int32_t tx, std::int32_t ty)
{
    if (player)
    {
        const std::uint32_t mode = SkillsGetSkillModeOfUnit(caster, skill);
        if (mode < PLRMODE_COUNT && PlrModeStartTable[mode].toXY)
        {
            if (removedId)
                StartModeID(&s.game, caster, skill, mode, UNIT_MONSTER, *removedId, 1);
            else if (target && PlrModeStartTable[mode].toUnit)
                StartModeID(&s.game, caster, skill, mode, target->unitType, target->unitId, 1);
            else
                PlrModesStartModeXY(&s.game, caster, skill, mode, tx, ty, 1);
        }
        return;
    }
    MonsterModeChange change{};
    std::uint32_t mode = SkillsGetSkillModeOfUnit(caster, skill);
    if (mode >= 16)
        mode = MONMODE_SKILL1;
    // Preparing a change clears the used skill, so the skill is named after it.
    if (MonsterModePrepareChange(caster, mode, &change))
    {
        UnitsSetUsedSkill(caster, skill);
        change.targetUnit = target;
        change.x = static_cast<std::uint32_t>(tx);
        change.y = static_cast<std::uint32_t>(ty);
        MonsterModeApplyChange(&s.game, &change, 0); // a skill change, as the AI makes one
    }
}

// A player's plain attack on the unit, through its mode code as a client's command starts it.
void sPlayerStrike(Sweep& s, Unit* player, Unit* target)
{
    Skill* attack = SkillsGetSkillById(player, 0);
    const std::uint32_t mode = attack ? SkillsGetSkillModeOfUnit(player, attack) : PLRMODE_COUNT;
    if (mode < PLRMODE_COUNT && PlrModeStartTable[mode].toUnit)
        StartModeID(&s.game, player, attack, mode, target->unitType, target->unitId, 1);
}

struct FightResult
{
    int rounds = 0, kills = 0;
};

// After a row's casts, with the states and auras it set still on, the caster and the units next to
// it strike each other through the combat code: melee both ways, archers' arrows at the caster, a
// player's arrows at the caster's foe (or at a monster caster), the caster's pets, and last blows on
// a wounded foe, so the hit, struck, absorb, kill and periodic events the row registered run as they
// do in a game.
FightResult sFight(Sweep& s, Unit* caster, bool player, std::int32_t skillId)
{
    FightResult out;
    if (!sAlive(s, caster))
        return out;
    SGAMEDATA& game = s.game;
    const std::int32_t cx = UnitsGetX(caster), cy = UnitsGetY(caster);
    // A player fights a fresh monster beside it, a monster a fresh player with a bow; the fight's
    // opening use of the row lays the row's states on it.
    Unit* foe = player ? s.MonsterAt(kMeleeClass, cx + 1, cy) : s.PlayerAt(0, cx - 1, cy);
    // Archers shoot the caster: one beside it and one close enough to the foe that a curse laid on
    // the foe reaches it too.
    Unit* archer = foe ? s.MonsterAt(kArcherClass, UnitsGetX(foe) + 1, UnitsGetY(foe) - 2) : nullptr;
    Unit* nearArcher = s.MonsterAt(kArcherClass, cx - 2, cy + 2);
    // A second player's arrows strike the caster's foes as well.
    Unit* other = player ? s.PlayerAt(0, cx - 2, cy - 1) : nullptr;
    const bool hasOther = other != nullptr;
    const std::uint32_t otherId = other ? other->unitId : 0;
    // Of the caster's level, so that blows land both ways, and with life to last the rounds.
    for (Unit* u : {caster, foe, archer, nearArcher, other})
        if (u)
        {
            StatsSetUnitStat(u, kStatLevel, StatsGetUnitStat(caster, kStatLevel, 0), 0);
            StatsSetUnitStat(u, kStatMaxLife, kFighterLife, 0);
            StatsSetUnitStat(u, kStatLife, kFighterLife, 0);
        }
    if (!foe)
        return out;
    const std::uint32_t foeType = foe->unitType, foeId = foe->unitId;
    const bool hasArcher = archer != nullptr, hasNearArcher = nearArcher != nullptr;
    const std::uint32_t archerId = hasArcher ? archer->unitId : 0;
    const std::uint32_t nearArcherId = hasNearArcher ? nearArcher->unitId : 0;
    for (int f = 0; f < 8; ++f, ++game.frameCount) // the spawns settle
        EventsRunFrame(&game);
    // The fight opens with one more use of the row, at the foe, so its states are fresh on both.
    if (Skill* skill = SkillsGetSkillById(caster, skillId); skill && sAlive(s, caster))
    {
        sUse(s, caster, player, skill, foe, nullptr, UnitsGetX(foe), UnitsGetY(foe));
        s.Frames(caster, player);
    }
    for (int round = 0; round < kFightRounds + kLastBlows; ++round)
    {
        if (!sAlive(s, caster))
            break;
        foe = SUnitFindUnit(&game, foeType, foeId);
        archer = hasArcher ? SUnitFindUnit(&game, UNIT_MONSTER, archerId) : nullptr;
        if (!sAlive(s, foe) || (round >= kFightRounds && !player))
            break;
        ++out.rounds;
        // The caster stands the whole fight; the last blows fall on a foe at one point of life,
        // until one lands and it dies of it.
        StatsSetUnitStat(caster, kStatLife, StatsGetUnitStat(caster, kStatMaxLife, 0), 0);
        if (sAlive(s, other))
            StatsSetUnitStat(other, kStatLife, StatsGetUnitStat(other, kStatMaxLife, 0), 0);
        if (player && round >= kFightRounds - 1)
            StatsSetUnitStat(foe, kStatLife, 1 << 8, 0);
        if (player)
        {
            if (sNeutral(caster))
                sPlayerStrike(s, caster, foe);
            if (sNeutral(foe))
                AiTaticsStartModeOnUnit(&game, foe, MONMODE_ATTACK1, caster);
        }
        else
        {
            if (sNeutral(caster))
                AiTaticsStartModeOnUnit(&game, caster, MONMODE_ATTACK1, foe);
            if (sNeutral(foe))
                sPlayerStrike(s, foe, caster);
        }
        nearArcher = hasNearArcher ? SUnitFindUnit(&game, UNIT_MONSTER, nearArcherId) : nullptr;
        for (Unit* m : {archer, nearArcher})
            if (sAlive(s, m) && sNeutral(m))
                AiTaticsStartModeOnUnit(&game, m, MONMODE_ATTACK1, caster);
        // The caster's pets join in, as their AI would have them.
        if (player)
            for (DungeonRoom* r = DungeonGetFirstRoom(s.room->act); r; r = r->next)
                for (Unit* u = r->units; u; u = u->nextInRoom)
                    if (u->unitType == UNIT_MONSTER && (u->flags & UNITFLAG_PET) && !SUnitIsDead(u) && sNeutral(u))
                        AiTaticsStartModeOnUnit(&game, u, MONMODE_ATTACK1, foe);
        other = hasOther ? SUnitFindUnit(&game, UNIT_PLAYER, otherId) : nullptr;
        if (Unit* mark = (round & 1) ? archer : foe; sAlive(s, other) && sNeutral(other) && sAlive(s, mark))
            sPlayerStrike(s, other, mark);
        for (int f = 0; f < kFightFrames; ++f)
        {
            ++game.frameCount;
            EventsRunFrame(&game);
            if (!sAlive(s, caster) || (f > 2 && sNeutral(caster)))
                break;
        }
        if (player && !sAlive(s, SUnitFindUnit(&game, foeType, foeId)))
            ++out.kills;
    }
    // It closes with one more use of the row at what is left of the foe, for the rows that take
    // a corpse.
    foe = SUnitFindUnit(&game, foeType, foeId);
    if (Skill* skill = SkillsGetSkillById(caster, skillId);
        skill && player && foe && SUnitIsDead(foe) && sAlive(s, caster) && sNeutral(caster))
    {
        sUse(s, caster, player, skill, foe, nullptr, UnitsGetX(foe), UnitsGetY(foe));
        s.Frames(caster, player);
    }
    return out;
}

std::map<std::uint64_t, std::int32_t> sLives(Sweep& s)
{
    std::map<std::uint64_t, std::int32_t> out;
    for (DungeonRoom* r = DungeonGetFirstRoom(s.room->act); r; r = r->next)
        for (Unit* u = r->units; u; u = u->nextInRoom)
            if (u->unitType == UNIT_PLAYER || u->unitType == UNIT_MONSTER)
                out[std::uint64_t{u->unitType} << 32 | u->unitId] = StatsGetUnitStat(u, kStatLife, 0);
    return out;
}

int sHits(Sweep& s, const std::map<std::uint64_t, std::int32_t>& before)
{
    int n = 0;
    for (const auto& [key, life] : sLives(s))
        if (auto it = before.find(key); it != before.end() && life < it->second)
            ++n;
    return n;
}

std::int64_t sSquaredDistance(Unit* a, Unit* b)
{
    const std::int64_t dx = UnitsGetX(a) - UnitsGetX(b), dy = UnitsGetY(a) - UnitsGetY(b);
    return dx * dx + dy * dy;
}

// Missile ids are handed out one after another: their count since a mark is what was made,
// whether or not the missiles still fly.
std::uint32_t sMissilesMade(Sweep& s) { return s.game.lastUnitId[UNIT_MISSILE]; }

// A second player in the act's town, for the skills that must refuse a target there.
Unit* sTownPlayer(Sweep& s)
{
    std::int32_t x = 0, y = 0;
    DungeonRoom* town = MxToolFindLevelStart(s.room->act, DungeonGetTownLevelId(0), &x, &y);
    Unit* p = town
                  ? SUnitCreateUnit(UNIT_PLAYER, 0, x, y, &s.game, town, SUNIT_CREATE_PLACE, PLRMODE_TOWN_STAND, 0)
                  : nullptr;
    if (p)
        StatsSetUnitStat(p, kStatLevel, 30, 0);
    return p;
}

int sSweep(int argc, char** argv)
{
    const char* data = nullptr;
    long seed = 1, casts = 20, difficulty = 0;
    int onlyClass = -2; // -2 any, -1 rows of no class
    std::set<long> list;
    bool trace = false;
    int i = 2;
    for (; i < argc; ++i)
    {
        const std::string opt = argv[i];
        if (opt == "--trace")
        {
            trace = true;
            continue;
        }
        if (i + 1 >= argc)
            return sUsage();
        const char* v = argv[++i];
        if (opt == "--data")
            data = v;
        else if (opt == "--seed"         ? !MxNumberArg(v, 0, 0x7FFFFFFF, &seed)
                 : opt == "--casts"      ? !MxNumberArg(v, 1, 100000, &casts)
                 : opt == "--difficulty" ? !MxNumberArg(v, 0, 2, &difficulty)
                 : opt == "--skills"     ? !sParseList(v, &list)
                 : opt == "--class" ? (onlyClass = std::strcmp(v, "mon") == 0 ? -1 : MxCharClassOf(v)) == -1 &&
                                          std::strcmp(v, "mon") != 0
                                    : true)
            return sUsage();
    }
    if (i != argc)
        return sUsage();
    MxGameTables loaded;
    std::string error;
    if (!MxOpenGameTables(data, false, &loaded, &error))
        return std::fprintf(stderr, "refused: the game data: %s\n", error.c_str()), 1;

    Sweep s;
    s.trace = trace;
    SGAMEDATA& game = s.game;
    MxToolGameStart(&game, static_cast<int>(difficulty), true, static_cast<std::uint32_t>(seed), 0);
    SeedInitLow(&s.seed, static_cast<std::uint32_t>(seed) ^ 0x5EED);
    int status = 0;
    if (LevelEnsureAct(&game, 0))
        s.room = MxToolFindLevelStart(game.acts[0], kFieldLevel, &s.x, &s.y);
    if (!s.room)
        status = (std::fprintf(stderr, "refused: level %d has no room to stand in\n", kFieldLevel), 1);
    sNames = MxReadSkillNames(loaded.archive);
    std::set<std::int32_t> starts, dos, events;
    long rows = 0, total = 0, notRun = 0;
    const std::int32_t count = DataTblsGetSkillsCount();
    for (std::int32_t id = 0; status == 0 && id < count; ++id)
    {
        const SkillsRecord* row = DataTblsGetSkillsRecord(id);
        if (!row || (!list.empty() && !list.count(id)))
            continue;
        const bool noClass = row->nCharclass >= SKILLS_CLASS_COUNT;
        if (onlyClass == -1 ? !noClass : onlyClass >= 0 && row->nCharclass != onlyClass)
            continue;
        const auto st = static_cast<std::int16_t>(row->wSrvstfunc);
        const bool hasStart = st > 0 && st < SKILLS_START_TABLE_SIZE && SkillsGetStartFunc(st);
        const bool hasDo =
            row->wSrvdofunc > 0 && row->wSrvdofunc < SKILLS_DO_TABLE_SIZE && SkillsGetDoFunc(row->wSrvdofunc);
        const bool hasEffect = static_cast<std::int16_t>(row->wItemEffect) >= 2;
        if (!hasStart && !hasDo && !hasEffect && row->wSrvstfunc == 0 && row->wSrvdofunc == 0)
            continue;
        ++rows;
        // The scene: monsters of the act around, a corpse, a second player, and the caster.
        std::vector<Unit*> around;
        for (int n = 0; n < 5; ++n)
            if (Unit* m = s.Monster(static_cast<std::uint32_t>(n), 4 + 3 * n, (n & 1) ? 3 : -3))
                around.push_back(m);
        // One beside the caster, so melee strikes and finishers reach a target.
        if (Unit* m = s.Monster(0, 1, 1))
            around.push_back(m);
        Unit* corpse = s.Monster(1, -4, 4);
        if (corpse)
            corpse->mode = MONMODE_DEAD;
        Unit* other = s.PlayerOf(0, -3);
        const Unit* townsman = sTownPlayer(s);
        const std::uint32_t townsmanId = townsman ? townsman->unitId : 0;
        // Things on the floor a skill may reach: an item beside the second player and an object.
        Unit* floorItem = other ? SkillsCreateItemByCode(&game, other, kFloorItemCode, 2) : nullptr;
        const std::uint32_t floorItemId = floorItem ? floorItem->unitId : 0;
        if (DungeonRoom* at = DungeonFindRoomInAct(s.room->act, s.x + 2, s.y - 5))
            ObjectsCreateObject(&game, at, kSweepObject, s.x + 2, s.y - 5, 0);
        const std::int32_t maxLevel = std::max<std::int32_t>(row->nMaxlvl, 1);
        Unit* caster = nullptr;
        if (!noClass)
        {
            caster = s.PlayerOf(row->nCharclass, 0);
            // The class's own start items: a bow and arrows for the shots that use them up.
            if (caster)
                PlayerGiveStartItems(caster, &game);
        }
        else
        {
            std::uint32_t cls = 0;
            for (std::int32_t m = 0; m < DataTblsGetMonStatsCount() && cls == 0; ++m)
                if (const MonStatsRecord* mon = DataTblsGetMonStatsRecord(m))
                    for (int k = 0; k < MONSTATS_SKILLS; ++k)
                        if (mon->nSkill[k] == id && (mon->dwFlags & MONSTATS_FLAG_ENABLED))
                            cls = static_cast<std::uint32_t>(m);
            caster = s.Monster(cls, 0, 0);
        }
        SkillsResetRunRecord();
        long started = 0, acted = 0;
        std::string traced;
        // A cast may take a unit of the scene away (a corpse raised or burst): each is looked
        // up again by its id before every cast.
        std::vector<std::uint32_t> aroundIds;
        for (Unit* m : around)
            aroundIds.push_back(m->unitId);
        const std::uint32_t corpseId = corpse ? corpse->unitId : 0, otherId = other ? other->unitId : 0;
        for (long c = 0; caster && c < casts; ++c)
        {
            around.clear();
            for (std::uint32_t mid : aroundIds)
                if (Unit* m = SUnitFindUnit(&game, UNIT_MONSTER, mid))
                    around.push_back(m);
            corpse = corpse ? SUnitFindUnit(&game, UNIT_MONSTER, corpseId) : nullptr;
            other = other ? SUnitFindUnit(&game, UNIT_PLAYER, otherId) : nullptr;
            // The caster stands through the casts: the monsters of the harder difficulties would
            // kill it long before the row's last cast.
            if (!SUnitIsDead(caster))
                StatsSetUnitStat(caster, kStatLife, StatsGetUnitStat(caster, kStatMaxLife, 0), 0);
            const std::int32_t level = 1 + s.Roll(maxLevel);
            SkillsSetBaseLevel(caster, id, level, 0);
            Skill* skill = SkillsGetSkillById(caster, id);
            if (!skill)
                break;
            // Every other cast of a melee row is on the nearest monster, so that its strikes reach one.
            const bool melee = row->nRange == kMeleeRange;
            int kind = s.Roll(9);
            if (melee && (c & 1) == 0)
                kind = 0;
            Unit* target = nullptr;
            std::int32_t tx = UnitsGetX(caster) + s.Roll(9) - 4, ty = UnitsGetY(caster) + s.Roll(9) - 4;
            switch (kind)
            {
            case 0:
                target = around.empty()
                             ? other
                             : around[static_cast<std::size_t>(s.Roll(static_cast<std::int32_t>(around.size())))];
                if (melee)
                    for (Unit* m : around)
                        if (sSquaredDistance(caster, m) < sSquaredDistance(caster, target))
                            target = m;
                break;
            case 1:
                target = caster;
                break;
            case 2:
                // A skill that takes an item from the floor aims at the one lying there.
                target = row->flags[SKILLS_FLAG_TARGET_ITEM / 8] & (1u << (SKILLS_FLAG_TARGET_ITEM % 8))
                             ? SUnitFindUnit(&game, UNIT_ITEM, floorItemId)
                             : corpse;
                break;
            case 4:
                target = townsmanId ? SUnitFindUnit(&game, UNIT_PLAYER, townsmanId) : nullptr;
                break;
            case 6:
                tx += 60;
                break;
            case 7:
                tx = 30000, ty = 30000;
                break;
            case 8:
                tx = 0;
                break;
            default:
                break;
            }
            std::uint32_t removedId = 0;
            if (kind == 3 && !around.empty())
            {
                Unit* gone = around.back();
                around.pop_back();
                removedId = gone->unitId;
                SUnitRemoveUnit(&game, gone);
            }
            const std::uint32_t startsBefore = SkillsGetRunRecord().startsAccepted;
            const std::uint32_t dosBefore = SkillsGetRunRecord().dosActed;
            const std::uint32_t missilesBefore = sMissilesMade(s);
            const auto livesBefore = sLives(s);
            if (kind == 3)
                sUse(s, caster, !noClass, skill, nullptr, &removedId, tx, ty);
            else
                sUse(s, caster, !noClass, skill, target, nullptr, tx, ty);
            s.Frames(caster, !noClass);
            const long a = SkillsGetRunRecord().startsAccepted - startsBefore;
            const long b = SkillsGetRunRecord().dosActed - dosBefore;
            started += a > 0;
            acted += b > 0;
            ++total;
            if (trace)
            {
                char line[160];
                std::snprintf(line, sizeof line,
                              "  cast %ld level %d target %s started %ld acted %ld missiles %u hits %d\n", c + 1,
                              level, kKinds[kind], a, b, sMissilesMade(s) - missilesBefore, sHits(s, livesBefore));
                traced += line;
            }
            if (!SUnitFindUnit(&game, caster->unitType, caster->unitId))
                break;
        }
        if (caster && SUnitFindUnit(&game, caster->unitType, caster->unitId))
        {
            const auto livesBefore = sLives(s);
            const FightResult fight = sFight(s, caster, !noClass, id);
            if (trace)
            {
                char line[120];
                std::snprintf(line, sizeof line, "  fight rounds %d hits %d kills %d\n", fight.rounds,
                              sHits(s, livesBefore), fight.kills);
                traced += line;
            }
        }
        else if (!caster)
            ++notRun;
        const SkillsRunRecord& ran = SkillsGetRunRecord();
        for (int k = 0; k < SKILLS_START_TABLE_SIZE; ++k)
            if (ran.start[k])
                starts.insert(k);
        for (int k = 0; k < SKILLS_DO_TABLE_SIZE; ++k)
            if (ran.doFn[k])
                dos.insert(k);
        for (int k = 0; k < SKILLS_EVENT_TABLE_SIZE; ++k)
            if (ran.event[k])
                events.insert(k);
        // The row's indexes, whether or not their entries are filled yet.
        const int startIndex = st > 0 && st < SKILLS_START_TABLE_SIZE ? st : -1;
        const int doIndex = row->wSrvdofunc > 0 && row->wSrvdofunc < SKILLS_DO_TABLE_SIZE ? row->wSrvdofunc : -1;
        std::printf("skill %d %s start %d do %d casts %ld started %ld acted %ld\n", id, sName(id).c_str(),
                    startIndex, doIndex, caster ? casts : 0, started, acted);
        std::fputs(traced.c_str(), stdout);
        s.CountFrozen();
        SUnitRemoveAllUnits(&game);
    }
    auto join = [](const std::set<std::int32_t>& v)
    {
        std::string out;
        for (std::int32_t k : v)
        {
            if (!out.empty())
                out += ',';
            out += std::to_string(k);
        }
        return out.empty() ? std::string("-") : out;
    };
    if (status == 0)
        std::printf("skill sweep: %ld skills, %ld casts, %ld frozen; start run: %s; do run: %s; events run: %s\n",
                    rows, total, s.frozen, join(starts).c_str(), join(dos).c_str(), join(events).c_str());
    // Over the whole table, the filled entries that no row reached.
    if (status == 0 && list.empty() && onlyClass == -2)
    {
        std::set<std::int32_t> idleStarts, idleDos, idleEvents;
        for (std::int32_t k = 1; k < SKILLS_START_TABLE_SIZE; ++k)
            if (SkillsGetStartFunc(k) && !starts.count(k))
                idleStarts.insert(k);
        for (std::int32_t k = 1; k < SKILLS_DO_TABLE_SIZE; ++k)
            if (SkillsGetDoFunc(k) && !dos.count(k))
                idleDos.insert(k);
        for (std::int32_t k = 1; k < SKILLS_EVENT_TABLE_SIZE; ++k)
            if (SkillsGetEventFunc(k) && !events.count(k))
                idleEvents.insert(k);
        std::printf("skill sweep: not run: start %s; do %s; events %s\n", join(idleStarts).c_str(),
                    join(idleDos).c_str(), join(idleEvents).c_str());
    }
    if (status == 0 && notRun)
        std::printf("skill sweep: %ld rows had no caster\n", notRun);
    MxToolGameEnd(&game);
    return status != 0 ? status : s.frozen || notRun ? 1 : 0;
}

// The client's patterns, as its skills make them.
int sPattern(int argc, char** argv)
{
    std::int32_t offsets[64][2];
    std::int32_t n = 0;
    if (std::strcmp(argv[1], "ring") == 0 && argc == 2)
        for (; n < 64; ++n)
            ClientSkillsRingOffset(n, &offsets[n][0], &offsets[n][1]);
    else if (std::strcmp(argv[1], "spread") == 0 && argc == 3)
    {
        char* end = nullptr;
        const long count = std::strtol(argv[2], &end, 10);
        if (!*argv[2] || *end)
            return sUsage();
        n = ClientSkillsSpreadOffsets(static_cast<std::int32_t>(std::clamp(count, -1L, 1000L)), offsets);
    }
    else
        return sUsage();
    for (std::int32_t i = 0; i < n; ++i)
        std::printf("offset %d %d\n", offsets[i][0], offsets[i][1]);
    std::printf("missiles %d\n", n);
    return 0;
}

int sRun(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "sweep") == 0)
        return sSweep(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "fx") == 0)
        return SkillFxRun(argc, argv);
    if (argc >= 2 && (std::strcmp(argv[1], "spread") == 0 || std::strcmp(argv[1], "ring") == 0))
        return sPattern(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "line") == 0)
        return MxSkillLine(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "describe") == 0)
        return MxSkillDescribe(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "figures") == 0)
        return MxSkillFigures(argc, argv);
    return sUsage();
}
} // namespace

MX_COMMAND(
    skill, "skill",
    "skill sweep [--data DATA] [--seed S] [--casts N] [--skills LIST] [--class CODE] [--difficulty D] [--trace] | "
    "spread COUNT | ring | line [--class CODE] [--clevel N] [--skill NAME] [--level L] [--charge V] [--colour 0|1] "
    "TYPE A B [TEXTA TEXTB] | describe [--class CODE] [--clevel N] [--points P] [--level L] [--tree|--popup] SKILL | "
    "figures [--class CODE] [--clevel N] [--item SPEC]... SKILL [LEVEL] | fx [--class CODE] [--clevel N] [--monster CLASS] [--level L] [--seed S] [--frames F] "
    "[--target none|self|point DX DY|monster CLASS DX DY|player DX DY] SKILL",
    sRun);
