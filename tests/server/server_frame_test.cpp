/*
 * Runs an in-process game through its frames and checks unit ids and hash chains, what a client is
 * told as units and rooms come and go, how often periodic work runs, and which form a stat message
 * takes. Results are read in two places: net_.sent once a frame has delivered messages, or the
 * client's first block straight after a builder has queued one, so tests empty the one they read
 * before each step. Timing tests move net_.now by hand, while the long runs call GameRunFrame
 * directly and need no clock. Units on the stack that are lent to a client are taken back before
 * the test ends.
 */
#include "frame_fixture.h"
#include "model/units/unit_position.h"
#include "server/client_join_leave.h"
#include "server/game_flow_messages.h"
#include "server/stat_messages.h"
#include "server/unit_messages.h"
#include "server/unit_state_messages.h"

namespace
{
// The saver is a plain function with nowhere of its own to keep results, so it records here; the
// test that uses it clears the list first.
std::vector<std::string> gSaved;
int sSave(SGAMEDATA*, GameClient* c, int)
{
    gSaved.push_back(c->charName);
    return 1;
}

using UnitsTest = FrameTest;

TEST_F(UnitsTest, IdsWrapToOneAndChainsDescend)
{
    SGAMEDATA* game = Game();
    // The field holds the last id given out. From 0xFFFFFFFD the next is 0xFFFFFFFE, and the one
    // after is 1, so 0xFFFFFFFF and 0 are both skipped.
    game->lastUnitId[UNIT_ITEM] = 0xFFFFFFFDu;
    EXPECT_EQ(SUnitNewUnitId(game, UNIT_ITEM), 0xFFFFFFFEu);
    EXPECT_EQ(SUnitNewUnitId(game, UNIT_ITEM), 1u);
    EXPECT_EQ(SUnitNewUnitId(game, UNIT_OBJECT), 1u); // per type

    SUnitSetTypeHooks(UNIT_OBJECT, nullptr); // bare units: the object code wants its table
    MakeRooms(1);
    std::vector<Unit*> made;
    // The ids differ by multiples of 128 and all land in chain 2. They are made out of order on
    // purpose: adding each at the head would give 130, 258, 2, so only a sorted insert gives 258,
    // 130, 2.
    for (std::uint32_t id : {2u, 258u, 130u})
    {
        // One below the wanted id, because the next unit made takes the counter plus one.
        game->lastUnitId[UNIT_OBJECT] = id - 1;
        made.push_back(Place(UNIT_OBJECT, 0, 5, 5, 0));
    }
    Unit* head = game->unitHash[UNIT_OBJECT][2];
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->unitId, 258u);
    EXPECT_EQ(head->nextInHash->unitId, 130u);
    EXPECT_EQ(head->nextInHash->nextInHash->unitId, 2u);
    for (Unit* u : made)
        EXPECT_EQ(SUnitFindUnit(game, UNIT_OBJECT, u->unitId), u);
    // 386 is 3 * 128 + 2, so it belongs to the same chain but is not there: the search must
    // compare whole ids. The next check uses an id that exists, but under another type.
    EXPECT_EQ(SUnitFindUnit(game, UNIT_OBJECT, 386), nullptr);
    EXPECT_EQ(SUnitFindUnit(game, UNIT_ITEM, 130), nullptr);
    // made[2] is id 130, the middle of the chain, so removing it must join 258 straight to 2.
    SUnitRemoveUnit(game, made[2]);
    EXPECT_EQ(SUnitFindUnit(game, UNIT_OBJECT, 130), nullptr);
    EXPECT_EQ(head->nextInHash->unitId, 2u);
    EXPECT_EQ(SUnitCreateUnit(UNIT_PLAYER, 7, 0, 0, game, nullptr, 0, 1, 0), nullptr);  // no class 7
    EXPECT_EQ(SUnitCreateUnit(UNIT_MONSTER, 0, 0, 0, game, nullptr, 0, 1, 0), nullptr); // no monster table
}

TEST_F(FrameTest, AClientSeesUnitsEnterAndLeaveItsRooms)
{
    MakeRooms(4);
    SUnitSetTypeHooks(UNIT_OBJECT, nullptr); // bare units: the object code wants its table
    GameClient* c = Client(1);
    c->state = CLIENT_IN_GAME;
    ClientsChangeRooms(Game(), c, rooms_[0]); // knows rooms 0 and 1
    // One object goes in a room the client knows and one in room 3, which it does not know yet;
    // only the first may be announced.
    Unit* near = Place(UNIT_OBJECT, 1, 3, 4, 1);
    Unit* far = Place(UNIT_OBJECT, 3, 3, 4, 1);
    net_.sent.clear();
    GameRunLocalFrame();
    // Reads net_.sent afresh at each call, so clearing it first limits the result to the next
    // frame. Only the low 16 bits of the id are put together, which is enough for the small ids
    // here.
    auto ids = [&]
    {
        std::vector<std::pair<int, std::uint32_t>> out;
        for (const auto& m : MessagesTo(1))
            if (m[0] == SCMD_ADD_OBJECT || m[0] == SCMD_REMOVE_UNIT)
                out.emplace_back(m[0], m[2] | m[3] << 8);
        return out;
    };
    EXPECT_EQ(ids(), (std::vector<std::pair<int, std::uint32_t>>{{int{SCMD_ADD_OBJECT}, near->unitId}}));
    (void)far;

    net_.sent.clear();
    GameRunLocalFrame(); // nothing new: nothing sent about it again
    EXPECT_TRUE(ids().empty());

    // Copied now because the unit must not be read once it has been removed.
    const std::uint32_t nearId = near->unitId;
    SUnitRemoveUnit(Game(), near);
    net_.sent.clear();
    GameRunLocalFrame();
    EXPECT_EQ(ids(), (std::vector<std::pair<int, std::uint32_t>>{{int{SCMD_REMOVE_UNIT}, nearId}}));

    // Moving to room 2 drops room 0, adds room 3 with the far object.
    net_.sent.clear();
    // The near object is already gone, so the single add expected below can only be the far one.
    // The single room removal shows that room 1 stays known across the move.
    ClientsChangeRooms(Game(), c, rooms_[2]);
    GameRunLocalFrame();
    int added = 0, removedRooms = 0;
    for (const auto& m : MessagesTo(1))
    {
        added += m[0] == SCMD_ADD_OBJECT;
        removedRooms += m[0] == SCMD_REMOVE_ROOM;
    }
    EXPECT_EQ(added, 1);
    EXPECT_EQ(removedRooms, 1);
    // The counts follow the client too: the room it left falls back to 0 and the newly seen one
    // rises to 1.
    EXPECT_EQ(rooms_[0]->clientCount, 0u);
    EXPECT_EQ(rooms_[3]->clientCount, 1u);
}

TEST_F(FrameTest, AutosaveEvery8192FramesAndHousekeepingAtItsPeriods)
{
    gSaved.clear();
    ClientsSetPlayerSaver(sSave);
    Unit player{};
    Client(1)->playerUnit = &player;
    // 16384 frames hold two autosave periods. The other counts are whole periods rounded down: 819
    // of 20 frames, 1365 of 12, 1489 of 11 and 10 of 1500.
    for (int i = 0; i < 8192 * 2; ++i)
        GameRunFrame(Game());
    EXPECT_EQ(gSaved, (std::vector<std::string>{"Aldric", "Aldric"}));
    const ServerFrameStats& s = ServerGetFrameStats();
    EXPECT_EQ(s.autosaves, 2u);
    EXPECT_EQ(s.questTimerRuns, 8192u * 2 / 20);
    EXPECT_EQ(s.inactiveRoomPasses, 8192u * 2 / 12);
    EXPECT_EQ(s.inactiveLevelPasses, 8192u * 2 / 11);
    EXPECT_EQ(s.cleanupPasses, 8192u * 2 / 1500);
    // The player is a local, so the client must let go of it before this function returns and
    // TearDown closes the game.
    Client(1)->playerUnit = nullptr;
    ClientsSetPlayerSaver(nullptr);
}

TEST_F(FrameTest, DriverRunsOnFortyMsAndDropsLagOnlyWhenAsked)
{
    struct Case
    {
        std::uint32_t start; // clock at the first call
        int skipLag;
        std::uint32_t stall;
        int expected; // frames over the next six calls after the stall
    };
    // Starts just below the tick wrap too: the schedule compares differences only.
    for (const Case& k : {Case{1000000, 0, 200, 5}, Case{1000000, 1, 200, 2}, Case{0xFFFFFF80u, 0, 200, 5}})
    {
        // Forgets the schedule of the case before, so the first call below starts a new one at
        // k.start and runs no frame.
        GameResetFrameDriver();
        net_.now = k.start;
        EXPECT_EQ(GameRunLocalFrame(k.skipLag), 0u);
        net_.now += 39;
        EXPECT_EQ(GameRunLocalFrame(k.skipLag), 0u);
        net_.now += 1;
        const std::uint32_t before = Game()->frameCount;
        EXPECT_GT(GameRunLocalFrame(k.skipLag), 0u);
        EXPECT_EQ(Game()->frameCount, before + 1);
        // A stall of 200 ms owes 200 / 40 = 5 frames. Without skipLag they are made up one per
        // call and the sixth call finds none due; with it only 2 run. The last case starts 128 ms
        // below the tick wrap and has used 40 of them, so its wrap falls inside this stall.
        net_.now += k.stall;
        int ran = 0;
        // The clock stands still during these calls, so they count only frames already owed.
        for (int i = 0; i < 6; ++i)
            ran += GameRunLocalFrame(k.skipLag) > 0;
        EXPECT_EQ(ran, k.expected) << k.start << " " << k.skipLag;
    }
}

TEST_F(FrameTest, SteppedHousekeepingRunsEveryFortyMsUnlessForced)
{
    // 16 ms below the wrap, so the step of 39 lands on tick 23. An elapsed time taken without
    // unsigned wrapping would go wrong there.
    net_.now = 0xFFFFFFF0u; // across the tick wrap
    EXPECT_GT(GameHousekeeping(0, 0), 0u);
    net_.now += 39;
    EXPECT_EQ(GameHousekeeping(0, 0), 0u);
    // Still only 39 ms after the first run: the first argument forces this one through.
    EXPECT_GT(GameHousekeeping(1, 0), 0u);
    net_.now += 40;
    EXPECT_GT(GameHousekeeping(0, 0), 0u);
    EXPECT_NE(Client(1), nullptr); // its client is not silent: it joined within its grace
}

TEST_F(FrameTest, FrameCounterNearItsWrapKeepsRunning)
{
    // This is 9 frames below zero: nine steps bring the counter to 0 and the other eleven leave it
    // at 11.
    Game()->frameCount = 0xFFFFFFFFu - 8;
    const std::uint32_t saves = ServerGetFrameStats().autosaves;
    for (int i = 0; i < 20; ++i)
        GameRunFrame(Game());
    EXPECT_EQ(Game()->frameCount, 11u);
    EXPECT_EQ(ServerGetFrameStats().autosaves, saves + 1); // frame 0 is a multiple of 8,192
}

TEST_F(FrameTest, StatBuildersChooseTheirFormByTheValue)
{
    GameClient* c = Client(1);
    struct Case
    {
        void (*send)(GameClient*, std::uint32_t, std::uint32_t);
        std::uint32_t newValue, oldValue;
        std::uint8_t id;
    };
    // The byte add form carries a gain of at most 254: 1254 - 1000 fits, 1255 - 1000 does not.
    // Past that, or on a loss, the stat 14 builder sends the new amount in the smallest form that
    // holds it: 90 as a byte, 900 as a word, 90000 as a dword. The stat 13 builder adds 255 as a
    // word, but sets the whole value as a dword for 70000 and for a loss.
    const Case cases[] = {
        {SCmdSendStat14AddByte, 1254, 1000, SCMD_STAT14_ADD_BYTE},
        {SCmdSendStat14AddByte, 1255, 1000, SCMD_PLAYER_STAT_WORD},
        {SCmdSendStat14AddByte, 900, 1000, SCMD_PLAYER_STAT_WORD}, // a loss: the new amount
        {SCmdSendStat14AddByte, 90, 100, SCMD_PLAYER_STAT_BYTE},
        {SCmdSendStat14AddByte, 90000, 100, SCMD_PLAYER_STAT_DWORD},
        {SCmdSendStat13, 254, 0, SCMD_STAT13_ADD_BYTE},
        {SCmdSendStat13, 255, 0, SCMD_STAT13_ADD_WORD},
        {SCmdSendStat13, 70000, 0, SCMD_STAT13_SET_DWORD},
        {SCmdSendStat13, 10, 20, SCMD_STAT13_SET_DWORD},
    };
    for (const Case& k : cases)
    {
        // Empties the queue so that the first block begins with this case's message and not an
        // earlier one.
        SCmdFreeBlocks(c);
        k.send(c, k.newValue, k.oldValue);
        ASSERT_NE(c->firstBlock, nullptr);
        EXPECT_EQ(c->firstBlock->data[0], k.id) << k.newValue << " " << k.oldValue;
    }
    Unit monster{};
    monster.unitType = UNIT_MONSTER;
    monster.unitId = 12;
    SCmdFreeBlocks(c);
    // The stat goes from 5 to 70005, and the message carries the new amount, not the gain of
    // 70000. 70005 is 0x11175, so three bytes are enough to read it back.
    SCmdSendUnitStatChange(c, &monster, 13, 5, 70005);
    const std::uint8_t* d = c->firstBlock->data;
    EXPECT_EQ(d[0], SCMD_UNIT_STAT_DWORD);
    EXPECT_EQ(d[6] | d[7] << 8 | d[8] << 16, 70005);
}

TEST_F(FrameTest, EveryNewBuilderAgreesWithTheTransportsLengthTable)
{
    GameClient* c = Client(1);
    Unit u{};
    u.unitType = UNIT_MONSTER;
    u.unitId = 77;
    const PlayerStatusFields f{300, 200, 100, 55, 66, 1000, 2000, 3, 250};
    const BaseSkillEntry skills[3] = {{1, 2}, {3, 4}, {5, 6}};
    // Some builders appear several times with values such as 10, 1000 and 100000, to reach their
    // byte, word and dword forms. The lambdas capture by reference, so c, u, f and skills must
    // outlive the list.
    std::vector<std::function<void()>> builders = {
        [&] {
        SCmdSendPlayerStatusPacked(c, f);
        },
        [&] {
        SCmdSendPlayerStatusPacked2(c, f);
    },
                                       [&] {
        SCmdSendPlayerStaminaPacked(c, f);
    },
        [&] { SCmdSendStat14AddByte(c, 10, 5); }, [&] { SCmdSendStat13(c, 10, 5); },
        [&] { SCmdSendStat13(c, 1000, 5); }, [&] { SCmdSendStat13(c, 100000, 5); },
        [&] { SCmdSendPlayerStat(c, 3, 1); }, [&] { SCmdSendPlayerStat(c, 3, 1000); },
        [&] { SCmdSendPlayerStat(c, 3, 100000); }, [&] { SCmdSendSetPlayerStat(c, 9, 3, 4); },
        [&] { SCmdSendUnitStat(c, &u, 3, 1); }, [&] { SCmdSendUnitStat(c, &u, 3, 1000); },
        [&] { SCmdSendUnitStat(c, &u, 3, 100000); }, [&] { SCmdSendUnitStatChange(c, &u, 3, 0, 4); },
        [&] { SCmdSendUnitStatChange(c, &u, 3, 0, 4000); }, [&] { SCmdSendSetUnitSkill(c, 1, 77, 5, 1, 2, 0); },
        [&] { SCmdSendSetSkillQuantity(c, 1, 77, 5, 1, 1); }, [&] { SCmdSendSetActiveSkill(c, 1, 77, 1, 5, 9); },
        [&] { SCmdSendBaseSkillList(c, 77, skills, 3); },
        [&] { SCmdSendSkillMissileEffect(c, 1, 2, 3, 1, 77, 0, 5, 6, 7); }, [&] { SCmdSendPreloadMonster(c, 8); },
        [&] { SCmdSendSkillEvent(c, 1, 77, 8); }, [&] { SCmdSendUnitLife(c, 1, 77, 64); },
        [&] { SCmdSendUnitOverlay(c, 1, 77, 4); }, [&] { SCmdSendUnitPlaySound(c, 1, 77, 4); },
        [&] { SCmdQueueByteMessage(c, SCMD_LOAD_COMPLETE); },
        };
    for (std::size_t i = 0; i < builders.size(); ++i)
    {
        SCmdFreeBlocks(c);
        builders[i]();
        ASSERT_NE(c->firstBlock, nullptr) << i;
        int length = 0;
        // The length the transport finds must equal the bytes the builder queued. If they
        // differed, a reader splitting the stream by that table would start the next message in
        // the wrong place.
        ASSERT_EQ(NetServerPacketLength(c->firstBlock->data, c->firstBlock->used, &length), 1) << i;
        EXPECT_EQ(static_cast<std::uint32_t>(length), c->firstBlock->used)
            << "builder " << i << " id 0x" << std::hex << int(c->firstBlock->data[0]);
    }
}

TEST_F(FrameTest, QueuedLifeGoesOnlyToAViewerThatMayAttack)
{
    MakeRooms(1);
    GameClient* c = Client(1);
    // Between two players the relations decide; here a hook makes them hostile, then not.
    Unit* obj = Place(UNIT_PLAYER, 0, 5, 5, 1);
    // The attack check is made between the viewing client's player and the unit, so the client
    // needs a player of its own.
    Unit viewer{};
    viewer.unitType = UNIT_PLAYER;
    c->playerUnit = &viewer;
    SUnitMsgQueueUnitLife(obj, 64);
    SUnitMsgQueueSkillEvent(obj, 9);
    SUnitSetCanAttackHook([](SGAMEDATA*, Unit*, Unit*) { return 1; });
    SCmdFreeBlocks(c);
    SUnitMsgSendQueued(Game(), obj, c);
    std::vector<std::uint8_t> got(c->firstBlock->data, c->firstBlock->data + c->firstBlock->used);
    EXPECT_EQ(got[0], SCMD_UNIT_LIFE);
    // The life message takes 7 bytes, so the skill event queued after it starts at byte 7.
    EXPECT_EQ(got[7], SCMD_SKILL_EVENT);
    SUnitSetCanAttackHook([](SGAMEDATA*, Unit*, Unit*) { return 0; });
    SCmdFreeBlocks(c);
    // Nothing is queued again before this call: sending leaves the unit's queue in place, so the
    // same two messages are judged under the new answer and only the life is held back.
    SUnitMsgSendQueued(Game(), obj, c);
    EXPECT_EQ(c->firstBlock->data[0], SCMD_SKILL_EVENT);
    // Removed before the missile checks, which also expect 0: the hook's fixed answer would let
    // them pass without testing ownership.
    SUnitSetCanAttackHook(nullptr);
    c->playerUnit = nullptr;

    // A missile stands for its owner: a player's own missile cannot hurt that player.
    Unit* shooter = Place(UNIT_PLAYER, 0, 8, 8, 1);
    Unit* missile = SUnitCreateUnit(UNIT_MISSILE, 0, 0, 0, Game(), nullptr, 0, 0, 0);
    UnitsSetOwner(missile, shooter);
    EXPECT_EQ(SUnitCanAttack(Game(), missile, shooter), 0);
    // Both sides stand for the same shooter here, so a missile cannot attack itself either.
    EXPECT_EQ(SUnitCanAttack(Game(), missile, missile), 0);
}
} // namespace
