// What the labels learn of a client unit: its tables' rows, its stats, the roster's view of it
// and where it stands on screen. Names from a host are bounded by their fields.
#include "gameui/hover_describe.h"

#include <cstring>

#include "client/game/game_session.h"
#include "client/act/roster.h"
#include "client/game/select.h"
#include "client/units/select_rules.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "gameui/text/color_codes.h"
#include "gameui/hover_label.h"
#include "gameui/panel_ids.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_parts.h"
#include "lang/string_table.h"
#include "levels/dungeon.h"
#include "model/stats/stat_ids.h"
#include "tables/items/items.h"
#include "client/units/client_items.h"
#include "gameui/items/item_name.h"
#include "model/items/item_data.h"
#include "tables/levels.h"
#include "client/units/monster.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/objects.h"

namespace
{
// One shared pair of buffers. A HoverSubject receives pointers into them, so its names hold only
// until the next unit is described.
struct Names
{
    UChar name[64], owner[64];
} sNames;

// A name field of `size` bytes that need not end.
void sField(UChar* out, std::size_t capacity, const char* field, std::size_t size)
{
    // At most 63 bytes are copied into a zeroed buffer, so the text ends even when the field does
    // not. A full 16-byte field gives 16 bytes followed by zeros. All of the field up to that
    // limit is read, so it must be readable past any terminator.
    char bounded[64] = {};
    std::memcpy(bounded, field, size < sizeof bounded - 1 ? size : sizeof bounded - 1);
    UnicodeFromUtf8(out, bounded, capacity);
}

const UChar* sTableString(std::uint16_t id)
{
    // Ids 0 and 0xFFFF stand for no string. The result is also null before the string tables are
    // loaded, so users must accept null.
    return id && id != 0xFFFF && StringTableIsLoaded() ? StringTableGet(id) : nullptr;
}

void sMonster(const CUnit* u, HoverSubject* s)
{
    const MonStatsRecord* row = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(u->classId));
    // Without a table row the subject keeps just the general fields that HoverDescribeClientUnit
    // has already set.
    if (!row)
        return;
    s->killable = (row->dwFlags & MONSTATS_FLAG_KILLABLE) != 0;
    s->interact = (row->dwFlags & MONSTATS_FLAG_INTERACT) != 0;
    s->demon = (row->dwFlags & MONSTATS_FLAG_DEMON) != 0;
    s->undead = (row->dwFlags & (MONSTATS_FLAG_LUNDEAD | MONSTATS_FLAG_HUNDEAD)) != 0;
    s->nameStr = sTableString(row->wNameStr);
    // Judged from the class's table string and not from a built name. The label code shows a
    // monster without one in its plain form.
    s->hasNameStr = s->nameStr && s->nameStr[0];
    s->name = s->nameStr;
    // A champion's or a unique's built name stands for the class's.
    if (const CMonsterData* m = u->monster; m && m->name[0])
        s->name = m->name;
    if (row->wDescStr != 5382)
        s->desc = sTableString(row->wDescStr);
    if (const MonStats2Record* looks = DataTblsGetMonStats2Record(row->wMonStatsEx))
        s->pixHeight = looks->nPixHeight;
    for (int i = 0; i < HOVER_IMMUNITIES; ++i)
        s->immunity[i] = CStatsGetUnitStat(u, kHoverImmunityStats[i]);
    if (RosterPetsFind(u->id))
    {
        s->summoned = true;
        // Dropping the top bit keeps the cast from giving a negative life.
        s->rosterLife = static_cast<std::int32_t>(RosterPetsGetLife(u->id) & 0x7FFFFFFF);
        const std::uint32_t owner = RosterPetsGetOwnerId(u->id);
        if (const RosterEntry* e = RosterFindEntry(owner))
        {
            // The size has to follow the chosen field, because neither needs a terminator.
            sField(sNames.owner, 64, e->displayName[0] ? e->displayName : e->name,
                   e->displayName[0] ? sizeof e->displayName : sizeof e->name);
            s->owner = sNames.owner;
        }
        const CUnit* p = GetPlayerUnit();
        // A pet is as hostile as its owner: the pair checked is the player and the owner, not the
        // pet.
        s->hostile = p && RosterIsHostilePair(p->id, owner);
    }
}

void sObject(const CUnit* u, HoverSubject* s)
{
    const ObjectsRecord* row = DataTblsGetObjectRecord(static_cast<std::int32_t>(u->classId));
    if (!row)
        return;
    s->name = row->wszName;
    // A name the string tables lack shows as the table writes it.
    if (!row->wszName[0])
    {
        sField(sNames.name, 64, row->szName, sizeof row->szName);
        s->name = sNames.name;
    }
    s->subClass = row->nSubClass;
    s->nameOffset = row->dwNameOffset;
    s->gameType = GetGameType();
    if (const char* owner = RosterGetPortalOwnerName(u->id))
    {
        // Sixteen bytes are read whatever the name's length, so the roster's buffer must hold at
        // least that many.
        sField(sNames.owner, 64, owner, 16);
        s->owner = sNames.owner;
    }
    if (const LevelsRecord* level = DataTblsGetLevelRecord(u->levelId))
        s->levelName = level->wszLevelName;
}

void sWarp(CUnit* u, HoverSubject* s)
{
    const CUnit* p = GetPlayerUnit();
    if (p)
    {
        // The differences are taken in 64 bits because two distant 32-bit coordinates could
        // overflow. The distance is the larger of the two axes: dx -30 and dy 12 give 30.
        // HoverLabelBuild hides the warp's text beyond 100.
        const std::int64_t dx = std::int64_t{u->x} - p->x, dy = std::int64_t{u->y} - p->y;
        const std::int64_t d =
            (dx < 0 ? -dx : dx) > (dy < 0 ? -dy : dy) ? (dx < 0 ? -dx : dx) : (dy < 0 ? -dy : dy);
        s->edgeDistance = static_cast<std::int32_t>(d > 0x7FFFFFFF ? 0x7FFFFFFF : d);
    }
    const std::int32_t level =
        u->room ? DungeonGetRoomWarpLevelId(u->room, static_cast<std::int32_t>(u->classId)) : -1;
    if (level == 8)
        s->warpText = UiString(5085); // the event that renames it joins with the quests
    else if (const LevelsRecord* row = DataTblsGetLevelRecord(level))
        s->warpText = row->wszLevelWarp;
}

void sItem(const CUnit* u, HoverSubject* s)
{
    const ItemsRecord* row = DataTblsGetItemRecord(u->classId);
    if (!row)
        return;
    ItemLabelInput& in = s->item;
    // Stands in when the item has no record below; with one, quality and flags are replaced.
    in.quality = 2;
    in.flags = u->itemFlags;
    in.quest = row->nQuest != 0;
    // The four code characters are copied in memory order, with no terminator added.
    std::memcpy(in.code, &row->dwCode, 4);
    in.itemType = row->wType;
    in.goldAmount = CStatsGetUnitStat(u, kStatGold);
    in.name = sTableString(row->wNameStr);
    // With the item's record at hand the label says its whole name in its quality's colour.
    if (Unit* rec = CItemRecord(u))
    {
        // Static because the label input keeps a pointer to it after this function returns. The
        // next item described overwrites it.
        static UChar name[256];
        InvGetItemName(rec, name, 256);
        in.quality = ItemsGetQuality(rec);
        in.flags = ItemsGetFlags(rec);
        // An empty built name leaves the table's name in place.
        if (name[0])
            in.name = name;
    }
    s->itemLabelsShown = GetPanelStateFast(PANEL_ITEM_LABELS) != 0;
}
} // namespace

// Fills only what it finds and clears nothing, so the subject must arrive in its default state;
// HoverDescribeUnit resets it first. The general fields come before the switch because the player
// case reads s->local.
bool HoverDescribeClientUnit(CUnit* u, HoverSubject* s)
{
    if (!u || u->type > CUNIT_WARP)
        return false;
    const CUnit* p = GetPlayerUnit();
    s->type = u->type;
    s->classId = u->classId;
    s->mode = u->mode;
    SelectUnitScreenPoint(u, &s->x, &s->y);
    s->local = u == p;
    s->life = CStatsGetUnitStat(u, kStatLife);
    s->maxLife = CStatsGetUnitStat(u, kStatMaxLife);
    s->inactive = IsUnitInactive(u);
    s->attackable = (u->flags1 & CUNIT_F1_ATTACKABLE) != 0;
    s->canAttack = p && CanUnitAttackUnit(p, u);
    s->unitFlags = u->flags1;
    s->inTown = u->room && DungeonIsTownRoom(u->room);
    const GameUiParts& parts = GameUiGetParts();
    s->textScrolls = parts.textScrollOpen && parts.textScrollOpen();
    s->npcActive = GetPanelStateFast(PANEL_NPC_MENU) != 0;
    switch (u->type)
    {
    case CUNIT_PLAYER:
        sField(sNames.name, 64, u->name, sizeof u->name);
        s->name = sNames.name;
        // Roster life and hostility are looked up for other players only. PlayerLabelText reports
        // life 0 for the local one.
        if (p && !s->local)
        {
            s->hostile = RosterIsHostilePair(p->id, u->id);
            if (const RosterEntry* e = RosterFindEntry(u->id))
                s->rosterLife = static_cast<std::int32_t>(e->life & 0x7FFFFFFF);
        }
        return true;
    case CUNIT_MONSTER:
        sMonster(u, s);
        return true;
    case CUNIT_OBJECT:
        sObject(u, s);
        return true;
    case CUNIT_ITEM:
        sItem(u, s);
        return true;
    case CUNIT_WARP:
        sWarp(u, s);
        return true;
    default:
        return false;
    }
}
