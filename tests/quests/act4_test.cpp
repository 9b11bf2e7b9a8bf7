// The act 4 quests on the monsters' fixture: the court's five seals, its guardians and boss,
// the forge and its hammer, the elder's reward, the greeting and the chatter, and the death
// events of the special monster classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "model/collision_map.h"
#include "model/items/inventory.h"
#include "model/items/inventory_weapons.h"
#include "model/items/item_queries.h"
#include "model/monster_class.h"
#include "monsters/monster_fixture.h"
#include "monsters/monster_mods.h"
#include "quests/act4.h"
#include "quests/act4_deaths.h"
#include "quests/quests.h"
#include "quests/quests_install.h"
#include "server/clients.h"
#include "server/game_table.h"
#include "server/items/floor_items.h"
#include "server/items/item_create.h"
#include "server/objects/object_operate.h"
#include "server/objects/objects.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "tables/items/items.h"
#include "tables/monsters/monsters.h"
#include "tables/text_list.h"

namespace
{
constexpr std::int32_t kCourt = 108;
// The first three are object classes and kBoss is a monster class. The two number spaces are
// separate, which is why Count and Find take the unit type beside the class.
constexpr std::uint32_t kMark = 255, kForge = 376, kRaiser = 131, kBoss = 243;

// The fixture turns the three rooms of the monsters' fixture into the court and puts one player
// with a client in the middle room. Quest events are sent directly by the helpers, while quest
// timers move only through Ticks and unit events through the base fixture's frames, so a test
// decides which of the two clocks runs.
class Act4Test : public MonsterTest
{
  protected:
    void SetUp() override
    {
        MonsterTest::SetUp();
        // A failed ASSERT in the base set-up only returns from that function, so without this
        // check the code below would go on with rooms that may not exist.
        if (HasFatalFailure())
            return;
        // Rooms tall enough for the guardian points above and below their seals.
        for (DungeonRoom* r : rooms_)
        {
            // The collision map is released before the rectangles change and allocated again
            // afterwards, so that the map and the room agree on the size. Both heights describe
            // the same room: 20 tiles of 5 subtiles make 100.
            CollisnFreeRoomMap(0, r);
            r->subtileRect.height = 100;
            r->tileRect.height = 20;
            CollisnAllocRoomMap(0, r);
        }
        for (int i = 0; i < 3; ++i)
            SetRoomLevel(i, kCourt);
        // The fourth act's slot borrows the first act's pointer and owns nothing. TearDown clears
        // it before the base tear-down, so that the act is met there under one index only.
        Game()->acts[3] = Game()->acts[0];
        QuestsInstall();
        QuestsCreateGameQuests(Game());
        Game()->quests->setUp = 1;
        for (std::int32_t q : {21, 22, 23, 24, 29})
            QuestsGetQuestRecord(Game(), q)->active = 1;
        client_ = Client(1);
        ASSERT_NE(client_, nullptr);
        player_ = MakePlayer(50, 50, client_);
        ASSERT_NE(player_, nullptr);
    }
    void TearDown() override
    {
        QuestsFreeGameQuests(Game());
        QuestsUninstall();
        Game()->acts[3] = nullptr;
        MonsterTest::TearDown();
    }
    // The room is chosen by x alone, because the rooms lie side by side along x.
    Unit* Object(std::uint32_t cls, int x, int y) { return ObjectsCreateObject(Game(), RoomAt(x), cls, x, y, 0); }
    // Runs the object's operate function directly, without the reach check that
    // ObjModeOperateObject makes. That is how the player at (50, 50) can open a seal at (20, 40).
    std::uint32_t Operate(Unit* who, Unit* object)
    {
        int out = 0;
        return ObjModeRunOperateFunc(Game(), who, UNIT_OBJECT, object->unitId, &out);
    }
    // Counts by what stands in the rooms' unit lists, whatever its mode. Items carried in an
    // inventory are not in these lists.
    int Count(std::uint32_t type, std::uint32_t cls)
    {
        int n = 0;
        for (DungeonRoom* r : rooms_)
            for (Unit* u = r->units; u; u = u->nextInRoom)
                n += u->unitType == type && u->classId == cls;
        return n;
    }
    Unit* Find(std::uint32_t type, std::uint32_t cls)
    {
        for (DungeonRoom* r : rooms_)
            for (Unit* u = r->units; u; u = u->nextInRoom)
                if (u->unitType == type && u->classId == cls)
                    return u;
        return nullptr;
    }
    // Sends the kill event with player_ as the killer but does not put the monster in a death
    // mode, so the unit may still stand in its room afterwards. The quest hears of the kill
    // because the unit was attached to it, not because of its class. The ASSERTs leave only this
    // helper; the calling test carries on.
    void KillAttached(std::uint32_t cls, int x, int y, std::int32_t quest)
    {
        Unit* m = Spawn(cls, x, y);
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(QuestsAttachUnit(Game(), m, quest), 1);
        QuestsSendMonsterKilled(Game(), m, player_);
    }
    // The parameter type accepts exactly four characters and the terminator, so shorter item codes
    // are padded with a space, as in "hfh ". A code the item table lacks gives null.
    Unit* Item(const char (&code)[5])
    {
        std::int32_t index = -1;
        if (!DataTblsGetItemRecordByCode(QuestsItemCode(code), &index) || index < 0)
            return nullptr;
        return ItemsCreateItemFromClass(player_, index, Game(), 4, 2, 0, 1, 1, 0, 0, 0);
    }
    // The hammer in the right hand, the weapon in use.
    Unit* Wield(const char (&code)[5])
    {
        Unit* item = Item(code);
        if (!item ||
            InventoryPlaceItemInLayout(player_->inventory, item, INVENTORY_RIGHT_HAND, 0, 0, nullptr) != 1)
            return nullptr;
        // Placing the item fills the slot; this second call makes it the weapon in use, which is
        // what the forge looks at. It must follow a successful placement.
        InventoryOnWeaponEquipped(player_->inventory, item);
        return item;
    }
    // The index is that of the flags, not the quest's id: here quest 22 keeps its flags at 25,
    // quest 23 at 26 and quest 24 at 27.
    bool Flag(std::int32_t index, unsigned n) { return QuestsTestPlayerFlag(Game(), player_, index, n) != 0; }
    GameQuestRecord* Record(std::int32_t q) { return QuestsGetQuestRecord(Game(), q); }
    // Advances the quest timers without running game frames, so units do not act meanwhile.
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            QuestsRunTimers(Game());
    }

    GameClient* client_ = nullptr;
    Unit* player_ = nullptr;
};

TEST_F(Act4Test, FiveSealsInAnyOrderAndThreeKillsCallTheBossOnceAtTheMark)
{
    Unit* mark = Object(kMark, 100, 80);
    ASSERT_NE(mark, nullptr);
    // Three plain kills first: the boss waits for the seals.
    for (int i = 0; i < 3; ++i)
        KillAttached(0, 20 + i * 3, 20, 23);
    // Twenty ticks is the time the boss needs once called, so a boss called by the kills alone
    // would have shown up by now.
    Ticks(20);
    EXPECT_EQ(Count(UNIT_MONSTER, kBoss), 0);
    // The guardian seals stand where their points fall inside the rooms.
    const struct
    {
        std::uint32_t cls;
        int x, y;
    } seals[] = {{396, 20, 40}, {392, 30, 10}, {395, 60, 40}, {393, 35, 10}, {394, 70, 70}};
    std::vector<Unit*> made;
    for (const auto& s : seals)
    {
        Unit* seal = Object(s.cls, s.x, s.y);
        ASSERT_NE(seal, nullptr) << s.cls;
        made.push_back(seal);
    }
    // Stops one short of the end: seals 396, 392, 395 and 393 are opened and 394 stays closed for
    // the later step.
    for (std::size_t i = 0; i + 1 < made.size(); ++i)
    {
        Operate(player_, made[i]);
        EXPECT_EQ(made[i]->mode, 1u) << seals[i].cls;
        EXPECT_EQ(QuestsAct4SealOpen(Game(), seals[i].cls), 1) << seals[i].cls;
        // A second operate does nothing.
        Operate(player_, made[i]);
        EXPECT_EQ(made[i]->mode, 1u);
    }
    Ticks(20);
    EXPECT_EQ(Count(UNIT_MONSTER, kBoss), 0) << "four seals are not enough";
    Operate(player_, made.back());
    EXPECT_EQ(QuestsGetQuest23Flag(Game()), 1) << "the court's monsters are struck down";
    ASSERT_NE(Game()->quests->timers, nullptr) << "the boss phase runs";
    // A timer of interval 1 runs every second quest tick; the boss comes at its tenth run.
    Ticks(19);
    EXPECT_EQ(Count(UNIT_MONSTER, kBoss), 0) << "the boss comes at the timer's tenth run";
    // The runs fall on ticks 2, 4 and so on, so 19 ticks hold nine runs and this one brings the
    // tenth.
    Ticks(1);
    ASSERT_EQ(Count(UNIT_MONSTER, kBoss), 1);
    Unit* boss = Find(UNIT_MONSTER, kBoss);
    // Compares with the whole mask, so a boss carrying just some of the mark bits fails.
    EXPECT_EQ(boss->flags & QUEST_MARK_BITS, QUEST_MARK_BITS);
    // The mark stands at x 100, so 90 to 110 passes; the slack allows for the boss being placed
    // beside the exact point.
    EXPECT_LE(std::abs(UnitsGetX(boss) - UnitsGetX(mark)), 10);
    // Operating every seal again and more kills call no second boss.
    for (Unit* s : made)
        Operate(player_, s);
    // A fourth kill, followed by more than the twenty ticks a second boss would take.
    KillAttached(0, 24, 30, 23);
    Ticks(30);
    EXPECT_EQ(Count(UNIT_MONSTER, kBoss), 1);
}

TEST_F(Act4Test, TheBossDiesCreditsThePlayerNearAndOnlyAnExpansionGameLeavesTradingOpen)
{
    const std::uint32_t base = 1000;
    // Static because the tick source below is a lambda without captures, which can read a static
    // local but not an ordinary one. It is set anew from base, so a repeated run does not start
    // from the old time.
    static std::uint32_t now = 0;
    now = base;
    QuestsAct4SetTickSource([] { return now; });
    EXPECT_EQ(QuestsIsQuest23Byte20Set(Game()), 0);
    // The boss falls at x 15 in the first room. The player at x 50 is in the room next to it, this
    // one at x 110 in the third.
    Unit* far = MakePlayer(110, 90);
    ASSERT_NE(far, nullptr);
    KillAttached(kBoss, 15, 50, 23);
    EXPECT_TRUE(Flag(26, 0));
    EXPECT_TRUE(Flag(26, 13));
    EXPECT_TRUE(Flag(26, 6)) << "a classic game's closing talk";
    EXPECT_FALSE(QuestsTestPlayerFlag(Game(), far, 26, 0)) << "two rooms away is not near";
    EXPECT_TRUE(QuestsTestPlayerFlag(Game(), far, 26, 14));
    EXPECT_EQ(Record(23)->status, 13);
    EXPECT_EQ(QuestsIsQuest23Byte20Set(Game()), 1) << "trading is locked once the boss is dead";
    // Switching the game's flag alone changes the answer, with no quest event in between, so the
    // lock is worked out at each call. It is switched back because the closing phase below is that
    // of a classic game.
    Game()->expansion = 1;
    EXPECT_EQ(QuestsIsQuest23Byte20Set(Game()), 0);
    Game()->expansion = 0;
    // The end: saved after 75 s, sent off after 90 s; the timer stays until the close.
    now = base + 80000;
    Ticks(1);
    EXPECT_EQ(Game()->quests->timers != nullptr, true);
    // At 80 s the save was due but not the sending off, so the timer had to remain; 96 s is past
    // both.
    now = base + 96000;
    Ticks(2);
    EXPECT_EQ(Game()->quests->timers, nullptr);
    // The source is set without naming a game, so it would outlast this one and hand later tests a
    // stopped clock.
    QuestsAct4SetTickSource(nullptr);
}

TEST_F(Act4Test, AGuardianSealRaisesItsGuardianAtItsPointAndAStrangeRaiserNobody)
{
    // Counts monsters of any class, so the check below does not depend on which guardian might
    // come.
    auto monsters = [&]
    {
        int n = 0;
        for (DungeonRoom* r : rooms_)
            for (Unit* u = r->units; u; u = u->nextInRoom)
                n += u->unitType == UNIT_MONSTER;
        return n;
    };
    Unit* seal = Object(395, 60, 40); // its point is (-39, +33) away, near (21, 73)
    ASSERT_NE(seal, nullptr);
    Operate(player_, seal);
    Unit* raiser = Find(UNIT_OBJECT, kRaiser);
    ASSERT_NE(raiser, nullptr) << "the seal raised its guardian object";
    EXPECT_EQ(seal->mode, 1u);
    // The distance is the sum of both axes: 6 in total around (21, 73), which is the seal's (60,
    // 40) moved by (-39, +33).
    EXPECT_LE(std::abs(UnitsGetX(raiser) - 21) + std::abs(UnitsGetY(raiser) - 73), 6);
    Unit* stray = Object(kRaiser, 90, 20);
    ASSERT_NE(stray, nullptr);
    // Taken after the seal has been operated, so the comparison covers the stray raiser alone.
    const int before = monsters();
    QuestsOperateObject(Game(), stray);
    EXPECT_EQ(monsters(), before) << "a raiser off every guardian point raises nobody";
    // The raiser's own event calls the guardian (the hosted court test sees it come).
    EXPECT_GE(FramesTo(raiser, 7), 0);
    // FramesTo gives -1 when no event of that type waits for the unit.
    EXPECT_EQ(FramesTo(stray, 7), -1);
}

TEST_F(Act4Test, TheForgeBreaksAtTheThirdStrikeOfTheActiveHammerOnly)
{
    Unit* forge = Object(kForge, 52, 50);
    ASSERT_NE(forge, nullptr);
    EXPECT_EQ(forge->mode, 0u);
    EXPECT_EQ(Record(24)->status, 2) << "the forge's set-up shows it";
    // Without the stone: refused.
    Operate(player_, forge);
    EXPECT_EQ(forge->mode, 0u);
    ASSERT_NE(QuestsGivePlayerItem(Game(), player_, QuestsItemCode("mss "), 0, 2, 0), nullptr);
    Operate(player_, forge);
    EXPECT_EQ(forge->mode, 1u);
    EXPECT_EQ(Record(24)->status, 3);
    EXPECT_EQ(ItemsFindUnitItemByCode(Game(), player_, QuestsItemCode("mss ")), nullptr) << "the stone is placed";
    Frames(40);
    // The mode is set by hand, so the strikes below do not depend on when the opening ends.
    ObjectsSetMode(forge, 2); // opened
    // The hammer in the bag is no strike.
    ASSERT_NE(QuestsGivePlayerItem(Game(), player_, QuestsItemCode("hfh "), 0, 2, 0), nullptr);
    // One strike more than the three that break the forge, so a hammer counted from the bag would
    // show.
    for (int i = 0; i < 4; ++i)
        Operate(player_, forge);
    EXPECT_EQ(forge->mode, 2u);
    EXPECT_FALSE(Flag(27, 1));
    QuestsRemovePlayerItem(Game(), player_, QuestsItemCode("hfh "));
    // Another weapon in hand: nothing.
    Unit* other = Wield("hax ");
    // Wield gives null when the item cannot be made or placed, and the case is then skipped.
    if (other)
    {
        for (int i = 0; i < 3; ++i)
            Operate(player_, forge);
        EXPECT_EQ(forge->mode, 2u);
        // The inventory lets go of the weapon while the item still exists; only then is it
        // removed. This also leaves the right hand free for the hammer.
        InventoryOnWeaponRemoved(player_->inventory, other);
        ItemsRemoveItem(Game(), other);
    }
    ASSERT_NE(Wield("hfh "), nullptr);
    // From out of reach the request is refused before the forge hears it.
    Unit* far = MakePlayer(110, 90);
    ASSERT_NE(far, nullptr);
    // The call answers 1 although the request is refused, so the result alone does not tell
    // whether the forge was struck.
    EXPECT_EQ(ObjModeOperateObject(Game(), far, UNIT_OBJECT, forge->unitId), 1);
    EXPECT_EQ(forge->mode, 2u);
    ASSERT_EQ(InventoryGetActiveWeapon(player_->inventory) != nullptr, true);
    Operate(player_, forge);
    Operate(player_, forge);
    EXPECT_EQ(forge->mode, 2u) << "two strikes";
    Operate(player_, forge);
    EXPECT_EQ(forge->mode, 3u) << "the third breaks it";
    EXPECT_TRUE(Flag(27, 1));
    EXPECT_TRUE(Flag(27, 13));
    EXPECT_EQ(Record(24)->state, 4);
    EXPECT_EQ(Record(24)->status, 13);
    // Four waves of one drop each, 20 frames apart, then the forge rests in mode 4.
    int items = 0;
    // The four waves take about 80 frames; 200 leaves room for them and for the change to the
    // resting mode.
    for (int i = 0; i < 200; ++i)
        Frames(1);
    for (DungeonRoom* r : rooms_)
        for (Unit* u = r->units; u; u = u->nextInRoom)
            items += u->unitType == UNIT_ITEM;
    // The hammer in the player's hand is not counted, since it is in the inventory and in no
    // room's list.
    EXPECT_EQ(items, 4) << "one gem or skull a wave for one credited player";
    EXPECT_EQ(forge->mode, 4u);
    // A rewarded player strikes nothing.
    Operate(player_, forge);
    EXPECT_EQ(forge->mode, 4u);
}

TEST_F(Act4Test, TheEldersRewardGivesTwoSkillPointsOnce)
{
    Unit* elder = Spawn(367, 52, 50);
    ASSERT_NE(elder, nullptr);
    // Class 0 serves here because the attachment to quest 22 decides, not the class.
    KillAttached(0, 55, 52, 22);
    EXPECT_TRUE(Flag(25, 1));
    EXPECT_TRUE(Flag(25, 13));
    EXPECT_EQ(Record(22)->state, 4);
    const std::int32_t before = StatsGetUnitStat(player_, 5, 0);
    // Reporting string 676 as heard pays the reward. It also clears flag 1 and sets flag 0, and
    // the repeated report then pays nothing.
    QuestsSendMonsterCommand(Game(), player_, elder->unitId, 676);
    EXPECT_EQ(StatsGetUnitStat(player_, 5, 0), before + 2);
    EXPECT_TRUE(Flag(25, 0));
    EXPECT_FALSE(Flag(25, 1));
    QuestsSendMonsterCommand(Game(), player_, elder->unitId, 676);
    EXPECT_EQ(StatsGetUnitStat(player_, 5, 0), before + 2) << "the reward is given once";
    // The spirit comes where the monster fell, about four quest ticks later.
    Ticks(3);
    // None after three ticks and one after five, which pins the arrival to the fourth or fifth
    // tick.
    EXPECT_EQ(Count(UNIT_MONSTER, 406), 0);
    Ticks(2);
    EXPECT_EQ(Count(UNIT_MONSTER, 406), 1);
}

// What each NPC offers: the strings a talk's start collects for it, by the player's flags.
TEST_F(Act4Test, TheGreetingAndTheChatterOfferByFlags)
{
    Unit* elder = Spawn(367, 52, 50);
    Unit* hermit = Spawn(408, 48, 50);
    ASSERT_NE(elder, nullptr);
    ASSERT_NE(hermit, nullptr);
    // Goes through the full start of a talk, so strings of several quests can land in one list.
    // The checks therefore look for one id instead of comparing the whole list. The ids are copied
    // out before the list is freed.
    auto offers = [&](Unit* npc)
    {
        TextList* list = TextAllocList(0);
        QuestsSendNpcTalkStart(client_, player_, npc, list);
        std::vector<std::uint16_t> ids;
        for (TextListNode* n = list->first; n; n = n->next)
            ids.push_back(n->value);
        TextFreeList(list);
        return ids;
    };
    auto has = [](const std::vector<std::uint16_t>& v, std::uint16_t id)
    { return std::find(v.begin(), v.end(), id) != v.end(); };
    Record(22)->active = 0; // the elder's other quests stay quiet
    Record(23)->active = 0;
    EXPECT_TRUE(has(offers(elder), 664));
    QuestsSendMonsterCommand(Game(), player_, elder->unitId, 664);
    EXPECT_FALSE(has(offers(elder), 664)) << "greeted once";
    EXPECT_TRUE(has(offers(hermit), 668));
    // Credit at the forge moves the hermit from string 668 to 669.
    QuestsSetPlayerFlag(Game(), player_, 27, 1);
    auto now = offers(hermit);
    EXPECT_FALSE(has(now, 668));
    EXPECT_TRUE(has(now, 669));
    static_cast<void>(QuestsGetQuestRecord(Game(), 23));
    KillAttached(kBoss, 56, 50, 23);
    EXPECT_TRUE(offers(hermit).empty()) << "nothing once the act's boss is dead";
}

// ---- the death events ----

// The events read only the dead monster's class, mode and seed: a monster of the sample takes
// the class of each case.
class DeathEventsTest : public Act4Test
{
  protected:
    // The class is changed after the spawn, so whatever the spawn set up is that of class 0. The
    // mode is left alone: a test that wants a death event must set it.
    Unit* As(std::uint32_t cls, int x, int y)
    {
        Unit* m = Spawn(0, x, y);
        if (m)
            m->classId = cls;
        return m;
    }
};

TEST_F(DeathEventsTest, RousingByClassWithinItsDelays)
{
    struct Case
    {
        std::uint32_t dead;
        std::int32_t minDelay, maxDelay;
    };
    // The upper delay is exclusive: 1 to 2 allows 1 alone, and 25 to 125 allows 25 to 124.
    const Case cases[] = {{156, 1, 51}, {256, 1, 2}, {479, 25, 125}};
    for (const Case& c : cases)
    {
        Unit* dead = As(c.dead, 30, 30);
        Unit* near = Spawn(0, 33, 30);
        Unit* never = As(333, 30, 33);
        ASSERT_NE(dead, nullptr);
        ASSERT_NE(near, nullptr);
        ASSERT_NE(never, nullptr);
        // A spawned monster may already have an event of type 7 waiting, which FramesTo would take
        // for the rousing.
        EventRemoveUnitEvents(Game(), near, 7, 0);
        EventRemoveUnitEvents(Game(), never, 7, 0);
        dead->mode = MONMODE_DEATH;
        QuestsMonsterDeathEvent(Game(), dead);
        const std::int32_t in = FramesTo(near, 7);
        EXPECT_GE(in, c.minDelay) << c.dead;
        EXPECT_LT(in, c.maxDelay) << c.dead;
        if (c.maxDelay - c.minDelay == 1)
        {
            EXPECT_EQ(in, 1) << "delays 1 to 2 mean the next frame";
        }
        EXPECT_EQ(FramesTo(never, 7), -1) << "class 333 is never roused";
        // The next case uses the same three spots, and leftovers could be roused or get in the
        // way.
        for (Unit* u : {dead, near, never})
            SUnitRemoveUnit(Game(), u);
    }
}

TEST_F(DeathEventsTest, AMonsterNotInItsDeathModeAndTheQuietClassesDoNothing)
{
    Unit* near = Spawn(0, 33, 30);
    EventRemoveUnitEvents(Game(), near, 7, 0);
    // Class 156 does rouse its neighbours when dead, as the test above shows, so here the mode
    // alone holds it back.
    Unit* alive = As(156, 30, 30);
    QuestsMonsterDeathEvent(Game(), alive); // not in mode 0
    for (std::uint32_t cls : {540u, 541u, 542u})
    {
        Unit* quiet = As(cls, 31, 31);
        ASSERT_NE(quiet, nullptr);
        quiet->mode = MONMODE_DEATH;
        QuestsMonsterDeathEvent(Game(), quiet);
    }
    // The events were cleared once at the start, so this single check covers the living monster
    // and the three quiet classes together.
    EXPECT_EQ(FramesTo(near, 7), -1);
    EXPECT_EQ(DeathRouseNearby(Game(), alive, 35, 5, 5, 0), 0) << "an empty span of delays is refused";
}

TEST_F(DeathEventsTest, TheTrioDropsOnceWithTheThirdDeathWhateverTheOrder)
{
    // The trio's items are of the expansion.
    Game()->expansion = 1;
    Game()->itemVersion = 100;
    const std::uint32_t orders[][3] = {{704, 705, 709}, {709, 704, 705}};
    for (const auto& order : orders)
    {
        // The marks belong to the game and outlast a round. Left set, they would make the second
        // order's first death look like the completing one.
        std::fill(std::begin(Game()->trioDeathMarks), std::end(Game()->trioDeathMarks), 0u);
        auto itemsOnFloor = [&]
        {
            int n = 0;
            for (DungeonRoom* r : rooms_)
                for (Unit* u = r->units; u; u = u->nextInRoom)
                    n += u->unitType == UNIT_ITEM;
            return n;
        };
        const int before = itemsOnFloor();
        for (int i = 0; i < 3; ++i)
        {
            Unit* m = As(order[i], 40 + i * 4, 30);
            ASSERT_NE(m, nullptr) << order[i];
            m->mode = MONMODE_DEATH;
            QuestsMonsterDeathEvent(Game(), m);
            if (i < 2)
            {
                EXPECT_EQ(itemsOnFloor(), before) << "no drop before the third";
            }
        }
        int charms = 0, standards = 0;
        for (DungeonRoom* r : rooms_)
            for (Unit* u = r->units; u; u = u->nextInRoom)
                if (u->unitType == UNIT_ITEM)
                {
                    charms += ItemsGetCode(u) == QuestsItemCode("cm2 ");
                    standards += ItemsGetCode(u) == QuestsItemCode("std ");
                }
        // The charm may also be absent, so none passes as well; the standards must match the
        // number of clients exactly.
        EXPECT_LE(charms, 1) << "at most one charm";
        EXPECT_EQ(standards, static_cast<int>(Game()->clientCount));
        for (DungeonRoom* r : rooms_)
            for (Unit* u = r->units; u;)
            {
                // Read before the removal, which takes the item off the list being walked.
                // Clearing the floor keeps the first order's drops out of the second order's
                // counts.
                Unit* next = u->nextInRoom;
                if (u->unitType == UNIT_ITEM)
                    ItemsRemoveItem(Game(), u);
                u = next;
            }
    }
}
} // namespace
