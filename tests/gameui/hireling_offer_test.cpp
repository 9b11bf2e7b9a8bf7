// What the hireling's portrait is offered: the client's copy of the item on the cursor, read
// through the source the portraits install, as the hand-over rule sees it.
#include "skill_desc_fixture.h"

#include "client/game/cursor.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "gameui/control/hireables.h"
#include "model/items/item_data.h"

namespace
{
class HirelingOffer : public SkillDescFixture
{
  protected:
    void TearDown() override
    {
        CursorSetItem(nullptr);
        // The records belong to the fixture, not to the client's units.
        for (CUnit* c : held_)
            c->model = nullptr;
        CUnitFreeAllUnits();
        SkillDescFixture::TearDown();
    }
    // An item of the tables held on the cursor.
    Unit* Hold(const char* code, bool identified)
    {
        Unit* item = Item(code, 900 + static_cast<std::uint32_t>(held_.size()));
        ItemsSetFlag(item, 0x10, identified ? 1 : 0);
        CUnit* c =
            CUnitCreate(900 + static_cast<std::uint32_t>(held_.size()), item->classId, 10, 10, CUNIT_ITEM, 0);
        c->model = item;
        held_.push_back(c);
        CursorSetItem(c);
        return item;
    }
    std::vector<CUnit*> held_;
};

TEST_F(HirelingOffer, TheCursorsItemIsWhatTheHirelingJudges)
{
    const HireablesSource source = HireablesClientSource();
    ASSERT_NE(source.cursorItem, nullptr);
    HirelingItemView view{};
    EXPECT_FALSE(source.cursorItem(&view)); // nothing held

    struct Case
    {
        const char* code;
        bool identified;
        std::uint32_t flags;
        int type; // an item type it counts as
        bool accepted;
        int voice;
    };
    // Body armour suits every hireling, a potion is always taken, an unidentified item never.
    const Case cases[] = {
        {"qui", true, 0x10, 3, false, 0}, // suits, but there is no hireling to meet its needs
        {"qui", false, 0, 3, false, 86},
        {"cap", true, 0x10, 37, false, 0},
        {"hp1", true, 0x10, 76, true, 84},
    };
    for (const Case& c : cases)
    {
        Hold(c.code, c.identified);
        view = HirelingItemView{};
        ASSERT_TRUE(source.cursorItem(&view)) << c.code;
        EXPECT_EQ(view.flags, c.flags) << c.code;
        EXPECT_TRUE(view.typeIs[c.type]) << c.code;
        EXPECT_FALSE(view.twoHanded) << c.code;
        EXPECT_FALSE(view.meetsRequirements) << c.code;
        const HirelingGive give = HireablesCheckItem(view, 271, true);
        EXPECT_EQ(give.accepted, c.accepted) << c.code;
        EXPECT_EQ(give.voice, c.voice) << c.code;
    }
}
} // namespace
