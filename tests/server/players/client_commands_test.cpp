/*
 * Client commands are sent as raw packets through the fixture's Run, and their effect is read from
 * the returned status, the player's mode, path and stats, and the messages queued for the client.
 * A status of 0 covers commands carried out as well as ones quietly dropped, so the tests check
 * the player's state next to it. Movement commands only start something: the tests then advance
 * the game with Frames until the path ends and a pending interaction or skill takes over. Message
 * queues keep their contents until they are freed, so tests that count messages empty them first.
 */
#include "commands_fixture.h"

#include "model/skills/skill_list.h"
#include "model/units/unit_states.h"
#include "net/net_core.h"
#include "model/units/unit_search.h"
#include "server/move_messages.h"
#include "server/unit_anim_events.h"
#include "server/unit_messages.h"
#include "tables/skills.h"

namespace
{
// Precise x in 65536ths of a subtile, which lets a single frame's movement be measured.
std::int32_t Px(Unit* u) { return static_cast<std::int32_t>(UnitsGetPreciseX(u)); }

TEST_F(CommandTest, EveryCommandOfTheWrongSizeIsRefusedAndChangesNothing)
{
    Unit* p = MakePlayer(10, 10, Client(1));
    for (int id = 0; id <= 0x67; ++id)
    {
        // A positive length is a fixed size and 0 marks a command whose size depends on its
        // contents. A fixed length of 5 is tried as 4, 6 and 9 bytes; a length of 1 would give
        // size 0, which the loop skips.
        const int length = PlrMsgCommandLength(static_cast<std::uint8_t>(id));
        if (id == 0x41)
            p->mode = PLRMODE_DEAD; // revive runs only for a dead player
        std::vector<int> sizes = {1, 2, 8, 40};
        if (length > 0)
            sizes = {length - 1, length + 1, length + 4};
        for (int size : sizes)
        {
            if (size < 1 || size == length)
                continue;
            std::vector<std::uint8_t> m(static_cast<std::size_t>(size), 0x11);
            m[0] = static_cast<std::uint8_t>(id);
            int measured = 0;
            // The filler bytes may happen to describe a valid packet of this size. Such a packet
            // would be run and not refused, so it is left out.
            if (length == 0 && NetClientPacketLength(m.data(), m.size(), &measured) == size)
                continue; // a variable command this size happens to fit
            const int status = Run(p, m);
            const bool nothing = id == 0x0B || id == 0x2E || id == 0x42 || id == 0x43;
            EXPECT_EQ(status, nothing && size == length ? 0 : CCMD_REFUSED)
                << std::hex << "id 0x" << id << " size " << size;
        }
        p->mode = PLRMODE_STAND;
        EXPECT_EQ(UnitsGetX(p), 10);
        EXPECT_EQ(p->mode, PLRMODE_STAND) << std::hex << id;
    }
    // Ids without a handler are refused even at their table length.
    for (int id : {0x00, 0x2B, 0x4A, 0x4E, 0x55, 0x56, 0x57, 0x5A, 0x5B, 0x5C, 0x64, 0x65, 0x67})
        EXPECT_EQ(Run(p, {static_cast<std::uint8_t>(id), 0, 0, 0, 0}), CCMD_REFUSED) << std::hex << id;
}

TEST_F(CommandTest, WhoMayCommand)
{
    Unit* p = MakePlayer(10, 10, Client(1));
    // Dead: no walk, but a revive; alive: no revive.
    p->mode = PLRMODE_DEAD;
    // Status 0 with the mode unchanged means the walk was dropped, which differs from the refusal
    // a malformed packet gets.
    EXPECT_EQ(Run(p, Point(0x01, 15, 10)), 0);
    EXPECT_EQ(p->mode, PLRMODE_DEAD);
    EXPECT_EQ(Run(p, {0x41}), 0);
    EXPECT_EQ(p->mode, PLRMODE_STAND);
    EXPECT_EQ(StatsGetUnitStat(p, 6, 0), 100 << 8);
    EXPECT_EQ(Run(p, {0x41, 0}), 0) << "a living player's revive is dropped before its size";
    // State 54 stops movement but not skill selection, whose own checks then answer.
    StatesSetUnitState(p, PLRSTATE_NO_ACT, 1);
    EXPECT_EQ(Run(p, Point(0x01, 15, 10)), 0);
    EXPECT_EQ(p->mode, PLRMODE_STAND);
    EXPECT_EQ(Run(p, Target(0x3C, 0x7FFFFFF0, 0xFFFFFFFF)), CCMD_REFUSED);
    StatesSetUnitState(p, PLRSTATE_NO_ACT, 0);
    // A skill command for an empty hand is refused and not counted.
    EXPECT_EQ(Run(p, Point(0x05, 12, 10)), CCMD_REFUSED);
    // Stat 328 goes up when a skill command is accepted, so zero shows that the refused one above
    // left no trace.
    EXPECT_EQ(StatsGetUnitStat(p, 328, 0), 0);
}

TEST_F(CommandTest, FarPointsAreRefusedWithAResyncAfterQuietFrames)
{
    GameClient* c = Client(1);
    Unit* p = MakePlayer(10, 10, c);
    struct Case
    {
        int x, y;
        std::uint32_t frame; // the game's frame; the last accepted move stays at 0
        int status;
        bool resync;
    };
    // The limit is 50 subtiles along either axis: from 10, a target of 60 is accepted and 61 is
    // not. The resync needs more than 25 frames since the last accepted move, so frame 25 sends
    // none and frame 26 sends one. The accepted case stands last because the check after the loop
    // reads the frame it stores.
    const Case cases[] = {{61, 10, 25, CCMD_NOT_FOUND, false},
                          {61, 10, 26, CCMD_NOT_FOUND, true},
                          {10, 61, 400, CCMD_NOT_FOUND, true},
                          {60, 10, 400, 0, false}};
    for (const Case& k : cases)
    {
        UnitsGetTypeData(p)->lastMoveFrame = 0;
        Game()->frameCount = k.frame;
        // Drops what earlier cases queued, so the count below belongs to this command alone.
        SCmdFreeBlocks(c);
        EXPECT_EQ(Run(p, Point(0x01, k.x, k.y)), k.status) << k.x << "," << k.y;
        std::vector<std::vector<std::uint8_t>> sent;
        for (auto& m : Queued(c))
            if (m[0] == SCMD_UNIT_SET_POSITION)
                sent.push_back(m);
        ASSERT_EQ(sent.size(), k.resync ? 1u : 0u) << k.x << "," << k.y << " frame " << k.frame;
        if (k.resync)
        {
            // Bytes 6 and 7 hold x, low byte first. It is the player's own 10 and not the refused
            // target.
            EXPECT_EQ(sent[0][6] | sent[0][7] << 8, 10);
            EXPECT_EQ(sent[0][10], 1);
        }
    }
    EXPECT_EQ(UnitsGetTypeData(p)->lastMoveFrame, 400u);
    SCmdFreeBlocks(c);
}

TEST_F(CommandTest, AFloodIsCutPerFrame)
{
    Unit* p = MakePlayer(10, 10, Client(1));
    int refused = 0;
    // The frame counter stands still in this loop, so all these commands count against one frame
    // and exactly the 8 over the limit are refused.
    for (std::uint32_t i = 0; i < CCMD_MAX_PER_FRAME + 8; ++i)
        refused += Run(p, {0x54}) == CCMD_REFUSED;
    EXPECT_EQ(refused, 8);
    // Moving the counter on by one is enough to have commands accepted again; no events need to
    // run.
    ++Game()->frameCount;
    EXPECT_EQ(Run(p, {0x54}), 0);
}

TEST_F(CommandTest, WalkAndRunFollowThePathAtTheModeSpeed)
{
    Unit* p = MakePlayer(5, 10, Client(1));
    // Walk east 25 subtiles through the next room, then run back.
    ASSERT_EQ(Run(p, Point(0x01, 50, 10)), 0);
    ASSERT_EQ(p->mode, PLRMODE_WALK);
    const std::int32_t walk = PathGetVelocity(UnitsGetPath(p));
    ASSERT_GT(walk, 0);
    std::int32_t before = Px(p);
    Frames(1);
    const std::int32_t step = Px(p) - before;
    EXPECT_GT(step, 0);
    before = Px(p);
    Frames(4);
    // Four frames are compared with four times the first step, leaving one 65536th per frame for
    // rounding.
    EXPECT_NEAR(Px(p) - before, 4 * step, 4) << "a steady speed";
    // Five frames have already run above. The cap of 2000 turns a walk that does not end into a
    // failed check instead of a hang.
    int frames = 5;
    while (p->mode == PLRMODE_WALK && frames < 2000)
        Frames(1), ++frames;
    EXPECT_EQ(p->mode, PLRMODE_STAND) << "the walk ends standing";
    EXPECT_EQ(UnitsGetX(p), 50);
    EXPECT_EQ(UnitsGetRoom(p), rooms_[1]);
    // Frames for 45 subtiles at the walking step: the whole way ran at that speed.
    EXPECT_NEAR(frames, 45 * 65536 / step, 3);

    ASSERT_EQ(Run(p, Point(0x03, 20, 10)), 0);
    ASSERT_EQ(p->mode, PLRMODE_RUN);
    before = Px(p);
    const std::int32_t stamina = StatsGetUnitStat(p, PLRSTAT_STAMINA, 0);
    Frames(1);
    EXPECT_GT(before - Px(p), step) << "running is faster";
    EXPECT_LT(StatsGetUnitStat(p, PLRSTAT_STAMINA, 0), stamina) << "running outside town costs stamina";
    // Stop running mid-way: the rest of the path is walked.
    ASSERT_EQ(Run(p, {0x54}), 0);
    EXPECT_EQ(p->mode, PLRMODE_WALK);
    ASSERT_EQ(Run(p, {0x53}), 0);
    EXPECT_EQ(p->mode, PLRMODE_RUN);
    // One unit is 1/256 of a stamina point, less than a frame of running costs. The next frame
    // therefore has to stop at zero and not go negative.
    StatsSetUnitStat(p, PLRSTAT_STAMINA, 1, 0);
    Frames(1);
    EXPECT_EQ(p->mode, PLRMODE_WALK) << "out of stamina the player walks";
    EXPECT_EQ(StatsGetUnitStat(p, PLRSTAT_STAMINA, 0), 0);
    for (int i = 0; i < 2000 && p->mode != PLRMODE_STAND; ++i)
        Frames(1);
    EXPECT_EQ(UnitsGetX(p), 20);
    // A few more frames show that no rest of the path moves the player after it stands.
    Frames(3);
    EXPECT_EQ(p->mode, PLRMODE_STAND);
    EXPECT_EQ(UnitsGetX(p), 20);
}

TEST_F(CommandTest, WalkingToAUnitEndsWithAPendingInteraction)
{
    Unit* p = MakePlayer(5, 10, Client(1));
    Unit* other = MakePlayer(25, 10);
    // Too far to trade: the player runs there and the interaction waits for the path's end.
    ASSERT_EQ(Run(p, Target(0x13, UNIT_PLAYER, other->unitId)), 0);
    EXPECT_EQ(p->mode, PLRMODE_RUN);
    // The interaction is stored with the player when the run begins and must be cleared on
    // arrival, or it could be carried out again.
    EXPECT_EQ(UnitsGetTypeData(p)->modePending, 1u);
    for (int i = 0; i < 2000 && p->mode != PLRMODE_STAND; ++i)
        Frames(1);
    EXPECT_EQ(p->mode, PLRMODE_STAND);
    EXPECT_EQ(UnitsGetTypeData(p)->modePending, 0u);
    // The player stops beside the other unit and not on its spot, so the check is for nearness.
    EXPECT_LT(UnitsGetDistanceToPoint(p, 25, 10), 9);
    // Naming oneself in the flagged form is refused; unknown types are out of range.
    std::vector<std::uint8_t> self(13, 0);
    // This form is 13 bytes long, with the unit id at byte 5 as in the shorter packets Target
    // builds.
    self[0] = 0x16;
    Put32(self, 5, p->unitId);
    EXPECT_EQ(Run(p, self), CCMD_REFUSED);
    // The type is judged before the unit is looked up: type 6 is out of range, while a valid type
    // with an unknown id is not found.
    EXPECT_EQ(Run(p, Target(0x13, 6, 1)), CCMD_OUT_OF_RANGE);
    EXPECT_EQ(Run(p, Target(0x02, UNIT_PLAYER, 999)), CCMD_NOT_FOUND);
}

TEST_F(CommandTest, AResyncJumpsOnceThenOnlyWalks)
{
    GameClient* c = Client(1);
    Unit* p = MakePlayer(10, 10, c);
    // A frame other than zero, so the stamp compared below cannot match by being left at its
    // initial value.
    Game()->frameCount = 100;
    ASSERT_EQ(Run(p, Point(0x5F, 30, 10)), 0);
    EXPECT_EQ(UnitsGetX(p), 30) << "20 subtiles on open ground: put there at once";
    EXPECT_TRUE(StatesHasState(p, 108));
    EXPECT_EQ(c->frameStamps[0], Game()->frameCount);
    // State 108, set by the first jump, blocks a second one. The position stays at 30 and the
    // command falls back to an ordinary walk.
    ASSERT_EQ(Run(p, Point(0x5F, 10, 10)), 0);
    EXPECT_EQ(UnitsGetX(p), 30);
    EXPECT_EQ(p->mode, PLRMODE_WALK) << "while the jump is blocked the point is walked to";
    p->mode = PLRMODE_STAND;
    // One frame more than the block lasts: set at frame 100, it has ended by frame 226.
    Frames(126);
    EXPECT_FALSE(StatesHasState(p, 108)) << "the block lasts 125 frames";
    // A point behind a wall cannot be jumped to: the client is told where the player is.
    for (int x = 0; x < 3 * kRoomSize; ++x)
        CollisnSetMaskAt(RoomAt(x), x, 20, 0x01);
    SCmdFreeBlocks(c);
    // A new player does not carry the jump block, so the wall is what stops this jump. The client
    // is pointed at it by hand, because passing the client to MakePlayer is the other way to link
    // them.
    Unit* q = MakePlayer(12, 12);
    c->playerUnit = q;
    EXPECT_EQ(Run(q, Point(0x5F, 12, 30)), 0);
    EXPECT_EQ(UnitsGetY(q), 12);
    bool told = false;
    for (auto& m : Queued(c))
        told |= m[0] == SCMD_UNIT_SET_POSITION && m[10] == 0;
    EXPECT_TRUE(told);
    SCmdFreeBlocks(c);
}

TEST_F(CommandTest, OthersSeeTheWalkOwnClientDoesNot)
{
    GameClient* own = Client(1);
    Unit* p = MakePlayer(5, 10, own);
    // A second client needs just its game to receive messages. It is a local outside the fixture,
    // so its blocks are freed by hand below.
    GameClient other{};
    other.game = Game();
    ASSERT_EQ(Run(p, Point(0x01, 30, 12)), 0);
    // Clears what the command itself may have queued, so that the empty queue below speaks for the
    // mode message alone.
    SCmdFreeBlocks(own);
    PlrMsgSendModeMessage(Game(), p, own);
    PlrMsgSendModeMessage(Game(), p, &other);
    EXPECT_TRUE(Queued(own).empty());
    auto got = Queued(&other);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0][0], SCMD_UNIT_MODE_TO_XY_RESYNC);
    EXPECT_EQ(got[0][6], 1) << "walk event";
    // Bytes 7 and 8 hold the target x of 30, and bytes 12 and 13 the x where the player still is,
    // since no frame has run.
    EXPECT_EQ(got[0][7] | got[0][8] << 8, 30);
    EXPECT_EQ(got[0][12] | got[0][13] << 8, 5) << "the true position follows";
    SCmdFreeBlocks(&other);
    // Standing goes to others only; a knock-back resync to everyone.
    PlrModesSetNeutral(Game(), p, PLRMODE_STAND);
    SCmdFreeBlocks(own);
    PlrMsgSendModeMessage(Game(), p, own);
    EXPECT_TRUE(Queued(own).empty());
    // The mode is set directly because the message is chosen from the unit's current mode; no real
    // hit is needed.
    p->mode = PLRMODE_KNOCKBACK;
    PlrMsgSendModeMessage(Game(), p, own);
    ASSERT_EQ(Queued(own).size(), 1u);
    EXPECT_EQ(Queued(own)[0][6], 20);
    SCmdFreeBlocks(own);
}

TEST(MoveMessages, EveryFormHasTheTransportLength)
{
    GameClient c{};
    // The calls are in the same order as the ids and lengths below, and the comparison relies on
    // it.
    SCmdSendUnitModeBytes(&c, 1, 2, 3, 4, 5);
    SCmdSendUnitModeToXY(&c, SCMD_UNIT_MODE_TO_XY, 0, 2, 3, 4, 5, 6, 7);
    SCmdSendUnitModeToUnit(&c, 1, 2, 3, 4, 5);
    SCmdSendUnitModeToXYResync(&c, SCMD_UNIT_MODE_TO_XY_RESYNC, 1, 2, 3, 4, 5, 6, 7, 8);
    SCmdSendUnitModeToUnitResync(&c, 1, 2, 3, 4, 5, 6, 7);
    SCmdSendCastOnUnit(&c, 0, 1, 1, 9, 7, 0, 1, 0); // no game: the target is unknown, on-unit form
    // The last argument picks between two ids: 0 gives 0x4C or 0x4D, and 1 gives 0x99 or 0x9A.
    SCmdSendCastOnUnit(&c, 0, 1, 1, 9, 7, 0, 1, 1);
    SCmdSendCastAtXY(&c, 0, 1, 10, 20, 7, 0, 1, 0);
    SCmdSendCastAtXY(&c, 0, 1, 10, 20, 7, 0, 1, 1);
    const std::uint8_t ids[] = {0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x4C, 0x99, 0x4D, 0x9A};
    std::vector<std::uint8_t> all;
    for (SCmdOutputBlock* b = c.firstBlock; b; b = b->next)
        all.insert(all.end(), b->data, b->data + b->used);
    std::size_t at = 0;
    // Each length is also the distance to the next message: they start at 0, 9, 22, 34 and so on,
    // ending at 132. One wrong length would put the next id check on the wrong byte.
    const int built[] = {9, 13, 12, 16, 16, 16, 16, 17, 17};
    for (int i = 0; i < 9; ++i)
    {
        const std::uint8_t id = ids[i];
        ASSERT_LT(at, all.size());
        EXPECT_EQ(all[at], id);
        int length = 0;
        ASSERT_EQ(NetServerPacketLength(&all[at], all.size() - at, &length), 1) << std::hex << int(id);
        EXPECT_EQ(length, built[i]) << std::hex << int(id);
        at += static_cast<std::size_t>(length);
    }
    EXPECT_EQ(at, all.size());
    SCmdFreeBlocks(&c);
}
} // namespace

namespace
{
TEST_F(CommandTest, SelectedSkillsAreCountedAndStarted)
{
    Unit* p = MakePlayer(10, 10, Client(1));
    // The fixture gives a player no skill list and its hooks do not free one, so the test
    // allocates it and frees it at the end.
    p->skills = SkillsAllocList(0);
    ASSERT_NE(SkillsAddSkillRecord(p, 0), nullptr); // the basic attack every class has
    // Selecting needs a skill the player has at level 1 or more.
    EXPECT_EQ(Run(p, Target(0x3C, 0x80000000u | 5000, 0xFFFFFFFF)), CCMD_REFUSED);
    EXPECT_EQ(Run(p, Target(0x3C, 0x80000000u | 1, 0xFFFFFFFF)), CCMD_REFUSED);
    // The top bit of the first value selects the left hand and the low part is the skill id. That
    // is why the right hand is still empty below.
    ASSERT_EQ(Run(p, Target(0x3C, 0x80000000u | 0, 0xFFFFFFFF)), 0);
    ASSERT_NE(UnitsGetLeftSkill(p), nullptr);
    EXPECT_EQ(UnitsGetRightSkill(p), nullptr);
    EXPECT_EQ(Run(p, Point(0x0C, 12, 10)), CCMD_REFUSED) << "the right hand is empty";
    ASSERT_EQ(Run(p, Point(0x05, 12, 10)), 0);
    EXPECT_EQ(StatsGetUnitStat(p, 328, 0), 1);
    EXPECT_EQ(p->mode, SkillsGetSkillModeOfUnit(p, UnitsGetLeftSkill(p)));
    // 70 is 60 subtiles away, past the limit of 50, so the command fails before the skill counter
    // is raised.
    EXPECT_EQ(Run(p, Point(0x05, 70, 10)), CCMD_NOT_FOUND) << "the target is checked first";
    EXPECT_EQ(StatsGetUnitStat(p, 328, 0), 1);
    SkillsFreeList(p);
}
} // namespace

namespace
{
// A skill on a unit out of a strike's reach: the approaching commands run the player there and
// strike on arrival; the others start the skill where the player stands.
TEST_F(CommandTest, AMeleeSkillOnAFarUnitRunsThereFirst)
{
    constexpr std::int32_t kAttack = 0, kThrow = 2;
    struct Case
    {
        std::uint8_t command;
        std::int32_t skill;
        bool far;
        bool runs;
    };
    // A row whose range always closes in (as the elementalist's teleport).
    std::int32_t teleport = -1;
    // The row is found by its range value, so the test does not depend on where the table places
    // it.
    for (std::int32_t id = 0; id < DataTblsGetSkillsCount() && teleport < 0; ++id)
        if (DataTblsGetSkillsRecord(id)->nRange == 4)
            teleport = id;
    ASSERT_GE(teleport, 0);
    // Commands 0x06, 0x09, 0x0D and 0x10 approach, while 0x07, 0x0A, 0x0E and 0x11 strike on the
    // spot. The last three cases vary the distance and the skill instead: a near target needs no
    // run, a throw works from afar, and the closing skill runs even to a neighbour.
    const Case cases[] = {
        {0x06, kAttack, true, true},  {0x09, kAttack, true, true},   {0x0D, kAttack, true, true},
        {0x10, kAttack, true, true},  {0x07, kAttack, true, false},  {0x0A, kAttack, true, false},
        {0x0E, kAttack, true, false}, {0x11, kAttack, true, false},  {0x06, kAttack, false, false},
        {0x06, kThrow, true, false},  {0x06, teleport, false, true}, // a skill that always closes in
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "command 0x" << std::hex << int(c.command) << std::dec << " skill "
                                        << c.skill << (c.far ? " far" : " near"));
        Unit* p = MakePlayer(5, 10, Client(1));
        StatsSetUnitStat(p, 9, 100 << 8, 0); // mana for the skills that cost some
        StatsSetUnitStat(p, 8, 100 << 8, 0);
        p->skills = SkillsAllocList(0);
        ASSERT_NE(SkillsAddSkillRecord(p, c.skill), nullptr);
        // Both hands get the skill, so commands for the left and the right hand can share one
        // table.
        SkillsSetLeftSkill(p, c.skill, 0xFFFFFFFF);
        SkillsSetRightSkill(p, c.skill, 0xFFFFFFFF);
        // The monster stands 20 subtiles away or right beside the player. Both places lie in the
        // first room, so RoomAt(25) serves either.
        Unit* m =
            SUnitCreateUnit(UNIT_MONSTER, 0, c.far ? 25 : 6, 10, Game(), RoomAt(25), SUNIT_CREATE_PLACE, 1, 0);
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(Run(p, Target(c.command, UNIT_MONSTER, m->unitId)), 0);
        const PlayerData* data = UnitsGetTypeData(p);
        if (c.runs)
        {
            EXPECT_EQ(p->mode, PLRMODE_RUN);
            EXPECT_EQ(data->modePending, 1u);
            // The pending arguments hold skill, unit type and unit id, which is what the strike
            // needs once the run ends.
            EXPECT_EQ(data->pendingArg1, static_cast<std::uint32_t>(c.skill));
            EXPECT_EQ(data->pendingArg2, UNIT_MONSTER);
            EXPECT_EQ(data->pendingArg3, m->unitId);
        }
        else
        {
            EXPECT_NE(p->mode, PLRMODE_RUN);
            EXPECT_EQ(data->modePending, 0u);
            EXPECT_EQ(UnitsGetX(p), 5);
        }
        // Each case makes its own player and monster, so a run left pending cannot reach into the
        // next one.
        SkillsFreeList(p);
        SUnitRemoveUnit(Game(), m);
        SUnitRemoveUnit(Game(), p);
    }
}

TEST_F(CommandTest, TheRunToAFarUnitEndsInTheSkill)
{
    Unit* p = MakePlayer(5, 10, Client(1));
    p->skills = SkillsAllocList(0);
    Skill* attack = SkillsAddSkillRecord(p, 0);
    ASSERT_NE(attack, nullptr);
    SkillsSetLeftSkill(p, 0, 0xFFFFFFFF);
    Unit* m = SUnitCreateUnit(UNIT_MONSTER, 0, 25, 10, Game(), RoomAt(25), SUNIT_CREATE_PLACE, 1, 0);
    ASSERT_EQ(Run(p, Target(0x06, UNIT_MONSTER, m->unitId)), 0);
    ASSERT_EQ(p->mode, PLRMODE_RUN);
    // The loop ends as soon as the mode is no longer running; the next check tells whether a
    // strike followed or the player merely stopped.
    for (int i = 0; i < 500 && p->mode == PLRMODE_RUN; ++i)
        Frames(1);
    EXPECT_EQ(p->mode, SkillsGetSkillModeOfUnit(p, attack)) << "the strike starts on arrival";
    EXPECT_TRUE(UnitsIsInMeleeRange(p, m, 0));
    EXPECT_EQ(UnitsGetTypeData(p)->modePending, 0u);
    SkillsFreeList(p);
}

TEST_F(CommandTest, ASkillOnAThingNeedsARowThatTargetsThem)
{
    Unit* p = MakePlayer(5, 10, Client(1));
    p->skills = SkillsAllocList(0);
    ASSERT_NE(SkillsAddSkillRecord(p, 0), nullptr);
    SkillsSetLeftSkill(p, 0, 0xFFFFFFFF);
    // The chest is one subtile away, so distance cannot be the reason why the attack does not
    // start.
    Unit* chest = SUnitCreateUnit(UNIT_OBJECT, 1, 6, 10, Game(), RoomAt(6), SUNIT_CREATE_PLACE, 0, 0);
    ASSERT_NE(chest, nullptr);
    // The command is well formed and its target exists, so it is dropped with 0 and not refused.
    // The checks below show that neither a strike nor a run came of it.
    EXPECT_EQ(Run(p, Target(0x06, UNIT_OBJECT, chest->unitId)), 0);
    EXPECT_EQ(p->mode, PLRMODE_STAND) << "the plain attack is no skill for objects";
    EXPECT_EQ(UnitsGetTypeData(p)->modePending, 0u);
    SkillsFreeList(p);
}
} // namespace
