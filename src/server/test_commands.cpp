/*
 * Runs marked chat lines as commands and answers the speaker through chat messages.
 * TestCommandsHandleLine cuts the line into a name and its arguments, looks the name up in the one
 * command list held in sTest and calls the function stored there. The built-in commands enter that
 * list on the first call of TestCommandsEnable or TestCommandsAdd, whichever comes first. The room
 * commands start from the speaker's current room: two report on its level, one alters the room
 * itself.
 */
#include "server/test_commands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "levels/drlg/drlg_types.h"
#include "levels/dungeon.h"
#include "levels/tiles/tile_projects.h"
#include "model/players/player_data.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "world/room_digest.h"
#include "server/server_units.h"
#include "server/chat_messages.h"
#include "util/log_thread.h"

namespace
{
struct TestCommand
{
    std::string name;
    TestCommandFn fn;
};

// One state for the whole process, not one per game. Switching off keeps the registered commands,
// so a later switch on finds them again.
struct TestCommandsState
{
    bool enabled = false;
    std::vector<TestCommand> commands;
};
TestCommandsState sTest;

// Answers go to the speaker alone, as lines of the name TEST_DIGEST_NAME (or another).
void sAnswer(Unit* player, const std::string& text, const char* name = TEST_DIGEST_NAME)
{
    GameClient* client = UnitsGetTypeData(player) ? UnitsGetTypeData(player)->client : nullptr;
    ChatMessageRecord r{};
    r.head[1] = CHAT_TYPE_NORMAL;
    r.head[3] = 2;
    // Name and text are cut to the sizes of the record's fields. The "%s" format keeps a percent
    // sign in an answer from being read as a format.
    std::snprintf(r.name, sizeof r.name, "%s", name);
    std::snprintf(r.text, sizeof r.text, "%s", text.c_str());
    SCmdSendChatText(client, &r);
}

// Null as soon as one link is absent: no player, no room under it, or no level record behind the
// room. The commands take null as a reason to refuse.
DrlgLevel* sLevelOf(Unit* player)
{
    DungeonRoom* room = player ? UnitsGetRoom(player) : nullptr;
    DrlgRoomRecord* record = room ? DungeonGetDrlgRoom(room) : nullptr;
    return record ? record->level : nullptr;
}

// "digests": for each room of the speaker's level that is built here, "TX TY TILES MAP"
// (the first bytes of its digests), then "end N".
int sDigests(SGAMEDATA*, Unit* player, const char*)
{
    DrlgLevel* level = sLevelOf(player);
    if (!level)
        return 0;
    int n = 0;
    for (DrlgRoomRecord* r = level->firstRoom; r; r = r->nextInLevel)
    {
        RoomDigest d;
        // Only rooms with a public room that yield a digest are answered and counted, so N in the
        // end line equals the number of room lines sent before it.
        if (!r->publicRoom || !RoomDigestOf(r->publicRoom, &d))
            continue;
        char tiles[17], map[17];
        RoomDigestHex(d.tiles, tiles);
        RoomDigestHex(d.map, map);
        sAnswer(player, std::to_string(d.tileX) + " " + std::to_string(d.tileY) + " " + tiles + " " + map);
        ++n;
    }
    sAnswer(player, "end " + std::to_string(n));
    return 1;
}

// "digestrows TX TY": the tiles-only map of the room at that tile, row by row in pieces of
// TEST_DIGEST_ROW_PIECE masks: "row R FIRST HEX...", then "rows end".
int sDigestRows(SGAMEDATA*, Unit* player, const char* arguments)
{
    DrlgLevel* level = sLevelOf(player);
    int tx = 0, ty = 0;
    // Both numbers must parse; with one of them absent the command is refused and no line is sent.
    if (!level || std::sscanf(arguments, "%d %d", &tx, &ty) != 2)
        return 0;
    for (DrlgRoomRecord* r = level->firstRoom; r; r = r->nextInLevel)
    {
        RoomDigest d;
        if (r->tileRect.x != tx || r->tileRect.y != ty || !r->publicRoom || !RoomDigestOf(r->publicRoom, &d))
            continue;
        for (int y = 0; y < d.subH; ++y)
            for (int x = 0; x < d.subW; x += TEST_DIGEST_ROW_PIECE)
            {
                std::string line = "row " + std::to_string(y) + " " + std::to_string(x) + " ";
                // Four hex digits and the terminator.
                char hex[5];
                for (int k = x; k < std::min(d.subW, x + TEST_DIGEST_ROW_PIECE); ++k)
                    std::snprintf(hex, sizeof hex, "%04x", d.masks[std::size_t(y) * std::size_t(d.subW) + k]),
                        line += hex;
                sAnswer(player, line);
            }
        break;
    }
    // Sent even when no room lies at that tile, so a reader that waits for the end gets it in
    // either case.
    sAnswer(player, "rows end");
    return 1;
}

// "tamperroom": moves one tile of the speaker's room a tile sideways, one whose subtiles stamp
// something when there is one, so that a client's rebuilt room no longer matches this one.
int sTamperRoom(SGAMEDATA*, Unit* player, const char*)
{
    DungeonRoom* room = player ? UnitsGetRoom(player) : nullptr;
    if (!room)
        return 0;
    using ListFn = TileEntry* (*)(const DungeonRoom*, std::uint32_t*);
    static constexpr ListFn kLists[] = {DungeonGetRoomTileList1, DungeonGetRoomTileList2, DungeonGetRoomTileList3};
    TileEntry* first = nullptr;
    TileEntry* stamping = nullptr;
    for (ListFn list : kLists)
    {
        std::uint32_t count = 0;
        TileEntry* entries = list(room, &count);
        // The search ends at the first tile with a nonzero subtile flag. Until then the loop also
        // remembers the very first tile, the fallback when no tile stamps anything.
        for (std::uint32_t i = 0; entries && i < count && !stamping; ++i)
        {
            const std::uint8_t* flags = entries[i].tile ? TileProjectsGetSubtileFlags(entries[i].tile) : nullptr;
            first = first ? first : &entries[i];
            if (flags && std::any_of(flags, flags + 25, [](std::uint8_t f) { return f != 0; }))
                stamping = &entries[i];
        }
    }
    TileEntry* chosen = stamping ? stamping : first;
    if (!chosen)
        return 0;
    // One tile to the right, or to the left from the last column: in a room 8 wide, tileX 3
    // becomes 4 and tileX 7 becomes 6.
    chosen->tileX += chosen->tileX + 1 < room->tileRect.width ? 1 : -1;
    return 1;
}

// Fills the list only while it is empty, so repeated calls add no duplicates and do not undo a
// replaced command.
void sAddBuiltIns()
{
    if (sTest.commands.empty())
    {
        sTest.commands.push_back({"digests", sDigests});
        sTest.commands.push_back({"digestrows", sDigestRows});
        sTest.commands.push_back({"tamperroom", sTamperRoom});
    }
}
} // namespace

void TestCommandsEnable(bool on)
{
    sTest.enabled = on;
    sAddBuiltIns();
}

bool TestCommandsEnabled() { return sTest.enabled; }

void TestCommandsAnswer(Unit* player, const char* text) { sAnswer(player, text, TEST_ANSWER_NAME); }

void TestCommandsAdd(const char* name, TestCommandFn fn)
{
    // The built-ins must go in before the first added command: otherwise the list would no longer
    // be empty and sAddBuiltIns would leave them out for good. It also lets a caller replace a
    // built-in by its name.
    sAddBuiltIns();
    for (TestCommand& c : sTest.commands)
        if (c.name == name)
            return void(c.fn = fn);
    sTest.commands.push_back({name, fn});
}

int TestCommandsHandleLine(SGAMEDATA* game, Unit* player, const char* text, std::size_t length)
{
    // A lone mark is too short to name a command and stays chat.
    if (!sTest.enabled || !text || length < 2 || text[0] != TEST_COMMAND_MARK)
        return 0;
    const std::string line(text + 1, length - 1);
    // Only the first space splits: "#digestrows 12 40" gives the name "digestrows" and the
    // arguments "12 40". Without a space the whole line is the name and the arguments are an empty
    // string, not null.
    const std::size_t space = line.find(' ');
    const std::string name = line.substr(0, space);
    const std::string arguments = space == std::string::npos ? std::string() : line.substr(space + 1);
    for (const TestCommand& c : sTest.commands)
        if (c.name == name)
        {
            // A refusal is only logged. The line still counts as handled, so it does not turn into
            // chat.
            if (!c.fn(game, player, arguments.c_str()))
                LogMessage("Test command %s refused", name.c_str());
            return 1;
        }
    LogMessage("Test command %s is unknown", name.c_str());
    return 1;
}
