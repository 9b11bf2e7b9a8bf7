// Players holding usable items for the item use tests: belt items, identified and
// socketed items, and book rows that name a skill so that tomes and scrolls count uses.
#pragma once

#include <initializer_list>

#include "item_ops_fixture.h"
#include "model/items/item_sockets.h"
#include "model/skills/skill_list.h"
#include "model/units/unit_static_position.h"
#include "server/players/client_commands.h"
#include "tables/items/item_lists.h"

class ItemUseTest : public ItemOpsTest
{
  protected:
    static constexpr std::int32_t kBookSkill = 2, kScrollSkill = 3;

    // A holder with a skill list, so that tomes and scrolls can grant their skills.
    Unit* MakeUser(int x)
    {
        Unit* p = MakeHolder(x);
        if (p && !p->skills)
            p->skills = SkillsAllocList(p->pool);
        return p;
    }

    Unit* InBelt(Unit* owner, const char* code, std::int32_t slot)
    {
        Unit* item = MakeItem(code, owner);
        if (!item)
            return nullptr;
        EXPECT_EQ(InventoryPlaceBeltItem(owner->inventory, item, slot), 1) << code;
        UnitsSetStaticX(item, static_cast<std::uint32_t>(slot));
        item->mode = ITEM_MODE_BELT;
        ItemsSetInvPage(item, ITEM_NO_PAGE);
        return item;
    }

    // An identified item of the code with that many sockets.
    Unit* Socketed(Unit* owner, const char* code, std::int32_t sockets)
    {
        Unit* item = Stored(owner, code);
        if (!item)
            return nullptr;
        ItemsSetFlag(item, ITEMFLAG_IDENTIFIED, 1);
        ItemsSetSocketCountRaw(item, sockets);
        return item;
    }

    Unit* CursorIdentified(Unit* owner, const char* code)
    {
        Unit* item = Cursor(owner, code);
        if (item)
            ItemsSetFlag(item, ITEMFLAG_IDENTIFIED, 1);
        return item;
    }

    // The sample book rows name no skill; these tests give them one each.
    static void GiveBooksSkills()
    {
        for (std::int32_t row = 0; row < 2; ++row)
            if (auto* book = const_cast<BooksRecord*>(DataTblsGetBookRecord(row)))
            {
                book->nBookSkill = kBookSkill;
                book->nScrollSkill = kScrollSkill;
            }
    }

    static std::int32_t Quantity(Unit* unit, std::int32_t skill)
    {
        Skill* s = SkillsGetSkillById(unit, skill);
        return s ? SkillsGetQuantity(s) : -1;
    }

    static std::vector<std::uint8_t> Cmd(std::uint8_t id, std::initializer_list<std::uint32_t> words)
    {
        std::vector<std::uint8_t> b{id};
        for (std::uint32_t w : words)
            for (int i = 0; i < 4; ++i)
                b.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
        return b;
    }

    int Send(Unit* player, const std::vector<std::uint8_t>& b)
    {
        return PlrMsgCommandTable[b[0]].handler(Game(), player, b.data(), static_cast<int>(b.size()));
    }

    bool Alive(std::uint32_t id) { return SUnitFindUnit(Game(), UNIT_ITEM, id) != nullptr; }
};
