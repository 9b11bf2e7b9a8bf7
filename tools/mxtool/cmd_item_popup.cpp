// mxtool item popup: an item made by the server's item creation in an in-process game, told to
// the in-process client as the server tells a player of an item it places, and the pop-up the
// inventory panel builds for it there, line by line.
#include "cmd_item_popup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <algorithm>
#include <array>
#include <vector>

#include "client/core/dispatch.h"
#include "client/act/game_act.h"
#include "client/game/game_session.h"
#include "client/units/client_items.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "command.h"
#include "game_bot.h"
#include "game_data_tables.h"
#include "gameui/text/color_codes.h"
#include "gameui/inventory/hireling_panel.h"
#include "gameui/inventory/inv_placement.h"
#include "gameui/items/item_popup.h"
#include "gameui/npc/npc_interaction.h"
#include "gameui/npc/npc_store.h"
#include "lang/unicode_text.h"
#include "levels/dungeon.h"
#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/items/item_sockets.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "proto/message_fields.h"
#include "server/act_rooms.h"
#include "server/clients.h"
#include "server/item_messages.h"
#include "server/items/item_create.h"
#include "server/items/item_placement.h"
#include "server/message_blocks.h"
#include "server/player_modes.h"
#include "server/server_units.h"
#include "tables/items/item_affixes.h"
#include "tables/monsters/monsters.h"
#include "tables/items/item_sets.h"
#include "tables/items/item_stats.h"
#include "tables/items/items.h"
#include "tool_client_game.h"
#include "tool_game.h"
#include "util/excel_index.h"

namespace
{
const char kUsage[] =
    "usage: mxtool item popup [--data DATA] [--class CODE] [--clevel N]\n"
    "                         [--mode inv|buy|sell|repair|gamble|trade|stash|cube|hireling] [--npc CLASS]\n"
    "                         [--difficulty D] [--expansion] [--player-stat ID=V]... SPEC|--stream HEX\n"
    "Makes the item with the server's item creation, tells the in-process client of it as the\n"
    "server does, and prints the pop-up the inventory builds for a player of the class and level\n"
    "(default war, 1): `line C TEXT` top to bottom, `lines N`, then `stream HEX` (the item record as\n"
    "the item message carried it). SPEC is a base code with /-separated options: quality=low|normal|\n"
    "superior|magic|set|rare|unique, prefix=NAME, suffix=NAME, set=NAME, unique=NAME, level=N,\n"
    "ethereal, sockets=N, unid, owner=NAME, dur=CUR:MAX, qty=N, stat=ID:LAYER:VALUE. A SPEC that names\n"
    "nothing, or a record the client refuses, prints `refused: REASON` (exit 1). buy, sell and\n"
    "repair hover the item among the goods of, or in the inventory before, the NPC of monster\n"
    "class CLASS (--npc, needed by those three). hireling hovers it as the hireling's own item in an\n"
    "expansion game: the requirements are the hireling's (monster class --npc, default 271), and\n"
    "--clevel and --player-stat set the hireling's level and stats.\n";

constexpr std::int32_t kTownLevel = 1;
// The hireling's class when --npc names none, and its unit id beside the player's.
constexpr long kDefaultHireling = 271;
// Added to the player's unit id to get the hireling's, so the two client units differ: a player
// with id 1 would give 0x4001.
constexpr std::uint32_t kHirelingIdOffset = 0x4000;

int sUsage() { return std::fprintf(stderr, "%s", kUsage), 2; }
// A refusal is a result of the command and goes to standard output with exit code 1, while wrong
// usage goes to standard error with 2.
int sRefused(const std::string& why) { return std::printf("refused: %s\n", why.c_str()), 1; }

// Filled by sParse and only read afterwards. When a stream is given, spec stays empty, and
// ItemPopupRun tests stream to tell the two kinds of input apart.
struct Options
{
    const char* data = nullptr;
    // Stays -1 until the options are read; sParse then puts in the default class.
    int playerClass = -1;
    long clevel = 1, difficulty = 0;
    bool expansion = false;
    // The panel the item is hovered in: its panel mode, and whether it lies among a store's goods.
    std::uint32_t panelMode = INV_MODE_PLAIN;
    bool storeGoods = false, gamble = false, needsNpc = false, hireling = false;
    // Negative means none was named. In hireling mode the same number picks the hireling's class
    // and no store is opened.
    long npc = -1; // the store's NPC by monster class
    std::vector<std::pair<long, long>> playerStats;
    std::string spec, stream;
};

// Returns false for anything that should end in the usage text. It checks only form and ranges;
// whether a monster class or an item exists is found out later, once the tables are loaded.
bool sParse(int argc, char** argv, Options* o)
{
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i)
    {
        const std::string flag = argv[i];
        // The one option without a value, so it is handled before the next argument is taken as
        // one.
        if (flag == "--expansion")
        {
            o->expansion = true;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        const char* v = argv[++i];
        if (flag == "--data")
            o->data = v;
        else if (flag == "--class")
        {
            if ((o->playerClass = MxCharClassOf(v)) < 0)
                return false;
        }
        else if (flag == "--clevel")
        {
            if (!MxNumberArg(v, 1, 99, &o->clevel))
                return false;
        }
        else if (flag == "--difficulty")
        {
            if (!MxNumberArg(v, 0, 2, &o->difficulty))
                return false;
        }
        else if (flag == "--mode")
        {
            // A gamble's goods are priced without a merchant; buying, selling and repairing need
            // one (--npc).
            static const struct
            {
                const char* name;
                std::uint32_t mode;
                bool goods, gamble, npc;
            } kModes[] = {
                {"inv", INV_MODE_PLAIN, false, false, false},   {"buy", INV_MODE_BUY, true, false, true},
                {"sell", INV_MODE_SELL, false, false, true},    {"repair", INV_MODE_REPAIR, false, false, true},
                {"gamble", INV_MODE_STORE, true, true, false},  {"trade", INV_MODE_TRADE, false, false, false},
                {"stash", INV_MODE_STASH, false, false, false}, {"cube", INV_MODE_CUBE, false, false, false},
            };
            // Hireling is not in the table because it changes no panel mode; it decides whose
            // inventory, level and stats are used.
            o->hireling = !std::strcmp(v, "hireling");
            bool known = o->hireling;
            for (const auto& m : kModes)
                if (!std::strcmp(v, m.name))
                    o->panelMode = m.mode, o->storeGoods = m.goods, o->gamble = m.gamble, o->needsNpc = m.npc,
                    known = true;
            if (!known)
                return false;
        }
        else if (flag == "--npc")
        {
            if (!MxNumberArg(v, 0, 0xFFFF, &o->npc))
                return false;
        }
        else if (flag == "--player-stat")
        {
            // Split at the first equals sign: 7=-20 gives id 7 and value -20. Pairs are kept in
            // the order given, so a later one for the same id is applied last.
            const char* eq = std::strchr(v, '=');
            long id = 0, value = 0;
            if (!eq || !MxNumberArg(std::string(v, eq).c_str(), 0, 0xFFFF, &id) ||
                !MxNumberArg(eq + 1, INT32_MIN, INT32_MAX, &value))
                return false;
            o->playerStats.emplace_back(id, value);
        }
        else if (flag == "--stream")
            o->stream = v;
        else
            return false;
    }
    if (o->stream.empty() == (i + 1 != argc))
        return false;
    if (o->stream.empty())
        o->spec = argv[i];
    if (o->playerClass < 0)
        o->playerClass = MxCharClassOf("war");
    // Checked after the loop, so --npc may stand before or after --mode.
    return !o->needsNpc || o->npc >= 0;
}

// Empty pieces are kept and there is at least one piece, so callers may read element 0 unchecked:
// "a//b" gives three pieces and "" gives one empty piece.
std::vector<std::string> sSplit(const std::string& text, char by)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find(by, at)) != std::string::npos; at = end + 1)
        out.push_back(text.substr(at, end - at));
    out.push_back(text.substr(at));
    return out;
}

bool sNumber(const std::string& text, long lo, long hi, long* out)
{
    return MxNumberArg(text.c_str(), lo, hi, out);
}

// A magic affix row by name: prefixes among the prefix rows, suffixes among the suffix rows.
std::int32_t sAffix(const std::string& name, bool prefix)
{
    const MagicAffixTable* t = DataTblsGetMagicAffixTable();
    if (!t || !t->rows)
        return 0;
    const MagicAffixRecord* first = prefix ? t->prefixes : t->suffixes;
    // Rows are numbered from 1 across the whole table, which leaves 0 free to mean that nothing
    // was found. If several rows of the wanted half share a name, the lowest number is returned.
    for (std::int32_t n = 1; n <= t->count; ++n)
    {
        const MagicAffixRecord* r = DataTblsGetMagicAffixRecord(n);
        // The half is told by address: a row at or beyond the start of the prefixes counts as a
        // prefix, one before it as a suffix.
        const bool isPrefix = r && t->prefixes && r >= t->prefixes;
        if (r && first && isPrefix == prefix && !std::strcmp(r->szName, name.c_str()))
            return n;
    }
    return 0;
}

// The record's bytes after the message's head.
std::string sHex(const std::uint8_t* bytes, std::size_t n)
{
    std::string out;
    char pair[3];
    for (std::size_t i = 0; i < n; ++i)
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]), out += pair;
    return out;
}

// Two digits make one byte, so an odd length is refused and the length limit is twice the byte
// limit. Bytes are appended as they are read, so after a failure the output may hold part of the
// record.
bool sUnhex(const std::string& text, std::vector<std::uint8_t>* out)
{
    if (text.size() % 2 || text.size() > 2 * ITEM_ACTION_WORLD_STREAM_MAX)
        return false;
    for (std::size_t i = 0; i < text.size(); i += 2)
    {
        char* end = nullptr;
        const std::string pair = text.substr(i, 2);
        const long v = std::strtol(pair.c_str(), &end, 16);
        // strtol must have consumed the whole pair; for "4g" it stops at the g and the text is
        // refused.
        if (*end)
            return false;
        out->push_back(static_cast<std::uint8_t>(v));
    }
    return !out->empty();
}

// Joins the client's queued output blocks in order and then frees them, so the next call returns
// only what was queued in between. The caller relies on this to separate the item message from
// earlier ones.
std::vector<std::uint8_t> sQueued(GameClient* client)
{
    std::vector<std::uint8_t> all;
    for (SCmdOutputBlock* b = client->firstBlock; b; b = b->next)
        all.insert(all.end(), b->data, b->data + b->used);
    SCmdFreeBlocks(client);
    return all;
}

} // namespace

// Options go two ways: quality, level, affixes and set or unique rows become creation parameters,
// while the rest waits in locals and is applied to the finished item. On failure it returns null
// with the reason in why. The item comes back in cursor mode and is not placed anywhere yet; that
// is left to the caller.
Unit* MxMakeItemFromSpec(SGAMEDATA* game, Unit* owner, const std::string& spec, std::string* why)
{
    const std::vector<std::string> parts = sSplit(spec, '/');
    // Codes have at most four characters; a longer name is turned into -1 here and so gets the
    // same refusal as an unknown code.
    const std::int32_t itemClass =
        parts[0].size() <= 4 ? DataTblsGetItemIndexFromCode(ExcelMakeCode(parts[0].c_str())) : -1;
    if (itemClass < 0)
        return *why = "no base item " + parts[0], nullptr;
    ItemCreateParams p{};
    p.seed = &game->seed;
    p.game = game;
    p.source = owner;
    p.itemLevel = 30;
    p.itemClass = itemClass;
    p.mode = ITEM_MODE_CURSOR;
    p.createFlag = 1;
    p.itemVersion = game->itemVersion;
    bool identified = true, ethereal = false;
    // -1 means the option was not given, so 0 remains a real request: qty=0 sets the quantity to
    // zero instead of leaving the created one.
    long sockets = -1, qty = -1, dur = -1, maxDur = -1;
    std::string owned;
    std::vector<std::array<long, 3>> stats;
    std::int32_t wantPrefix = 0, wantSuffix = 0;
    // The position in this list is the quality number, so "magic" gives 4. The empty entry at 0
    // only keeps the positions right, and the search starts at 1 so an empty value does not match
    // it.
    const char* qualities[] = {"", "low", "normal", "superior", "magic", "set", "rare", "unique"};
    for (std::size_t i = 1; i < parts.size(); ++i)
    {
        const std::string& o = parts[i];
        const std::size_t eq = o.find('=');
        // Without an equals sign the whole piece is the key and the value is empty, which is how
        // ethereal and unid are recognised.
        const std::string key = o.substr(0, eq), value = eq == std::string::npos ? "" : o.substr(eq + 1);
        long n = 0;
        // Pieces are handled left to right and a later one overwrites what an earlier one set,
        // including the quality that a named affix, set or unique implies. A number that fails its
        // range test falls through the chain, so level=100 ends as "no option level=100".
        if (key == "quality")
        {
            p.quality = 0;
            for (std::uint32_t q = 1; q < 8; ++q)
                if (value == qualities[q])
                    p.quality = q;
            if (!p.quality)
                return *why = "no quality " + value, nullptr;
        }
        else if (key == "prefix" || key == "suffix")
        {
            const bool prefix = key == "prefix";
            const std::int32_t row = sAffix(value, prefix);
            if (!row)
                return *why = "no magic " + key + " " + value, nullptr;
            // The creation counts a forced affix within its own half of the table; the item
            // keeps the row of the whole table.
            const MagicAffixTable* t = DataTblsGetMagicAffixTable();
            // Turns the whole-table number into one counted from the start of its half. With
            // prefixes starting 700 rows in, row 705 is forced as 5. The unreduced number is kept
            // in wantPrefix or wantSuffix to compare with the item later.
            const auto start = static_cast<std::int32_t>((prefix ? t->prefixes : t->suffixes) - t->rows);
            (prefix ? p.forcedPrefix[0] : p.forcedSuffix[0]) = row - start;
            (prefix ? wantPrefix : wantSuffix) = row;
            p.quality = ITEM_QUALITY_MAGIC;
        }
        else if (key == "set" || key == "unique")
        {
            const std::int32_t row =
                key == "set" ? DataTblsFindSetItem(value.c_str()) : DataTblsFindUniqueItem(value.c_str());
            if (row < 0)
                return *why = "no " + key + " item " + value, nullptr;
            // Passed one higher than the table row, so row 0 becomes 1 and stays distinct from the
            // zero that p starts with.
            p.qualityIndex = row + 1;
            p.quality = key == "set" ? ITEM_QUALITY_SET : ITEM_QUALITY_UNIQUE;
        }
        else if (key == "level" && sNumber(value, 1, 99, &n))
            p.itemLevel = static_cast<std::int32_t>(n);
        else if (key == "ethereal" && value.empty())
            ethereal = true;
        else if (key == "unid" && value.empty())
            identified = false;
        else if (key == "sockets" && sNumber(value, 0, 6, &n))
            sockets = n;
        else if (key == "qty" && sNumber(value, 0, 0xFFFF, &n))
            qty = n;
        else if (key == "owner" && !value.empty() && value.size() < 16)
            owned = value;
        else if (key == "dur")
        {
            const std::vector<std::string> v = sSplit(value, ':');
            if (v.size() != 2 || !sNumber(v[0], 0, 255, &dur) || !sNumber(v[1], 0, 255, &maxDur))
                return *why = "dur is CUR:MAX", nullptr;
        }
        else if (key == "stat")
        {
            // Kept in the order ID, LAYER, VALUE. The stat must exist in the table, so an unknown
            // id is refused before any item is created.
            const std::vector<std::string> v = sSplit(value, ':');
            std::array<long, 3> s{};
            if (v.size() != 3 || !sNumber(v[0], 0, 0xFFFF, &s[0]) || !sNumber(v[1], 0, 0xFFFF, &s[1]) ||
                !sNumber(v[2], INT32_MIN, INT32_MAX, &s[2]) || !DataTblsGetItemStatCostRecord(std::int32_t(s[0])))
                return *why = "stat is ID:LAYER:VALUE of a stat of the table", nullptr;
            stats.push_back(s);
        }
        else if (key == "rare" || key == "socket")
            return *why = key + "= is not built yet", nullptr;
        else
            return *why = "no option " + o, nullptr;
    }
    Unit* item = ItemsCreateItem(game, &p, 0);
    if (!item)
        return *why = "the server made no " + parts[0], nullptr;
    // A forced affix is only a request to the creation. The finished item is read back, and a
    // different row in the first slot counts as an affix this base cannot take.
    if ((wantPrefix && ItemsGetPrefix(item, 0) != wantPrefix) ||
        (wantSuffix && ItemsGetSuffix(item, 0) != wantSuffix))
        return *why = "the affix does not fit " + parts[0], nullptr;
    // Written in both directions, so the result does not depend on what the creation chose:
    // identified unless unid was given.
    ItemsSetFlag(item, ITEMFLAG_IDENTIFIED, identified ? 1 : 0);
    if (ethereal)
        ItemsSetFlag(item, ITEMFLAG_ETHEREAL, 1);
    if (!owned.empty())
    {
        ItemsSetName(item, owned.c_str());
        ItemsSetFlag(item, ITEMFLAG_PERSONALIZED, 1);
    }
    if (sockets >= 0)
    {
        // sockets=0 clears the flag as well as the count, which takes away sockets the creation
        // may have given.
        ItemsSetFlag(item, ITEMFLAG_SOCKETED, sockets > 0 ? 1 : 0);
        ItemsSetSocketCount(item, static_cast<std::int32_t>(sockets));
    }
    if (qty >= 0)
        StatsSetUnitStat(item, kStatQuantity, static_cast<std::int32_t>(qty), 0);
    if (dur >= 0)
    {
        // These replace the values from the creation: dur=10:40 gives a maximum of 40 and a
        // current value of 10.
        StatsSetUnitStat(item, kStatMaxDurability, static_cast<std::int32_t>(maxDur), 0);
        StatsSetUnitStat(item, kStatDurability, static_cast<std::int32_t>(dur), 0);
    }
    if (!stats.empty())
    {
        // Extra stats go into the item's own modifier list. An existing list with this state and
        // flag is reused; otherwise a new one is allocated under the item's id and attached before
        // it is filled.
        StatList* own = StatsGetModifierListByStateAndFlags(item, 0, 64);
        if (!own)
        {
            own = StatsAllocList(0, 64, 0, UNIT_ITEM, item->unitId);
            StatsAddListToUnit(item, own, 1);
        }
        // The array holds the layer before the value, but the call takes the value first, hence
        // the indices 0, 2, 1.
        for (const auto& s : stats)
            StatsSetStatInList(own, std::int32_t(s[0]), std::int32_t(s[2]), std::uint16_t(s[1]));
    }
    return item;
}

// Runs one item through both halves of the game: the server creates and places it, its message is
// captured and dispatched to the client, and the pop-up is built from the client's copy. Tables
// must be loaded first, and once `end` is defined every way out passes through it.
int ItemPopupRun(int argc, char** argv)
{
    Options o;
    if (!sParse(argc, argv, &o))
        return sUsage();
    MxGameTables loaded;
    std::string error;
    if (!MxOpenGameTablesAndStrings(o.data, &loaded, &error))
        return sRefused("the game data: " + error);
    // Hirelings carry items only in the expansion.
    const bool expansion = o.expansion || o.hireling || o.playerClass >= 5;

    SGAMEDATA game{};
    MxToolGameStart(&game, static_cast<int>(o.difficulty), expansion, 1, 0);
    // Set before any item is made, because MxMakeItemFromSpec copies it into the creation
    // parameters.
    game.itemVersion = 101;
    std::int32_t sx = 0, sy = 0;
    DungeonRoom* serverRoom = nullptr;
    // If the act or the start room cannot be had, serverRoom stays null, and with it server and
    // client. The single test of client below then reports any of these failures.
    if (LevelEnsureAct(&game, 0))
        serverRoom = MxToolFindLevelStart(game.acts[0], kTownLevel, &sx, &sy);
    MxToolClientStart(expansion);
    DispatchResetForGame();
    // Clears the client's item counters, so a refusal seen after the dispatch belongs to this run.
    CItemsResetStats();
    Unit* server = serverRoom ? SUnitCreateUnit(UNIT_PLAYER, static_cast<std::uint32_t>(o.playerClass), sx, sy,
                                                &game, serverRoom, SUNIT_CREATE_PLACE, PLRMODE_STAND, 0)
                              : nullptr;
    GameClient* client =
        server ? ClientsNewClient(&game, 1, static_cast<std::uint8_t>(o.playerClass), "Hero", "", 0, 0) : nullptr;
    // Common exit: frees messages still queued for the client before the game is torn down, then
    // hands the status back. In `return end(sRefused(...))` the reason is printed first, since the
    // argument is evaluated before the call.
    auto end = [&](int status)
    {
        if (client)
            SCmdFreeBlocks(client);
        MxToolClientGameEnd(&game);
        return status;
    };
    if (!client)
        return end(sRefused("no player in the town"));
    client->playerUnit = server;
    // The client's own player unit gets the server unit's id, class and position, so that both
    // sides mean the same player by that id.
    CUnit* self = CUnitCreateSimple(server->unitId, static_cast<std::uint32_t>(o.playerClass), sx, sy, "Hero");
    SetPlayerUnit(self);
    // The hireling mode's level and stats are the hireling's; the player keeps level 1.
    CUnit* hireling = nullptr;
    if (o.hireling)
    {
        const long hirelingClass = o.npc >= 0 ? o.npc : kDefaultHireling;
        // The option parser allows classes up to 0xFFFF, so the number is compared with the loaded
        // monster table before a unit is made from it.
        if (hirelingClass >= DataTblsGetMonStatsCount())
            return end(sRefused("no monster class " + std::to_string(hirelingClass)));
        hireling = CUnitCreateMonsterUnit(server->unitId + kHirelingIdOffset,
                                          static_cast<std::uint32_t>(hirelingClass), sx, sy, 1, false);
        if (!hireling || !CItemsInventory(hireling, true))
            return end(sRefused("no hireling"));
    }
    // The unit whose level and stats the options set. Without a hireling it is the player, and the
    // level 1 written first is then replaced by --clevel.
    CUnit* measured = hireling ? hireling : self;
    CStatsSetUnitStat(self, kStatLevel, 1);
    CStatsSetUnitStat(measured, kStatLevel, static_cast<std::int32_t>(o.clevel));
    // Applied after the level, so a --player-stat naming the level stat overrides --clevel.
    for (const auto& [id, value] : o.playerStats)
        CStatsSetUnitStat(measured, static_cast<std::int32_t>(id), static_cast<std::int32_t>(value));

    // The item on the player's cursor, placed into its first cell as the server places items.
    std::string why;
    // With --stream a plain ring is made instead. It serves to get a message head from the server,
    // behind which the given record is then put.
    Unit* item = MxMakeItemFromSpec(&game, server, o.stream.empty() ? o.spec : std::string("rin"), &why);
    if (!item)
        return end(sRefused(why));
    // The item has to be on the cursor, in the inventory and by its mode, before it can be placed.
    // The page is chosen before placing, and the cell is column 0, row 0.
    InventorySetCursorItem(server->inventory, item);
    ItemModePutOnCursor(&game, server, item);
    ItemsSetInvPage(item, 0);
    if (!ItemModePlaceInInventory(__FILE__, __LINE__, &game, server, item->unitId, 0, 0, 0, 1, nullptr))
        return end(sRefused("the item does not fit the inventory"));
    sQueued(client); // what the placement queued on its own
    SCmdSendItemActionWorld(client, server, item, ITEM_ACTION_PLACED, 0);
    // The queue was emptied just before the send, so these bytes begin with the item message.
    std::vector<std::uint8_t> message = sQueued(client);
    // Anything no longer than the head has no record to show or replace.
    if (message.size() <= ITEM_ACTION_WORLD_HEAD)
        return end(sRefused("the server sent no item message"));
    // Byte 2 holds the length of the whole message, head included; the same meaning is used when
    // it is rewritten for a replaced record.
    const std::size_t length = message[2];
    if (!o.stream.empty())
    {
        // Another record behind the same head, as a host may send it.
        std::vector<std::uint8_t> record;
        if (!sUnhex(o.stream, &record))
            return end(sRefused("the stream is not hex of at most one message's record"));
        // Only the head of the server's message is kept. The length byte is renewed after the
        // record is appended, because it still describes the ring's message.
        message.resize(ITEM_ACTION_WORLD_HEAD);
        message.insert(message.end(), record.begin(), record.end());
        message[2] = static_cast<std::uint8_t>(message.size());
    }
    // For a server message the length byte marks where the record ends, so anything queued behind
    // it is left out of the printed stream. The minimum keeps the end inside the bytes actually
    // received.
    const std::size_t recordEnd = o.stream.empty() ? std::min(length, message.size()) : message.size();
    const std::string stream = sHex(message.data() + ITEM_ACTION_WORLD_HEAD, recordEnd - ITEM_ACTION_WORLD_HEAD);
    DispatchServerMessages(message.data(), static_cast<int>(message.size()));
    // The dispatch returns nothing that is used here; a record the client could not accept shows
    // only in these counters, with the reason beside it.
    if (CItemsGetStats().refused)
        return end(sRefused(std::string("the client refused the record: ") + CItemsGetStats().lastRefusal));
    // The client's copy is hovered, not the server's item. It is in the player's inventory in
    // hireling mode too; there only the record passed to the pop-up differs.
    Inventory* inv = CItemsInventory(self, false);
    Unit* shown = inv ? InventoryGetFirstItem(inv) : nullptr;
    if (!shown)
        return end(sRefused("the client holds no item"));

    // The store open with an NPC of the class, in the mode's own state.
    if (o.npc >= 0 && !o.hireling)
    {
        if (o.npc >= DataTblsGetMonStatsCount())
            return end(sRefused("no monster class " + std::to_string(o.npc)));
        // The NPC, the store mode, the panel mode and the hover are shared state outside this
        // function, not arguments of the pop-up call, so they must be set before the lines are
        // built. Modes without a store counterpart, such as trade, use the idle mode.
        NpcSetActiveClass(static_cast<std::int32_t>(o.npc));
        StoreSetMode(o.panelMode == INV_MODE_REPAIR ? STORE_MODE_REPAIR
                     : o.panelMode == INV_MODE_SELL ? STORE_MODE_SELL
                     : o.panelMode == INV_MODE_BUY  ? STORE_MODE_BUY
                                                    : STORE_MODE_IDLE);
    }
    InvSetPanelMode(o.panelMode);
    InvHoverState& hover = InvHoverMutable();
    // The item is marked as hovered in the grid, and onStore tells store goods from the player's
    // own: buy and gamble set it, sell and repair do not.
    hover.grid = true, hover.onStore = o.storeGoods, hover.item = shown;
    NpcStoreSetGambling(o.gamble);
    static ItemPopupLine lines[ITEM_POPUP_LINES];
    // The second argument decides whose record the pop-up is built for: the hireling's if there is
    // one, otherwise the player's.
    const int n = ItemPopupBuildLines(shown, hireling ? HirelingRecord(hireling) : InvPlayerRecord(), lines,
                                      ITEM_POPUP_LINES);
    // The shared state goes back to neutral once the lines are built; printing needs only the
    // lines array.
    InvClearHover();
    InvSetPanelMode(INV_MODE_PLAIN);
    NpcStoreSetGambling(false);
    if (o.npc >= 0 && !o.hireling)
    {
        StoreSetMode(STORE_MODE_IDLE);
        NpcSetActiveClass(-1);
    }
    for (int i = 0; i < n; ++i)
    {
        // Colour codes are taken out; one before any text is the colour the line starts in.
        int colour = lines[i].colour;
        // Zero-filled, and k stops at 255, so the copied text keeps its terminator.
        UChar plain[256] = {};
        std::size_t k = 0;
        for (std::size_t j = 0; j < 256 && lines[i].text[j]; ++j)
        {
            const UChar* t = lines[i].text + j;
            // An escape character with nothing after it is not a code and is copied as text.
            if (t[0] == ColorEscape() && t[1])
            {
                // The lead, an optional 'c', and the colour's digit.
                const std::size_t skip = t[1] == 'c' && t[2] ? 2 : 1;
                // For the lead, 'c' and '3', skip is 2 and the digit is 3; j moves by 2 here and
                // by 1 in the loop, past all three characters. Without the 'c' skip is 1 and two
                // characters go.
                const UChar digit = t[skip];
                // Codes are dropped wherever they stand, but they change the printed colour only
                // while no text has been copied. Of several leading codes the last one with a
                // digit counts.
                if (k == 0 && digit >= '0' && digit <= '9')
                    colour = digit - '0';
                j += skip;
                continue;
            }
            if (k + 1 < 256)
                plain[k++] = t[0];
        }
        // Three bytes for each of the 256 characters, enough for UTF-8 up to U+FFFF.
        char utf8[768] = {};
        UnicodeToUtf8(utf8, plain, sizeof utf8);
        std::printf("line %d %s\n", colour, utf8);
    }
    // The stream is printed as hex that --stream accepts, so a record can be fed back in.
    std::printf("lines %d\nstream %s\n", n, stream.c_str());
    return end(0);
}
