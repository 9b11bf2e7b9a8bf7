// mxtool skill fx: one skill started on the client as its units start it for the mode event
// the server would send (21 at a point, 22 on a unit), then stepped frame by frame, listing
// what the client's skill code does: the start and do calls, the missiles, lights, overlays,
// sounds and the skill-delay frame, and a digest of those lines. The caster stands in a field
// level of the first act; a player gets its class's starting kit from the server's own kit
// code, delivered through the server's item messages as a game would.
#include "cmd_skill_fx.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/sha1.h"
#include "client/core/dispatch.h"
#include "client/act/game_act.h"
#include "client/game/game_session.h"
#include "client/skills/client_skills.h"
#include "client/units/client_looks.h"
#include "client/units/client_items.h"
#include "model/items/item_queries.h"
#include "client/units/unit_data.h"
#include "client/looks/unit_gfx_info.h"
#include "client/units/unit_modes.h"
#include "client/units/unit_reservations.h"
#include "client/units/unit_store.h"
#include "command.h"
#include "game_bot.h"
#include "game_data_tables.h"
#include "levels/dungeon.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "server/act_rooms.h"
#include "server/clients.h"
#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/items/inventory_fit.h"
#include "model/items/item_props.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "server/items/item_create.h"
#include "tables/items/item_stats.h"
#include "tables/items/items.h"
#include "proto/message_fields.h"
#include "server/item_messages.h"
#include "server/message_blocks.h"
#include "server/player_modes.h"
#include "server/players/player_items.h"
#include "server/server_units.h"
#include "server/stat_messages.h"
#include "tables/data_tbls.h"
#include "client/units/monster.h"
#include "tables/monsters/monsters.h"
#include "tables/skills.h"
#include "tool_client_game.h"
#include "tool_game.h"

namespace
{
constexpr const char* kUsage =
    "usage: mxtool skill fx [--data DATA] [--class CODE] [--clevel N] [--monster CLASS] [--level L]\n"
    "                       [--item CODE] [--seed S] [--frames F]\n"
    "                       [--target none|self|point DX DY|monster CLASS DX DY|corpse CLASS DX DY|player DX DY]\n"
    "                       [--end a5|death|remove FRAME] [--reservations] SKILL\n"
    "starts SKILL (a number or a skills row name) on the client, as its units start it for the\n"
    "server's mode event, by a player of class CODE (default the row's class, else ran) at\n"
    "character level N (default 1) with its starting kit, or by a monster of class CLASS, holding\n"
    "the skill at level L (default 1; with --item, as charges of an item of that code, worn where\n"
    "it fits, else carried), in a field level of the first act (seed S, default 1), and steps F\n"
    "frames (default 50). Prints, each with its frame, the start and do calls, missiles,\n"
    "lights, overlays, sounds, state events and the skill-delay frame, then \"digest SHA1\" of\n"
    "those lines. A corpse target is a monster of CLASS lying dead. --end ends the caster's move\n"
    "at FRAME: by the server's 0xA5, by its death or by its removal. --reservations then lists\n"
    "every collision spot the skill code still holds (\"reserve X Y MASK UNIT\", then\n"
    "\"reservations N\").\n";
constexpr std::int32_t kFieldLevel = 3;
// The target's unit id. A monster caster takes the id below it, 899, so caster and target stay
// apart.
constexpr std::uint32_t kTargetId = 900;

int sUsage() { return std::fprintf(stderr, "%s", kUsage), 2; }

// The run's clock. The client's skill code reads it through sFrameSource, and sTrace puts it
// before each line. It is 0 while the mode event is dispatched and counts from 1 in the stepping
// loop.
std::uint32_t sFrame = 0;
std::uint32_t sFrameSource() { return sFrame; }
std::vector<std::string> sLines;
void sTrace(const char* line) { sLines.push_back(std::to_string(sFrame) + " " + line); }

// What the command line asked for. A class or monster of -1 means not given, an endFrame of 0
// means that no end was asked for, and dx and dy are offsets from the caster's own spot.
struct Options
{
    const char* data = nullptr;
    const char* item = nullptr;
    int playerClass = -1;
    long clevel = 1, monster = -1, level = 1, seed = 1, frames = 50;
    enum Target
    {
        NONE,
        SELF,
        POINT,
        MONSTER,
        PLAYER,
        CORPSE
    } target = NONE;
    long targetClass = 0, dx = 0, dy = 0;
    std::string skill;
    std::string end;
    long endFrame = 0;
    bool reservations = false;
};

bool sParse(int argc, char** argv, Options* o)
{
    // Options and the skill in any order.
    for (int i = 2; i < argc; ++i)
    {
        const std::string opt = argv[i];
        if (opt.rfind("--", 0) != 0)
        {
            if (!o->skill.empty())
                return false;
            o->skill = opt;
            continue;
        }
        if (opt == "--reservations")
        {
            o->reservations = true;
            continue;
        }
        if (opt == "--end")
        {
            if (i + 2 >= argc)
                return false;
            o->end = argv[++i];
            if (o->end != "a5" && o->end != "death" && o->end != "remove")
                return false;
            if (!MxNumberArg(argv[++i], 1, 2000, &o->endFrame))
                return false;
            continue;
        }
        if (opt == "--target")
        {
            if (++i >= argc)
                return false;
            const std::string kind = argv[i];
            // How many words follow the kind. Zero is right for none and self, and marks any other
            // word as unknown.
            const int words = kind == "point" || kind == "player"     ? 2
                              : kind == "monster" || kind == "corpse" ? 3
                                                                      : 0;
            if (kind != "none" && kind != "self" && words == 0)
                return false;
            if (i + words >= argc)
                return false;
            o->target = kind == "none"     ? Options::NONE
                        : kind == "self"   ? Options::SELF
                        : kind == "point"  ? Options::POINT
                        : kind == "player" ? Options::PLAYER
                        : kind == "corpse" ? Options::CORPSE
                                           : Options::MONSTER;
            // For the kinds with a class this moves i onto the class word, so DX and DY sit at i +
            // 1 and i + 2 for every kind that has them. With "monster 5 3 -2", i goes from monster
            // to 5, and the later i += 2 leaves it on -2.
            if (words == 3 && !MxNumberArg(argv[++i], 0, 0xFFFF, &o->targetClass))
                return false;
            if (words >= 2 &&
                (!MxNumberArg(argv[i + 1], -40, 40, &o->dx) || !MxNumberArg(argv[i + 2], -40, 40, &o->dy)))
                return false;
            i += words >= 2 ? 2 : 0;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        // The remaining options take one value each. In the chain below, a number that fails its
        // range and an option that is not known both make the last condition true, so either one
        // returns false.
        const char* v = argv[++i];
        if (opt == "--data")
            o->data = v;
        else if (opt == "--item")
        {
            // sGrantingItem copies the code into a four-character field, so a longer one must not
            // get through.
            if (std::strlen(v) < 1 || std::strlen(v) > 4)
                return false;
            o->item = v;
        }
        else if (opt == "--class")
        {
            if ((o->playerClass = MxCharClassOf(v)) < 0)
                return false;
        }
        else if (opt == "--clevel"    ? !MxNumberArg(v, 1, 99, &o->clevel)
                 : opt == "--monster" ? !MxNumberArg(v, 0, 0xFFFF, &o->monster)
                 : opt == "--level"   ? !MxNumberArg(v, 1, 255, &o->level)
                 : opt == "--seed"    ? !MxNumberArg(v, 0, 0x7FFFFFFF, &o->seed)
                 : opt == "--frames"  ? !MxNumberArg(v, 1, 2000, &o->frames)
                                      : true)
            return false;
    }
    return !o->skill.empty();
}

std::int32_t sSkillOf(const std::string& word, const std::vector<std::string>& names)
{
    long n = 0;
    // A number up to 65535 is taken as an id and is not tried as a name, even when no such row
    // exists. Names have to match exactly, case included.
    if (MxNumberArg(word.c_str(), 0, 0xFFFF, &n))
        return n < DataTblsGetSkillsCount() && DataTblsGetSkillsRecord(static_cast<std::int32_t>(n))
                   ? static_cast<std::int32_t>(n)
                   : -1;
    for (std::size_t id = 0; id < names.size(); ++id)
        if (names[id] == word)
            return static_cast<std::int32_t>(id);
    return -1;
}

// The server's messages to its client, read by the client's dispatch.
void sDeliver(GameClient* client)
{
    // The bytes are gathered and the blocks freed before the dispatch, so the client code reads
    // from a copy and does not depend on the server's blocks while it runs.
    std::vector<std::uint8_t> all;
    for (SCmdOutputBlock* b = client->firstBlock; b; b = b->next)
        all.insert(all.end(), b->data, b->data + b->used);
    SCmdFreeBlocks(client);
    if (!all.empty())
        DispatchServerMessages(all.data(), static_cast<int>(all.size()));
}

std::string sDigest()
{
    ZSha1Context context;
    ZSha1Init(&context);
    for (const std::string& line : sLines)
    {
        ZSha1Update(&context, line.data(), static_cast<std::uint32_t>(line.size()));
        // The line break is hashed with each line, so the digest covers the text as printed, and
        // moving a character from one line to the next changes it: ab, c differs from a, bc.
        ZSha1Update(&context, "\n", 1);
    }
    std::uint8_t digest[ZSHA1_DIGEST_SIZE];
    ZSha1Final(&context, digest);
    std::string hex;
    char pair[3];
    for (std::uint8_t b : digest)
        std::snprintf(pair, sizeof pair, "%02x", b), hex += pair;
    return hex;
}

// An item of the code holding charges of the skill at the level, worn where it fits, else
// carried in the grid, by the server's own item code; null when there is no such item or room.
Unit* sGrantingItem(SGAMEDATA* game, Unit* player, const char* code, std::int32_t skill, std::int32_t level)
{
    // Item codes are four characters filled up with spaces: cap becomes cap and one space. The
    // fifth byte keeps the buffer terminated.
    char padded[5] = "    ";
    std::memcpy(padded, code, std::strlen(code));
    std::uint32_t dword = 0;
    std::memcpy(&dword, padded, 4);
    const std::int32_t itemClass = DataTblsGetItemIndexFromCode(dword);
    Unit* item = itemClass < 0 ? nullptr
                               : ItemsCreateItemFromClass(player, itemClass, game, ITEM_MODE_STORED,
                                                          ITEM_QUALITY_NORMAL, 1, 1, 0, 0, 0, 0);
    if (!item)
        return nullptr;
    ItemsSetFlag(item, ITEMFLAG_IDENTIFIED, 1);
    const std::int32_t bits = DataTblsGetStatParamBits();
    // The skill sits above the level in one 16-bit parameter. If the table gave 6 bits, skill 54
    // at level 3 would be 54 * 64 + 3 = 3459. The mask keeps a high level from running into the
    // skill's bits.
    const auto layer = static_cast<std::uint16_t>((skill << bits) | (level & ((1 << bits) - 1)));
    constexpr std::int32_t kCharges = 20;
    // The count is stored twice, in the low byte and in the byte above it: 20 * 256 + 20 = 5140,
    // so the current and the full number of charges are equal.
    ItemModsApplyStat(nullptr, item, 1, kStatCharged, layer, (kCharges << 8) | kCharges, 0,
                      STATLIST_ITEM_PROPERTIES);
    Inventory* inv = player->inventory;
    for (std::int32_t loc = 1; loc <= 10; ++loc)
        if (ItemsTypeFitsBodyLoc(item, loc) && !InventoryGetItemAtBodyLoc(inv, loc) &&
            InventoryPlaceAtBodyLoc(inv, item, loc))
        {
            // Placing alone is not enough: mode, body place and page have to agree that the item
            // is worn. Its stat list is enabled for the player here, on the worn path alone.
            item->mode = ITEM_MODE_WORN;
            ItemsSetBodyLoc(item, static_cast<std::uint32_t>(loc));
            ItemsSetInvPage(item, ITEM_NO_PAGE);
            StatsSetItemListEnabled(player, item, 1);
            return item;
        }
    const std::int32_t layout = UnitsGetInventoryRecordIndex(player, 0, 0);
    if (layout >= 0 && InventoryPlaceInFreeSpot(inv, item, layout, 0))
    {
        ItemsSetBodyLoc(item, 0);
        return item;
    }
    // There is no room at all: the item is taken out of the game again, so that a null result
    // leaves nothing behind.
    SUnitRemoveUnit(game, item);
    return nullptr;
}

// The end of the caster's move as the server brings it: its 0xA5, its death, its removal.
void sEndMove(const std::string& how, std::uint32_t type, std::uint32_t id, std::int32_t skill)
{
    // The caster may be gone by this frame, and then there is nothing to end. Otherwise the three
    // ways differ: a5 goes through the message dispatch, death sets a mode directly (12 for a
    // monster, as for a corpse target, else 17), and remove takes the unit away.
    CUnit* unit = FindUnit(id, type);
    if (!unit)
        return;
    if (how == "a5")
    {
        std::uint8_t m[8] = {0xA5, static_cast<std::uint8_t>(type)};
        // The id goes in low byte first, as does the skill after it: id 899 is 0x383 and becomes
        // 83 03 00 00.
        for (int b = 0; b < 4; ++b)
            m[2 + b] = static_cast<std::uint8_t>(id >> (8 * b));
        m[6] = static_cast<std::uint8_t>(skill), m[7] = static_cast<std::uint8_t>(skill >> 8);
        DispatchServerMessages(m, 8);
    }
    else if (how == "death")
        CUnitSetMode(unit, type == CUNIT_MONSTER ? 12 : 17);
    else
        RemoveUnit(id, type);
}

// A monster as the server's arrival message makes one, so that its modes animate.
CUnit* sMonster(std::uint32_t id, std::uint32_t cls, std::int32_t x, std::int32_t y, std::int32_t mode = 1)
{
    // Live monsters use the default mode 1, while a corpse target passes 12. Null is handed on to
    // the caller when the monster cannot be made.
    CMonsterCreateRecord record;
    record.id = id, record.classId = cls, record.x = x, record.y = y, record.mode = mode;
    CUnit* m = CUnitCreateMonster(record, nullptr, nullptr, 0, 0, false);
    if (m)
        m->flags1 |= CUNIT_F1_ATTACKABLE | 0x8;
    return m;
}
} // namespace

int SkillFxRun(int argc, char** argv)
{
    Options o;
    if (!sParse(argc, argv, &o))
        return sUsage();
    MxGameTables loaded;
    std::string error;
    if (!MxOpenGameTables(o.data, false, &loaded, &error))
        return std::fprintf(stderr, "refused: the game data: %s\n", error.c_str()), 1;
    const std::int32_t skill = sSkillOf(o.skill, MxReadSkillNames(loaded.archive));
    if (skill < 0)
        return std::fprintf(stderr, "refused: no skill %s\n", o.skill.c_str()), 1;
    const SkillsRecord* row = DataTblsGetSkillsRecord(skill);
    if (o.monster >= DataTblsGetMonStatsCount() || (o.monster >= 0 && !DataTblsGetMonStatsRecord(o.monster)) ||
        ((o.target == Options::MONSTER || o.target == Options::CORPSE) &&
         !DataTblsGetMonStatsRecord(static_cast<std::int32_t>(o.targetClass))))
        return std::fprintf(stderr, "refused: no such monster class\n"), 1;
    // Without --class the row's own class casts, and a value outside the class range, as on a
    // skill that belongs to no class, falls back to class 0.
    if (o.playerClass < 0)
        o.playerClass = row->nCharclass < SKILLS_CLASS_COUNT ? row->nCharclass : 0;
    const bool expansion = o.playerClass >= 5;

    // The server's game holds the caster's kit; the client's act is the client's own.
    SGAMEDATA game{};
    MxToolGameStart(&game, 0, expansion, static_cast<std::uint32_t>(o.seed), 0);
    std::int32_t sx = 0, sy = 0;
    DungeonRoom* serverRoom = nullptr;
    if (LevelEnsureAct(&game, 0))
        serverRoom = MxToolFindLevelStart(game.acts[0], kFieldLevel, &sx, &sy);
    MxToolClientStart(expansion);
    LevelInstallRoomHooks();
    std::int32_t x = 0, y = 0;
    DungeonRoom* room = nullptr;
    // This takes the same act and seed as the server's game, so that both sides lay out the same
    // level. The start kinds 0 to 3 are tried in turn until one has a room.
    if (serverRoom && LoadAct(0, static_cast<std::uint32_t>(o.seed), 0, 1))
        for (std::uint32_t kind = 0; kind < 4 && !room; ++kind)
            room = DungeonFindLevelStartRoom(ClientGetAct(), kFieldLevel, kind, &x, &y);
    if (!room)
    {
        MxToolGameEnd(&game);
        return std::fprintf(stderr, "refused: level %d has no room to stand in\n", kFieldLevel), 1;
    }
    // This must come before the conversion: the room reference is given in tile coordinates, and
    // from the next call on x and y are subtiles.
    DungeonAddRoomRefAt(ClientGetAct(), kFieldLevel, x, y, nullptr);
    DungeonTileToSubtile(&x, &y);
    x += 2, y += 2;

    // Everything the run made, freed on every way out.
    auto end = [&game](int status)
    {
        // The frame source is cleared before the game is taken down. The status is passed through,
        // so that the call can stand after a comma in a return that also prints the reason.
        ClientSkillsSetFrameSource(nullptr);
        MxToolClientGameEnd(&game);
        return status;
    };
    ClientSkillsSetFrameSource(sFrameSource);
    ClientSkillsReset();
    SetLightQualityOption(true);
    // The weapon class comes from the client's copy of the items, as the game wires it.
    CItemsInstallUnitLooks();
    DispatchResetForGame();
    CUnit* caster = nullptr;
    // A value of -1 says that the skill is the caster's own; with --item it becomes the id of the
    // item that holds the charges.
    std::int32_t owner = -1;
    Unit* server = SUnitCreateUnit(UNIT_PLAYER, static_cast<std::uint32_t>(o.playerClass), sx, sy, &game,
                                   serverRoom, SUNIT_CREATE_PLACE, PLRMODE_STAND, 0);
    GameClient* client =
        server ? ClientsNewClient(&game, 1, static_cast<std::uint8_t>(o.playerClass), "Caster", "", 0, 0)
               : nullptr;
    if (client)
    {
        client->playerUnit = server;
        StatsSetUnitStat(server, kStatLevel, static_cast<std::int32_t>(o.clevel), 0);
        PlayerGiveStartItems(server, &game);
        if (o.item)
        {
            Unit* granting = sGrantingItem(&game, server, o.item, skill, static_cast<std::int32_t>(o.level));
            if (!granting)
                return std::fprintf(stderr, "refused: no item %s that the player can hold\n", o.item), end(1);
            owner = static_cast<std::int32_t>(granting->unitId);
            std::printf("item %s %d %s\n", o.item, owner, granting->mode == ITEM_MODE_WORN ? "worn" : "carried");
        }
        // The client's player takes the server unit's id and becomes the local player before any
        // message is delivered, so that the messages about the server's unit reach it.
        CUnit* self = CUnitCreateSimple(server->unitId, static_cast<std::uint32_t>(o.playerClass), x, y, "Caster");
        SetPlayerUnit(self);
        // The kit as the client is told of its own items: worn ones equipped, the rest placed.
        for (Unit* item = InventoryGetFirstItem(server->inventory); item; item = InventoryGetNextItem(item))
        {
            if (ItemsGetBodyLoc(item) != 0)
                SCmdSendItemActionOwned(client, server, item, ITEM_ACTION_EQUIPPED, 0);
            else
                SCmdSendItemActionWorld(client, server, item, ITEM_ACTION_PLACED, 0);
        }
        // What the server tells a player of its ammunition.
        for (std::uint8_t stat : {157, 158})
            if (const std::int32_t v = StatsGetUnitStat(server, stat, 0); v > 0)
                SCmdSendPlayerStat(client, stat, static_cast<std::uint32_t>(v));
        sDeliver(client);
        caster = self;
    }
    // The player and its kit are made even for a monster caster and stay the local player; the
    // monster just takes over as caster. The item is not the monster's, hence the owner of -1
    // below.
    if (o.monster >= 0)
        caster = sMonster(kTargetId - 1, static_cast<std::uint32_t>(o.monster), x, y);
    if (!caster)
        return std::fprintf(stderr, "refused: no caster\n"), end(1);
    if (o.monster >= 0)
        owner = -1;
    // Charges carry their own level, so the base level is set when the skill belongs to the caster
    // itself.
    if (owner == -1)
        CSkillsSetBaseLevel(caster, skill, static_cast<std::int32_t>(o.level), 0);
    if (caster->type == CUNIT_PLAYER)
        CSkillsSetRightSkill(caster, skill, owner);

    ModeEventParams p;
    // Words 0, 1 and 4 hold skill, owner and level for both events; an owner of -1 becomes
    // 0xFFFFFFFF. Words 2 and 3 depend on the event: type and id of the target for 22, the point
    // for 21.
    p.word[0] = static_cast<std::uint32_t>(skill);
    p.word[1] = static_cast<std::uint32_t>(owner);
    p.word[4] = static_cast<std::uint32_t>(o.level);
    int event = 21;
    CUnit* target = nullptr;
    if (o.target == Options::MONSTER)
        target = sMonster(kTargetId, static_cast<std::uint32_t>(o.targetClass), x + o.dx, y + o.dy);
    else if (o.target == Options::CORPSE)
        target = sMonster(kTargetId, static_cast<std::uint32_t>(o.targetClass), x + o.dx, y + o.dy, 12);
    else if (o.target == Options::PLAYER)
        target = CUnitCreateSimple(kTargetId, 0, x + o.dx, y + o.dy, "Target");
    else if (o.target == Options::SELF)
        target = caster;
    // When no target unit was made, the event stays 21; without a point given it aims at the
    // caster's own spot.
    if (target)
    {
        event = 22;
        p.word[2] = target->type, p.word[3] = target->id;
        caster->targetType = target->type, caster->targetId = target->id;
    }
    else
    {
        const std::int32_t px = o.target == Options::POINT ? x + o.dx : x,
                           py = o.target == Options::POINT ? y + o.dy : y;
        p.word[2] = static_cast<std::uint32_t>(px), p.word[3] = static_cast<std::uint32_t>(py);
        caster->targetType = 6, caster->targetId = 0;
        caster->pointX = px, caster->pointY = py;
    }

    sLines.clear();
    // Tracing starts after the set-up, so the lines and the digest cover the skill's run and not
    // the making of the units.
    ClientSkillsSetTrace(sTrace);
    DispatchUnitModeEvent(event, caster, p, caster == GetPlayerUnit() ? 0 : 1);
    // Kept by value because the caster may be removed during the run, by --end remove for one;
    // after that the pointer must not be used.
    const std::uint32_t casterType = caster->type, casterId = caster->id;
    for (sFrame = 1; sFrame <= static_cast<std::uint32_t>(o.frames); ++sFrame)
    {
        // The end comes before that frame's update, so the update already sees it. An endFrame of
        // 0, or one beyond the last frame, never matches.
        if (sFrame == static_cast<std::uint32_t>(o.endFrame))
            sEndMove(o.end, casterType, casterId, skill);
        CUnitUpdateAll();
    }
    ClientSkillsSetTrace(nullptr);
    for (const std::string& line : sLines)
        std::printf("%s\n", line.c_str());
    std::printf("digest %s\n", sDigest().c_str());
    if (o.reservations)
    {
        for (std::int32_t i = 0; i < CUnitReservationCount(); ++i)
        {
            std::printf("%s\n", CUnitReservationLine(*CUnitReservationAt(i)).c_str());
        }
        std::printf("reservations %d\n", CUnitReservationCount());
        // Looked up afresh by id and type, since the caster may no longer exist; in that case no
        // position is printed.
        if (const CUnit* still = FindUnit(casterId, casterType))
            std::printf("caster from %d %d at %d %d\n", x, y, still->x, still->y);
    }

    return end(0);
}
