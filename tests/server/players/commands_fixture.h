// A game with hand-made rooms that carry collision maps, the sample tables, and player
// units made directly through the server units with their player data.
#pragma once

#include "../frame_fixture.h"
#include "model/collision_map.h"
#include "model/paths/dynamic_path.h"
#include "model/items/inventory.h"
#include "model/players/player_data.h"
#include "model/stats/stat_list.h"
#include "model/units/unit_position.h"
#include "server/players/client_commands.h"
#include "server/player_modes.h"
#include "support/program_folder.h"
#include "support/sample_tables.h"
#include "tables/data_tbls.h"
#include "tables/master_load.h"
#include "util/library.h"

#include <cstdlib>
#include <filesystem>

// Tests build packets with Point or Target, send them with Run, move time on with Frames and read
// the answers with Queued. The sample tables are loaded before the base SetUp and freed last, so
// they are present for the whole life of the game.
class CommandTest : public FrameTest
{
  protected:
    void SetUp() override
    {
        const std::string data = SampleDataFolderOfTests();
        ASSERT_FALSE(data.empty()) << "MX_BIN_DIR is set by CTest";
        ASSERT_TRUE(folder_.moveTo(data));
        ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
        FrameTest::SetUp();
        // Static, so that the address given to SUnitSetTypeHooks stays valid after SetUp returns.
        static const SUnitTypeHooks hooks{[](SGAMEDATA*, Unit* u)
                                          {
            UnitsAllocPlayerData(u);
            StatsAllocUnitStatsEx(u, 0, nullptr, nullptr);
            u->inventory = InventoryAlloc(0, u);
            return 1;
                                          },
                                          nullptr,
                                          [](SGAMEDATA*, Unit* u)
                                          {
            // Undoes the create hook in reverse: the inventory goes first and its pointer is
            // cleared before the player data is freed.
            InventoryFree(u->inventory);
            u->inventory = nullptr;
            UnitsFreePlayerData(0, u);
        },
            nullptr, nullptr};
        SUnitSetTypeHooks(UNIT_PLAYER, &hooks);
        PlrMsgInstallCommands();
        MakeRooms(3);
        for (DungeonRoom* r : rooms_)
            CollisnAllocRoomMap(0, r);
    }
    void TearDown() override
    {
        // The base teardown runs first, while room maps, player hooks and tables still exist. The
        // rooms_ list is still used after it to free the maps.
        FrameTest::TearDown();
        for (DungeonRoom* r : rooms_)
            CollisnFreeRoomMap(0, r);
        SUnitSetTypeHooks(UNIT_PLAYER, nullptr);
        DataTblsFreeAllTables();
    }
    ProgramFolderScope folder_;

    // A standing player of the class at (x, y) with full stamina, the client's own when given.
    Unit* MakePlayer(int x, int y, GameClient* client = nullptr, std::uint32_t cls = 1)
    {
        Unit* u = SUnitCreateUnit(UNIT_PLAYER, cls, x, y, Game(), RoomAt(x), SUNIT_CREATE_PLACE, PLRMODE_STAND, 0);
        StatsSetUnitStat(u, kVelocityPercent, 100, 0);
        // Stats 7 and 6 are maximum and current life in 256ths, so 100 << 8 is 100 points. The
        // maximum is set before the current value, as with stamina below.
        StatsSetUnitStat(u, 7, 100 << 8, 0);
        StatsSetUnitStat(u, 6, 100 << 8, 0);
        StatsSetUnitStat(u, PLRSTAT_STAMINA_MAX, 80 << 8, 0);
        StatsSetUnitStat(u, PLRSTAT_STAMINA, 80 << 8, 0);
        if (client)
        {
            client->playerUnit = u;
            client->state = CLIENT_IN_GAME;
        }
        return u;
    }
    static constexpr std::int32_t kVelocityPercent = 67;
    // SetUp makes three rooms side by side along x, so x must lie from 0 to 3 * kRoomSize - 1;
    // nothing here checks it.
    DungeonRoom* RoomAt(int x) { return rooms_[x / kRoomSize]; }

    // The packet is taken by value, so tests can pass a short list such as {0x41} directly. Its
    // size is handed on unchanged, which is how wrong lengths are tested.
    int Run(Unit* player, std::vector<std::uint8_t> packet)
    {
        return PlrMsgRunCommand(Game(), player, packet.data(), static_cast<int>(packet.size()));
    }
    // Five bytes: the id, then x at byte 1 and y at byte 3, both 16 bits wide.
    static std::vector<std::uint8_t> Point(std::uint8_t id, int x, int y)
    {
        std::vector<std::uint8_t> m(5, 0);
        m[0] = id;
        Put16(m, 1, static_cast<std::uint32_t>(x));
        Put16(m, 3, static_cast<std::uint32_t>(y));
        return m;
    }
    // Nine bytes, with two 32-bit values at 1 and 5. The skill selection command 0x3C uses the
    // same layout with the hand and skill in the first value.
    static std::vector<std::uint8_t> Target(std::uint8_t id, std::uint32_t type, std::uint32_t unitId)
    {
        std::vector<std::uint8_t> m(9, 0);
        m[0] = id;
        Put32(m, 1, type);
        Put32(m, 5, unitId);
        return m;
    }
    // Every message queued for the client, split by the server side's length table.
    static std::vector<std::vector<std::uint8_t>> Queued(GameClient* c)
    {
        std::vector<std::uint8_t> all;
        // Reading leaves the blocks in place, so a second call returns the same messages until
        // SCmdFreeBlocks is called.
        for (SCmdOutputBlock* b = c->firstBlock; b; b = b->next)
            all.insert(all.end(), b->data, b->data + b->used);
        std::vector<std::vector<std::uint8_t>> out;
        std::size_t at = 0;
        int length = 0;
        // Stops at a message that cannot be measured. The test for a length above zero keeps the
        // loop from standing still, and the bytes left over then fail the check below.
        while (at < all.size() && NetServerPacketLength(all.data() + at, all.size() - at, &length) == 1 &&
               length > 0)
        {
            out.emplace_back(all.begin() + at, all.begin() + at + length);
            at += length;
        }
        EXPECT_EQ(at, all.size()) << "a queued message the transport cannot measure";
        return out;
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            // The counter moves before the events run, so an event due in the new frame is handled
            // within this same step.
            ++Game()->frameCount;
            EventsRunFrame(Game());
        }
    }
};
