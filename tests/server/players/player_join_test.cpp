// A new character of every class joins a hosted game in process: its client joins, uploads
// the character, its player unit is built, placed in a hand-made room and enters the game.
// Then a played character leaves a local game, is saved and comes back as it left, and one
// that leaves a hosted game gets its final save back before the host lets it go.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/players/player_data.h"
#include "platform/byte_order.h"
#include "model/stats/stat_list.h"
#include "model/units/unit_position.h"
#include "server/char_image.h"
#include "server/players/char_save.h"
#include "server/combat/class_stats.h"
#include "server/players/player_units.h"
#include "support/program_folder.h"
#include "support/sample_tables.h"
#include "support/temp_dir.h"
#include "tables/data_tbls.h"
#include "tables/general_tables.h"
#include "tables/master_load.h"
#include "tables/quest_record.h"
#include "tables/waypoint.h"
#include "util/library.h"

// The server fixture names its image builder as the image type is named.
using PlayerImage = CharImage;

#include "server/client_join_leave.h"
#include "server/frame_fixture.h"
#include "server/game_flow_messages.h"
#include "server/game/host_messages.h"
#include "server/move_messages.h"
#include "model/items/inventory_fit.h"
#include "model/items/inventory_weapons.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_chains.h"
#include "server/combat/combat_hooks.h"
#include "server/items/item_create.h"
#include "server/item_messages.h"
#include "server/social/relations.h"
#include "tables/skills.h"
#include "server/players/client_commands.h"
#include "server/game/server_frame.h"
#include "server/game/player_entry.h"
#include "net/net_core.h"

namespace
{
// Takes whole characters through an in-process game, from join request to leaving and returning,
// and checks the units, the saved images and the messages recorded for each client. The tests
// start from Join, which requests entry, uploads an image if the game is hosted, builds the player
// unit, places it in the first room and marks the client CLIENT_PLACED. The frames run afterwards
// bring the client to CLIENT_IN_GAME. The sample tables are loaded before the fixture's game is
// set up and freed after it is taken down, and saves go to a temporary folder, so a character that
// left can join again by name.
class PlayerJoin : public FrameTest
{
  protected:
    void SetUp() override
    {
        const std::string data = SampleDataFolderOfTests();
        ASSERT_FALSE(data.empty()) << "MX_BIN_DIR is set by CTest";
        ASSERT_TRUE(folder_.moveTo(data));
        ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
        FrameTest::SetUp();
        // The characters are created for the expansion as well, and one that returns from its save
        // is expected to carry CHAR_STATUS_EXPANSION.
        Game()->expansion = 1;
        MakeRooms(3);
        CharSaveSetFolder(saves_.path().string() + "/");
    }
    void TearDown() override
    {
        // The reverse of SetUp: the game goes first, while the tables its units refer to are still
        // loaded.
        FrameTest::TearDown();
        CharSaveSetFolder("");
        DataTblsFreeAllTables();
    }

    // Join, upload a new character, the player-ready load, then placement in room 0.
    Unit* Join(std::int32_t id, const std::string& name, std::uint8_t charClass, bool join = true)
    {
        // join is false when the request has already been made: for the game's creator, and for a
        // returning character whose test sent the request itself.
        if (join)
            Host(id, JoinMessage({1, charClass, 14, 0, name}));
        GameClient* c = Client(id);
        // ASSERT_NE returns without a value and so cannot be used in a function that returns a
        // pointer, hence the check followed by a plain return.
        EXPECT_NE(c, nullptr) << name;
        if (!c)
            return nullptr;
        // Only a hosted game gets the character from its client. After a switch to
        // GAME_TYPE_SINGLE this step is skipped, and the character has to come from the save
        // folder.
        if (Game()->gameType == GAME_TYPE_HOSTED_OWNER || Game()->gameType == GAME_TYPE_HOSTED)
        {
            std::uint32_t code = 0;
            Upload(id, CharImageWriteVector(CharNewCharacter(name.c_str(), charClass, true), 0, &code));
        }
        EXPECT_EQ(ClientAddPlayerToGame(c, Game(), 1), 0u) << name;
        Unit* player = c->playerUnit;
        if (!player)
            return nullptr;
        // The x position depends on the client id, so no two players share a spot: client 1 stands
        // at 7, client 2 at 10 and client 8 at 28.
        EXPECT_EQ(ClientsPlacePlayer(c, player, Game(), rooms_[0], 4 + 3 * id, 10), 1);
        // Set by hand, since the test placed the unit itself. The following frames take the client
        // on from this state.
        c->state = CLIENT_PLACED;
        return player;
    }
    static std::int32_t Stat(Unit* u, std::int32_t stat) { return StatsGetUnitBaseStat(u, stat, 0); }

    // Both members outlive TearDown, so the save folder still exists while the fixture takes the
    // game down.
    ProgramFolderScope folder_;
    TempDir saves_;
};

TEST_F(PlayerJoin, ANewCharacterOfEveryClassEntersTheGame)
{
    const char* names[7] = {"Ranga", "Aldric", "Grava", "Warda", "Berse", "Shapa", "Shada"};
    std::vector<Unit*> players(7);
    for (std::uint8_t c = 0; c < 7; ++c)
    {
        // The game's creator (client 1, class 1) joined with the create request.
        const std::int32_t id = c == 1 ? 1 : 2 + c;
        // Class 1 is client 1, which is already in the game. The others get their class plus 2, so
        // the ids are 1, 2 and 4 to 8, and 3 stays unused.
        players[c] = Join(id, names[c], c, c != 1);
        ASSERT_NE(players[c], nullptr) << names[c];
    }
    for (int frame = 0; frame < 3; ++frame)
        GameRunLocalFrame();
    for (std::uint8_t c = 0; c < 7; ++c)
    {
        const std::int32_t id = c == 1 ? 1 : 2 + c;
        GameClient* client = Client(id);
        Unit* p = players[c];
        SCOPED_TRACE(names[c]);
        EXPECT_EQ(client->state, CLIENT_IN_GAME);
        EXPECT_EQ(client->playerUnit, p);
        EXPECT_EQ(SUnitFindUnit(Game(), UNIT_PLAYER, p->unitId), p);
        EXPECT_EQ(p->classId, c);
        EXPECT_EQ(UnitsGetRoom(p), rooms_[0]);
        EXPECT_EQ(UnitsGetX(p), 4 + 3 * id);
        EXPECT_STREQ(UnitsGetPlayerName(p), names[c]);
        const CharStatsRecord* row = DataTblsGetCharStatsRecord(c);
        EXPECT_EQ(Stat(p, 12), 1);
        EXPECT_EQ(Stat(p, 0), row->nStr);
        // Stat 6 is kept in 256ths: a sum of 50 in the class row is stored as 12800.
        EXPECT_EQ(Stat(p, 6), (row->nVit + row->nHpAdd) << 8);
        EXPECT_EQ(client->saveBuffer, nullptr) << "the upload is let go once the player exists";
        bool assigned = false;
        std::set<std::uint32_t> roster; // player id, class and level of each
        for (const auto& m : MessagesTo(id))
        {
            // The message carries the id in two bytes, so the comparison holds for unit ids below
            // 65536.
            assigned |= m[0] == SCMD_PLAYER_ASSIGNED && (m[2] | m[3] << 8) == int(p->unitId);
            // Id, class and level are packed into one number so that a set can hold them: unit 5
            // of class 3 at level 1 becomes 0x01030005. An id above 16 bits would run into the
            // class.
            if (m[0] == SCMD_ROSTER_ADD_PLAYER)
                roster.insert(ReadLe32(&m[3]) | std::uint32_t(m[7]) << 16 | std::uint32_t(m[24]) << 24);
        }
        EXPECT_TRUE(assigned);
        std::set<std::uint32_t> everyone;
        for (std::uint8_t k = 0; k < 7; ++k)
            everyone.insert(players[k]->unitId | std::uint32_t(k) << 16 | 1u << 24);
        // Comparing sets ignores the order of the messages and any repeats, but a missing or
        // foreign entry fails.
        EXPECT_EQ(roster, everyone) << "itself and the six others, each with its class and level";
    }
}

// Each class's kit as its charstats row names it: equipped, belted or stored, the first
// entry carrying the start skill. Its own client hears of every item, another client of
// its equipment only.
TEST_F(PlayerJoin, ANewCharacterGetsItsKitAndClientsHearOfIt)
{
    const char* names[7] = {"Ranga", "Aldric", "Grava", "Warda", "Berse", "Shapa", "Shada"};
    std::vector<Unit*> players(7);
    for (std::uint8_t c = 0; c < 7; ++c)
        ASSERT_NE(players[c] = Join(c == 1 ? 1 : 2 + c, names[c], c, c != 1), nullptr) << names[c];
    for (int frame = 0; frame < 3; ++frame)
        GameRunLocalFrame();
    // Who heard of which item with which action: (client, action | world << 8) -> item ids.
    std::map<std::pair<std::int32_t, int>, std::set<std::uint32_t>> heard;
    // These are the client ids that the joins above handed out. Id 3 belongs to nobody.
    for (std::int32_t id : {1, 2, 4, 5, 6, 7, 8})
        for (const auto& m : MessagesTo(id))
            if ((m[0] == SCMD_ITEM_ACTION_OWNED || m[0] == SCMD_ITEM_ACTION_WORLD) && m.size() >= 8)
                heard[{id, m[1] | (m[0] == SCMD_ITEM_ACTION_WORLD) << 8}].insert(ReadLe32(&m[4]));
    // Looking up a pair nobody heard creates an empty set, so the answer is simply false.
    auto got = [&](std::int32_t client, int action, std::uint32_t id) {
        return heard[{client, action}].count(id) > 0;
    };
    for (std::uint8_t c = 0; c < 7; ++c)
    {
        SCOPED_TRACE(names[c]);
        Unit* p = players[c];
        // The other client must differ from the item's owner: client 1 listens for class 0, whose
        // own client is 2, and client 2 listens for the rest.
        const std::int32_t own = c == 1 ? 1 : 2 + c, other = c == 0 ? 1 : 2;
        const CharStatsRecord* row = DataTblsGetCharStatsRecord(c);
        std::set<std::uint32_t> worn, stored, belted;
        std::map<std::uint32_t, int> count;
        for (Unit* item = InventoryGetFirstItem(p->inventory); item; item = InventoryGetNextItem(item))
        {
            ++count[ItemsGetCode(item)];
            EXPECT_TRUE(ItemsTestFlag(item, ITEMFLAG_START_ITEM));
            const std::uint8_t kind = InventoryGetItemNodeKind(item);
            (kind == INVNODE_BODY ? worn : kind == INVNODE_BELT ? belted : stored).insert(item->unitId);
            // Items are matched to the first entry by code, so each item with that code must carry
            // the start skill and the remaining items must have 0 for it.
            const bool first = ItemsGetCode(item) == row->items[0].dwCode;
            EXPECT_EQ(StatsGetUnitStat(item, 107, row->wStartSkill), first ? 1 : 0);
            if (kind != INVNODE_BELT && !ItemsCheckItemType(item, 5))
            {
                EXPECT_EQ(StatsGetUnitStat(item, 72, 0), StatsGetUnitStat(item, 73, 0));
            }
        }
        for (const CharStatsItem& entry : row->items)
        {
            if (!entry.nCount)
                continue;
            // The count covers the whole inventory, so this holds as long as no two entries of one
            // row name the same code.
            EXPECT_EQ(count[entry.dwCode], entry.nCount)
                << std::string(reinterpret_cast<const char*>(&entry.dwCode), 4);
            if (entry.nLoc)
            {
                Unit* at = InventoryGetItemAtBodyLoc(p->inventory, entry.nLoc);
                ASSERT_NE(at, nullptr) << int(entry.nLoc);
                EXPECT_EQ(ItemsGetCode(at), entry.dwCode);
                EXPECT_EQ(at->mode, 1u);
                if (ItemsCheckItemType(at, 5))
                {
                    EXPECT_EQ(StatsGetUnitStat(at, 70, 0), 250);
                }
            }
        }
        EXPECT_EQ(belted.size(), 4u) << "the four potions";
        EXPECT_EQ(stored.size(), 2u) << "the two scrolls";
        for (std::uint32_t id : worn)
        {
            EXPECT_TRUE(got(own, ITEM_ACTION_EQUIPPED, id));
            EXPECT_TRUE(got(other, ITEM_ACTION_EQUIPPED, id)) << "others see the equipment";
        }
        for (std::uint32_t id : stored)
        {
            // 0x100 marks the world form of the item message in the keys built above. Equipment is
            // looked up without it, pack and belt with it.
            EXPECT_TRUE(got(own, ITEM_ACTION_PLACED | 0x100, id));
            EXPECT_FALSE(got(other, ITEM_ACTION_PLACED | 0x100, id)) << "but not the pack";
        }
        for (std::uint32_t id : belted)
        {
            EXPECT_TRUE(got(own, ITEM_ACTION_UPDATE | 0x100, id));
            EXPECT_FALSE(got(other, ITEM_ACTION_UPDATE | 0x100, id)) << "nor the belt";
        }
    }
}

// Around an attack with both hands: a one-weapon class withholds its weapon's list and gets it
// back; a two-weapon class strikes with the hand its skill selects and ends on the active one.
TEST_F(PlayerJoin, AnAttackSwitchesTheWeaponListsOfTheHands)
{
    // An item's stats count for its wearer only while this flag is clear on its list, so the flag
    // shows which hand is in effect.
    auto disabled = [](Unit* item) { return (item->stats->flags & STATLIST_DISABLED) != 0; };
    Unit* warden = Join(2, "Warda", 3);
    ASSERT_NE(warden, nullptr);
    Unit* sword = InventoryGetItemAtBodyLoc(warden->inventory, INVENTORY_RIGHT_HAND);
    Unit* shield = InventoryGetItemAtBodyLoc(warden->inventory, INVENTORY_LEFT_HAND);
    ASSERT_TRUE(sword && shield);
    const CombatHooks& hooks = CombatGetHooks();
    ASSERT_TRUE(hooks.selectAttackWeapon && hooks.restoreWeapon);
    hooks.selectAttackWeapon(warden, 1);
    EXPECT_TRUE(disabled(sword));
    EXPECT_FALSE(disabled(shield)) << "a shield is no weapon";
    // Each selectAttackWeapon is paired with a restoreWeapon. Without it the sword's list would
    // stay withheld after the attack.
    hooks.restoreWeapon(warden, 1);
    EXPECT_FALSE(disabled(sword));

    Unit* blade = Join(3, "Shada", 6);
    ASSERT_NE(blade, nullptr);
    Unit* right = InventoryGetItemAtBodyLoc(blade->inventory, INVENTORY_RIGHT_HAND);
    ASSERT_NE(right, nullptr);
    // The kit gives this class one blade, so a second of the same class is created and worn by
    // hand: placed in the left hand, given its mode and body location, and its list enabled.
    Unit* left = ItemsCreateItemFromClass(blade, std::int32_t(right->classId), Game(), ITEM_MODE_STORED,
                                          ITEM_QUALITY_NORMAL, 1, 1, 0, 0, 0, 0);
    ASSERT_NE(left, nullptr);
    ASSERT_EQ(InventoryPlaceAtBodyLoc(blade->inventory, left, INVENTORY_LEFT_HAND), 1);
    left->mode = ITEM_MODE_WORN;
    ItemsSetBodyLoc(left, INVENTORY_LEFT_HAND);
    StatsSetItemListEnabled(blade, left, 1);
    // Wearing a second weapon must not change the active one, because the last two checks of this
    // test depend on the right hand being active.
    ASSERT_EQ(InventoryGetActiveWeapon(blade->inventory), right);
    // Both hands held the same blade: whichever the skill strikes with counts alone.
    SkillsListSetInUse(blade->skills, SkillsGetSkillById(blade, DataTblsFindSkill("Throw")));
    // Either hand is accepted here. The checks that follow are written in terms of the chosen
    // weapon and the idle one, not of left and right.
    Unit* weapon = PlayerGetAttackWeapon(blade);
    ASSERT_TRUE(weapon == left || weapon == right);
    Unit* idle = weapon == left ? right : left;
    // The idle hand's list is switched on first, so finding it disabled afterwards can only be the
    // work of the hook.
    StatsSetItemListEnabled(blade, idle, 1);
    hooks.selectAttackWeapon(blade, 1);
    EXPECT_FALSE(disabled(weapon));
    EXPECT_TRUE(disabled(idle));
    // The restore goes by the active weapon and not by the hand that struck, so the left list ends
    // up disabled even if the left hand made the attack.
    hooks.restoreWeapon(blade, 1);
    EXPECT_FALSE(disabled(right));
    EXPECT_TRUE(disabled(left)) << "between attacks only the active weapon counts";
}

TEST_F(PlayerJoin, HostilityAndHotkeysOfAPlayer)
{
    Unit* a = Join(2, "Berit", 3);
    Unit* b = Join(3, "Oskar", 0);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(PlayerHasHostilePlayer(Game(), a), 0);
    // The relation runs from b to a and is added before its flag is changed. Flag 8 is the one
    // PlayerHasHostilePlayer answers to, and it asks who is hostile to the given player.
    PlayerListAddRelation(Game(), b, a);
    PlayerListChangeFlags(Game(), b, a, 8, 1);
    EXPECT_EQ(PlayerHasHostilePlayer(Game(), a), 1) << "b declared itself hostile to a";
    EXPECT_EQ(PlayerHasHostilePlayer(Game(), b), 0) << "hostility is one-sided until answered";

    // Slot, skill: what a client may name and what it may not.
    const struct
    {
        std::int32_t slot, skill;
        // Slots run from 0 to 15, and 65535 clears a slot. The table's count is the first skill
        // number too high, and negative numbers are refused as well.
        int stored;
    } cases[] = {{0, 0, 1}, {15, 65535, 1}, {16, 0, 0}, {-1, 0, 0}, {3, DataTblsGetSkillsCount(), 0}, {3, -2, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.slot << " " << c.skill);
        EXPECT_EQ(PlayerSetSkillHotkey(Game(), a, c.slot, c.skill, 1, 0xFFFFFFFF), c.stored);
        // Slots 16 and -1 do not exist, so the stored key is read back only for accepted rows.
        if (c.stored)
        {
            EXPECT_EQ(Client(2)->hotkeys[c.slot].skill, c.skill);
        }
    }
}

TEST_F(PlayerJoin, ThePlayersPortalPairCloses)
{
    Unit* p = Join(2, "Berit", 3);
    ASSERT_NE(p, nullptr);
    Unit* town = SUnitCreateUnit(UNIT_OBJECT, 59, 20, 20, Game(), rooms_[0], 0, 0, 0);
    Unit* field = SUnitCreateUnit(UNIT_OBJECT, 59, 20, 20, Game(), rooms_[1], 0, 0, 0);
    Unit* other = SUnitCreateUnit(UNIT_OBJECT, 59, 24, 20, Game(), rooms_[0], 0, 0, 0);
    ASSERT_TRUE(town && field && other);
    // The ids are copied because removing the portal destroys the units, whose fields must not be
    // read afterwards.
    const std::uint32_t ids[3] = {town->unitId, field->unitId, other->unitId};
    // The pair is linked by hand, with the first portal naming the second as its owner. That link
    // is how the partner is found in the other room.
    town->flagsEx |= UNITFLAGEX_HAS_OWNER;
    town->ownerType = UNIT_OBJECT;
    town->ownerId = field->unitId;
    // This id belongs to none of the three portals, so the removal has to pass without touching
    // any of them.
    PlayerSetPortalObjectId(p, ids[2] + 100);
    PlayerRemovePortal(Game(), p); // a portal that went already
    PlayerSetPortalObjectId(p, ids[0]);
    PlayerRemovePortal(Game(), p);
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_OBJECT, ids[0]), nullptr);
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_OBJECT, ids[1]), nullptr) << "its partner goes with it";
    // The third object has the same class and stands in the same room, so its survival shows that
    // portals are removed by id and link.
    EXPECT_NE(SUnitFindUnit(Game(), UNIT_OBJECT, ids[2]), nullptr);
}

TEST_F(PlayerJoin, ASavedCharacterLeavesAndLoadsBackAsItWas)
{
    // A played character: levels, a spent point, a quest flag, a waypoint and a hotkey.
    Unit* p = Join(2, "Berit", 3);
    ASSERT_NE(p, nullptr);
    GameRunLocalFrame();
    PlayerRaiseToLevel(Game(), p, 12);
    ASSERT_EQ(PlayerSpendStatPoint(p, 3), 1);
    PlayerData* data = UnitsGetTypeData(p);
    QuestRecordSetFlag(data->quests[1], 5, 2);
    WaypointSetFlag(data->waypoints[0], 3);
    Client(2)->hotkeys[2] = {0, 1, 0xFFFFFFFF};
    Client(2)->flagWord |= 0x0300; // progress the client record keeps
    // The image has to be taken now, since the unit is gone once its client is removed.
    PlayerImage before;
    PlayerTakeImage(Game(), Client(2), p, &before);
    EXPECT_EQ(before.items.size(), 8u) << "a Warden's kit: two hands, four potions, two scrolls";
    // The low 16 bits of the status come from the client record, here including 0x0300. They are
    // merged in so that this image can match the one taken after the return.
    before.status = (before.status & 0xFFFF0000u) | Client(2)->flagWord;

    // A local game keeps the character in its save file.
    Game()->gameType = GAME_TYPE_SINGLE;
    // The game type was switched first because it decides where the character goes: a
    // single-player leave writes the file, a hosted one sends the data back to the client.
    ClientsRemoveClient(Game(), 2, 1);
    ASSERT_TRUE(std::filesystem::exists(saves_.file("Berit.vrs")));
    Host(3, JoinMessage({1, 3, 14, 0, "Berit"}));
    // The request was just sent by the line above, and nothing is uploaded in this game type, so
    // what comes back can only be what the file held.
    Unit* back = Join(3, "Berit", 3, false);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Client(3)->flagWord, 0x0300 | CHAR_STATUS_EXPANSION);
    PlayerImage after;
    PlayerTakeImage(Game(), Client(3), back, &after);
    EXPECT_EQ(Stat(back, 12), 12);
    for (std::int32_t speed : {67, 68, 69})
        EXPECT_EQ(Stat(back, speed), 100) << "stat " << speed;
    EXPECT_TRUE(QuestRecordTestFlag(UnitsGetTypeData(back)->quests[1], 5, 2));
    EXPECT_TRUE(WaypointTestFlag(UnitsGetTypeData(back)->waypoints[0], 3));
    EXPECT_EQ(Client(3)->hotkeys[2].side, 1);
    // Byte for byte, the image it left with is the image it came back with.
    std::uint32_t code = 0;
    const auto a = CharImageWriteVector(before, 1, &code);
    const auto b = CharImageWriteVector(after, 1, &code);
    // Two failed writes would both be empty and compare equal, so the first must hold data.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
}

TEST_F(PlayerJoin, LeavingAHostedGameSendsTheFinalSaveBack)
{
    Unit* p = Join(2, "Berit", 3);
    ASSERT_NE(p, nullptr);
    GameRunLocalFrame();
    PlayerRaiseToLevel(Game(), p, 7); // progress the upload did not have
    // Cleared so that the positions noted below count only packets sent because of the leave.
    net_.sent.clear();
    Host(2, {CCMD_SYS_LEAVE_GAME});
    EXPECT_EQ(Client(2), nullptr);

    std::vector<std::uint8_t> file;
    std::uint32_t total = 0;
    // Each position is stored as index plus one, which leaves 0 to mean that the message was not
    // seen.
    std::size_t doneAt = 0, chunksEndAt = 0, unloadAt = 0, chunksStartAt = 0, closingAt = 0;
    for (std::size_t i = 0; i < net_.sent.size(); ++i)
    {
        const SentPacket& m = net_.sent[i];
        if (m.clientId != 2 || m.bytes.empty())
            continue;
        // A chunk has a 7-byte header: byte 2 is set on a chunk that starts the file anew, bytes 3
        // to 6 hold the size of the whole file, and the data follows.
        if (m.bytes[0] == SCMD_SYS_CHAR_FILE_CHUNK && m.bytes.size() >= 7)
        {
            if (m.bytes[2])
                file.clear();
            total = ReadLe32(&m.bytes[3]);
            file.insert(file.end(), m.bytes.begin() + 7, m.bytes.end());
            chunksEndAt = i + 1;
            if (!chunksStartAt)
                chunksStartAt = i + 1;
        }
        if (m.mode == 0 && m.bytes[0] == SCMD_SYS_SERVER_CLOSING)
            closingAt = i + 1;
        // A packet of mode 1 can hold several game messages back to back, so it is walked by their
        // lengths. The walk ends at a length that cannot be told or is not positive, which would
        // otherwise keep it on one spot forever.
        for (std::size_t at = 0; m.mode == 1 && at < m.bytes.size();)
        {
            int length = 0;
            if (NetServerPacketLength(m.bytes.data() + at, m.bytes.size() - at, &length) != 1 || length <= 0)
                break;
            if (m.bytes[at] == SCMD_LEAVE_GAME_DONE)
                doneAt = i + 1;
            if (m.bytes[at] == SCMD_UNLOAD_GAME && !unloadAt)
                unloadAt = i + 1;
            at += length;
        }
    }
    ASSERT_FALSE(file.empty()) << "the character went back to its client";
    EXPECT_EQ(file.size(), total);
    // The unload, the final data, the leave's end, then the closing notice.
    EXPECT_NE(unloadAt, 0u);
    // A missing unload would be 0 and pass this comparison, which is why it is checked for 0
    // beforehand.
    EXPECT_LT(unloadAt, chunksStartAt) << "the unload before the final data";
    EXPECT_LT(chunksEndAt, doneAt) << "the whole file before the leave is done";
    EXPECT_LT(doneAt, closingAt) << "the closing notice last";
    PlayerImage back;
    std::string why;
    CharReadRules rules;
    rules.expansionGame = true;
    ASSERT_EQ(CharImageRead(file.data(), std::uint32_t(file.size()), rules, &back, &why), 0u) << why;
    EXPECT_STREQ(back.name, "Berit");
    // The upload was a new character, so level 7 shows that the data was taken at the moment of
    // leaving.
    EXPECT_EQ(back.level, 7);
}

TEST_F(PlayerJoin, AnotherClientSeesAPlayerStartToWalk)
{
    Unit* walker = Join(2, "Berit", 3);
    Unit* watcher = Join(3, "Oskar", 0);
    ASSERT_TRUE(walker && watcher);
    for (int frame = 0; frame < 3; ++frame)
        GameRunLocalFrame();
    net_.sent.clear();
    const std::int32_t x = UnitsGetX(walker) + 4, y = UnitsGetY(walker) + 2;
    // The target is sent as two 16-bit values, low byte first: from (10, 10) the walk goes to (14,
    // 12), sent as 01 0E 00 0C 00.
    const std::uint8_t walk[5] = {0x01, std::uint8_t(x), std::uint8_t(x >> 8), std::uint8_t(y),
                                  std::uint8_t(y >> 8)};
    PlrMsgRunCommand(Game(), walker, walk, sizeof walk);
    GameRunLocalFrame();
    bool seen = false;
    // Any message in this range of ids will do, since the test asks only that the mode is
    // announced. Byte 1 is the unit type and bytes 2 to 5 the id, hence the minimum of 6 bytes.
    for (const auto& m : MessagesTo(3))
        seen |= m[0] >= SCMD_UNIT_MODE_BYTES && m[0] <= SCMD_UNIT_MODE_TO_UNIT_RESYNC && m.size() >= 6 &&
                m[1] == UNIT_PLAYER && ReadLe32(&m[2]) == walker->unitId;
    EXPECT_TRUE(seen) << "the watcher hears of the walker's new mode";
}
} // namespace

TEST_F(PlayerJoin, ASpentPointAndAHotkeySurviveLeavingAndTheJoinSendsTheHotkeys)
{
    Unit* p = Join(2, "Berit", 3);
    ASSERT_NE(p, nullptr);
    GameRunLocalFrame();
    PlayerRaiseToLevel(Game(), p, 3);
    const std::int32_t strength = Stat(p, 0), free = Stat(p, 4);
    // The command below spends two points. With fewer it would stop early and the totals after the
    // return would not match.
    ASSERT_GE(free, 2);
    const std::uint8_t spend[3] = {0x3A, 0, 1}; // strength, twice
    EXPECT_EQ(PlrMsgRunCommand(Game(), p, spend, 3), CCMD_DONE);
    std::uint8_t hotkey[9] = {0x51};
    // The packed word is 0x00078000: skill 0 in the low 15 bits, the side in bit 15 and slot 7
    // above. The second word says that no item grants the skill.
    WriteLe32(hotkey + 1, 0 | 0x8000 | (7u << 16)); // the basic attack, left side, slot 7
    WriteLe32(hotkey + 5, 0xFFFFFFFF);
    EXPECT_EQ(PlrMsgRunCommand(Game(), p, hotkey, 9), CCMD_DONE);

    Game()->gameType = GAME_TYPE_SINGLE;
    ClientsRemoveClient(Game(), 2, 1);
    Host(3, JoinMessage({1, 3, 14, 0, "Berit"}));
    Unit* back = Join(3, "Berit", 3, false);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Stat(back, 0), strength + 2);
    EXPECT_EQ(Stat(back, 4), free - 2);
    // The hotkeys are read only after this frame, which takes the placed client into the game.
    GameRunLocalFrame();
    // Every slot in order, the kept one with its skill and side, the others empty.
    std::vector<std::vector<std::uint8_t>> keys;
    for (const auto& m : MessagesTo(3))
        if (m[0] == 0x7B)
            keys.push_back(m);
    ASSERT_EQ(keys.size(), 16u);
    for (std::size_t i = 0; i < keys.size(); ++i)
    {
        ASSERT_EQ(keys[i].size(), 8u);
        EXPECT_EQ(keys[i][1], i);
        // The skill word keeps the side in its top bit, so skill 0 on the left reads 0x8000 and an
        // empty slot 0xFFFF.
        EXPECT_EQ(ReadLe16(&keys[i][2]), i == 7 ? 0x8000 : 0xFFFF) << i;
        EXPECT_EQ(ReadLe32(&keys[i][4]), 0xFFFFFFFFu);
    }
}
