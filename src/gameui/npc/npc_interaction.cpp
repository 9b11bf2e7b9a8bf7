/*
 * Runs a talk with an NPC from the server's quest-flag message to the cancel that ends it. The
 * message leads to a speech, a prompt or a menu; the menu comes from a record per class, which
 * quest flags, hire offers and the revival name rewrite before the dialog is built. A chosen entry
 * goes through a table of plain functions to the copy of the entry kept with the dialog. One state
 * object holds the active flag, unit, class and stage, and the panel's close handler picks its
 * steps by the stage, so both must be right before a panel is closed. NpcMenuInit has to run
 * first, since quest images are dropped while their records are null.
 */
#include "gameui/npc/npc_interaction.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "client/core/senders.h"
#include "client/draw/game_draw.h"
#include "client/draw/unit_draw.h"
#include "client/draw/view.h"
#include "client/game/cursor.h"
#include "client/act/game_act.h"
#include "client/game/select.h"
#include "client/units/client_items.h"
#include "client/units/monster.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "client/looks/unit_overlay.h"
#include "gameui/text/color_codes.h"
#include "gamesound/sound_instances.h"
#include "gameui/widgets/dialog_box.h"
#include "gameui/npc/npc_store.h"
#include "gameui/npc/npc_talk.h"
#include "gameui/panel_manager.h"
#include "gameui/panels/item_use_panel.h"
#include "gameui/text/scrolling_text.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "lang/unicode_text.h"
#include "model/items/item_sockets.h"
#include "model/stats/stat_ids.h"
#include "platform/byte_order.h"
#include "proto/client_commands.h"
#include "proto/pet_trade_fields.h"
#include "tables/quest_record.h"
#include "tables/text_list.h"
#include "util/log_thread.h"

namespace
{
constexpr std::uint32_t kUnitMonster = 1;
constexpr std::int32_t kModeDead = 12;
// String ids, except kReviveNameMarker: a revival name with that value is replaced by
// kReviveDefaultName. kRevive sits in the revival entry, but the line shown is made from
// kReviveText.
constexpr std::uint16_t kTalk = 3381, kTrade = 3396, kTradeRepair = 3334, kGamble = 3398, kHire = 3397,
                        kIdentify = 4020, kIdentifyPrice = 4021, kRevive = 5383, kReviveText = 22696,
                        kReviveDefaultName = 11021, kReviveNameMarker = 1057, kQuestEntry = 11168, kClose = 4142;
// Byte count handed over with each quest image, the same for both quest records.
constexpr int kImageSize = 96;

using E = NpcMenuEntry;
// The third field is the value sent to the server, and only Send entries use it, so these leave it
// 0.
const E kTalkE{kTalk, NpcAction::Talk, 0};
const E kTradeE{kTrade, NpcAction::Trade, 0};
const E kTradeRepairE{kTradeRepair, NpcAction::Trade, 0};
const E kGambleE{kGamble, NpcAction::Gamble, 0};
const E kHireE{kHire, NpcAction::Hire, 0};
const E kIdentifyE{kIdentify, NpcAction::Identify, 0};
const E kReviveE{kRevive, NpcAction::Revive, 0};

// One menu shared by several classes; sBuildRecords turns it into a separate record for each
// class, so that a later change for one class leaves the others alone.
struct BaseRow
{
    std::vector<std::uint32_t> classes;
    std::vector<E> entries;
    // False keeps the menu from opening even though the row still lists Talk.
    bool hasMenu;
};

// The records as the program starts with them, in table order (a class's first record wins).
std::vector<NpcMenuRecord> sBuildRecords()
{
    const std::vector<BaseRow> rows = {
        {{176, 200, 201, 150, 155, 210, 367, 406, 297, 266, 331, 408, 378, 377, 521, 515}, {kTalkE}, true},
        {{146, 251, 527, 537, 538, 539}, {kTalkE}, false},
        {{148, 177, 202, 255, 513}, {kTalkE, kTradeE}, true},
        {{154, 178, 253, 511}, {kTalkE, kTradeRepairE}, true},
        {{199, 147, 254, 512}, {kTalkE, kTradeE, kGambleE}, true},
        {{514}, {kTalkE, kGambleE}, true},
        {{198}, {kTalkE, kHireE}, true},
        {{252}, {kTalkE, kHireE, kTradeE}, true},
        {{175}, {kTalkE, {3383, NpcAction::Send, 1}}, true},
        {{264}, {kTalkE, {3385, NpcAction::Send, 40}}, true},
        {{244, 265, 245, 246, 520}, {kTalkE, kIdentifyE}, true},
        {{257}, {kTradeRepairE}, true},
        {{405}, {kTradeE, kGambleE}, true},
    };
    // Class 148 first: a class without a record uses the first one.
    std::vector<NpcMenuRecord> out;
    // The copy has no bound of its own: a row must not hold more than NPC_MENU_ENTRIES entries.
    auto add = [&](std::uint32_t cls, const BaseRow& row)
    {
        NpcMenuRecord r;
        r.npcClass = cls;
        r.hasMenu = row.hasMenu;
        r.count = static_cast<int>(row.entries.size());
        std::copy(row.entries.begin(), row.entries.end(), r.entries);
        out.push_back(r);
    };
    // The index points at the row that lists 148, so a row inserted above it means changing this
    // number too.
    add(148, rows[2]);
    // 148 is skipped here because it is already in front; a second record for it would never be
    // found.
    for (const BaseRow& row : rows)
        for (std::uint32_t cls : row.classes)
            if (cls != 148)
                add(cls, row);
    return out;
}

// The complete menu a class gets once the given flag of the given quest is set. It replaces the
// record's entries instead of adding to them, so the basic entries are repeated in each row.
struct QuestRow
{
    std::uint32_t npcClass, quest, flag;
    std::vector<E> entries;
    bool expansionOnly;
};
const std::vector<QuestRow>& sQuestRows()
{
    // For example, class 154 normally has Talk and TradeRepair; with flag 1 of quest 3 set, its
    // row gives Talk, TradeRepair and an ItemService entry.
    static const std::vector<QuestRow> rows = {
        {155, 6, 0, {kTalkE, {3382, NpcAction::Send, 40}}, false},
        {210, 14, 0, {kTalkE, {3384, NpcAction::Send, 75}}, false},
        {150, 2, 0, {kTalkE, kHireE}, false},
        {154, 3, 1, {kTalkE, kTradeRepairE, {4017, NpcAction::ItemService, 0}}, false},
        {148, 1, 0, {kTalkE, kTradeE, {kQuestEntry, NpcAction::QuestEntry, 0}}, false},
        {511, 35, 1, {kTalkE, kTradeRepairE, {22748, NpcAction::ItemService, 0}}, false},
        {512, 38, 1, {kTalkE, kTradeE, kGambleE, {22749, NpcAction::ItemService, 0}}, false},
        {515, 36, 0, {kTalkE, kHireE}, false},
        {367, 28, 0, {kTalkE, {22738, NpcAction::Send, 109}}, true},
    };
    return rows;
}

// This list wins over the records: 266 or 331, for instance, have hasMenu true in the table and
// still get no menu.
constexpr std::uint32_t kNoMenuClasses[] = {146, 251, 266, 331, 377, 378, 406, 408, 521, 527, 537, 538, 539};
// 367 is here for the revival entry alone. Each place that deals with hire offers leaves it out by
// an extra test.
constexpr std::uint32_t kHirelingClasses[] = {150, 198, 252, 367, 515};
constexpr std::uint32_t kIdentifierClasses[] = {244, 265, 245, 246, 520};

template <std::size_t N>
bool sIn(const std::uint32_t (&list)[N], std::uint32_t v)
{
    return std::find(std::begin(list), std::end(list), v) != std::end(list);
}

struct State
{
    // Working copy: changes made for one talk stay until NpcMenuResetRecords trims them or
    // NpcMenuRestoreRecords rebuilds the table.
    std::vector<NpcMenuRecord> records = sBuildRecords();
    // True from the start of a talk until NpcCancelInteraction. The unit id and class count as
    // current only while it is set.
    bool active = false;
    std::uint32_t npcId = 0, npcClass = 0;
    // Tells NpcMenuOnPanelClose what else has to be shut, so it must be set before the menu panel
    // is closed.
    NpcStage stage = NPC_STAGE_NONE;
    NpcHireEntry hire[NPC_HIRE_ENTRIES] = {};
    // Both records are allocated by NpcMenuInit and released by NpcMenuFree; in between they are
    // overwritten in place.
    QuestRecord* quests = nullptr;
    QuestRecord* gameQuests = nullptr;
    // NPC_NO_REVIVAL means that there is nobody to revive, and the revival entry is then taken out
    // of the menus.
    std::uint16_t revivalName = NPC_NO_REVIVAL;
    std::uint32_t revivalCost = 0;
    Dialog* menu = nullptr;
    // What the menu's entries do, by dialog entry.
    NpcMenuEntry built[DIALOG_ENTRIES_MAX] = {};
    // Number of valid places in built. The title, the close line and skipped entries are not
    // counted.
    int builtCount = 0;
    // Null selects sSendDefault.
    void (*send)(const std::uint8_t*, int) = nullptr;
    // The value of the previous update, kept so that leaving town is noticed once, on the change.
    bool inTown = false;
} s;

void sSendDefault(const std::uint8_t* m, int length) { SendGameMessage(m, length); }

// A class without a record is judged by the first record, class 148, and so counts as having a
// menu.
bool sHasMenu(std::uint32_t cls) { return !sIn(kNoMenuClasses, cls) && NpcMenuGetRecord(cls)->hasMenu; }

// Entries beyond NPC_MENU_ENTRIES are dropped.
void sSetEntries(NpcMenuRecord* r, std::initializer_list<E> entries)
{
    r->count = 0;
    for (const E& e : entries)
        if (r->count < NPC_MENU_ENTRIES)
            r->entries[r->count++] = e;
}

// Cuts a menu to its first n entries and never lengthens it.
void sKeep(std::uint32_t cls, int n)
{
    NpcMenuRecord* r = NpcMenuGetRecord(cls);
    // NpcMenuGetRecord falls back to the first record; without this test an unknown class would
    // cut the menu of 148.
    if (r->npcClass == cls)
        r->count = std::min(r->count, n);
}

// Before the quest record is allocated every flag reads as clear.
bool sQuestFlag(unsigned quest, unsigned flag) { return s.quests && QuestRecordTestFlag(s.quests, quest, flag); }

int sRunEntry(int index);
void sBuildDialog(CUnit* npc);
// The dialog's actions are functions without arguments, so each index needs a function of its own
// to tell sRunEntry which entry was chosen.
template <int I>
int sEntry()
{
    return sRunEntry(I);
}
// Place i runs s.built[i]; the order must stay 0, 1, 2 and so on.
int (*const kEntryActions[DIALOG_ENTRIES_MAX])() = {sEntry<0>, sEntry<1>, sEntry<2>, sEntry<3>, sEntry<4>,
                                                    sEntry<5>, sEntry<6>, sEntry<7>, sEntry<8>, sEntry<9>};

void sMenuCloseAndEnd()
{
    NpcCloseDialog(&s.menu);
    NpcMenuEnd();
}
// The same ending for the close line and for a click outside; they differ only in the value
// returned to the dialog code.
int sMenuCloseAndEndEntry() { return sMenuCloseAndEnd(), 0; }
int sOutsideEndsTalk() { return sMenuCloseAndEnd(), 1; }

void sAddLine(Dialog* d, const UChar* text, bool title, int (*action)())
{
    DialogAddEntry(d, text, title ? 21 : 15, 0, title ? 4 : 0, 1, action, !title);
}

void sAddAscii(Dialog* d, const char* text, bool title, int (*action)())
{
    UChar wide[DIALOG_TEXT_SIZE] = {};
    UnicodeFromAscii(wide, text, DIALOG_TEXT_SIZE);
    sAddLine(d, wide, title, action);
}

// Zero without a player or a model, which makes the menu leave out its identify entry.
int sUnidentifiedCount()
{
    CUnit* p = GetPlayerUnit();
    Unit* holder = p ? p->model : nullptr;
    return holder ? ItemsCountUnidentified(holder) : 0;
}
} // namespace

// Never null, because a class without a record gets the first one. Code that changes a record for
// one class must therefore compare npcClass first, unless the class is known to be in the table.
// The pointer is no longer valid after NpcMenuRestoreRecords, which replaces the whole vector.
NpcMenuRecord* NpcMenuGetRecord(std::uint32_t npcClass)
{
    for (NpcMenuRecord& r : s.records)
        if (r.npcClass == npcClass)
            return &r;
    return &s.records.front();
}

void NpcMenuRestoreRecords() { s.records = sBuildRecords(); }

// Takes back what earlier talks added, before the fresh quest flags are applied. It works by
// cutting: class 154 with Talk, TradeRepair and ItemService goes back to its first two entries.
void NpcMenuResetRecords()
{
    for (std::uint32_t cls : {150u, 155u, 210u, 367u})
        sKeep(cls, 1);
    for (std::uint32_t cls : {154u, 511u})
        sKeep(cls, 2);
    sKeep(512, 3);
    NpcMenuRecord* r515 = NpcMenuGetRecord(515);
    // A revival entry in second place survives: Talk, Revive, Hire is cut to two entries, while
    // Talk, Hire is cut to Talk alone.
    r515->count = r515->count >= 2 && r515->entries[1].action == NpcAction::Revive ? 2 : 1;
    // These are refilled, not cut, because sBuildDialog shortens them to Talk when the player has
    // nothing to identify.
    for (std::uint32_t cls : kIdentifierClasses)
        sSetEntries(NpcMenuGetRecord(cls), {kTalkE, kIdentifyE});
}

// Applies the quest rows whose flag is set. A class with no such row keeps its record as it is.
void NpcQuestMenuRows(std::uint32_t npcClass)
{
    for (const QuestRow& row : sQuestRows())
    {
        if (row.npcClass != npcClass || !sQuestFlag(row.quest, row.flag))
            continue;
        if (row.expansionOnly && !ClientIsExpansionGame())
            continue;
        // Starting again from zero makes repeated calls harmless: the entries are not added twice.
        NpcMenuRecord* r = NpcMenuGetRecord(npcClass);
        r->count = 0;
        for (const E& e : row.entries)
            r->entries[r->count++] = e;
    }
}

// Adds or removes the revival entry; asking for the state the record is already in changes
// nothing, so there is at most one. A full record does not get the entry.
void NpcSetRevivalEntry(NpcMenuRecord* r, bool add)
{
    if (!r)
        return;
    int at = -1;
    for (int i = 0; i < r->count; ++i)
        if (r->entries[i].action == NpcAction::Revive)
            at = i;
    if (!add && at >= 0)
    {
        // Closes the gap by moving the later entries one place forward; for a last entry nothing
        // is copied.
        std::copy(r->entries + at + 1, r->entries + r->count, r->entries + at);
        --r->count;
    }
    // The revival entry takes the place of the hire entry, or comes last without one.
    if (add && at < 0 && r->count < NPC_MENU_ENTRIES)
    {
        int place = r->count;
        for (int i = 0; i < r->count; ++i)
            if (r->entries[i].action == NpcAction::Hire)
            {
                place = i;
                break;
            }
        // The hire entry is pushed down, not dropped: Talk, Hire, Trade becomes Talk, Revive,
        // Hire, Trade. The ranges overlap with the target further on, so the copy has to run from
        // the back.
        std::copy_backward(r->entries + place, r->entries + r->count, r->entries + r->count + 1);
        r->entries[place] = kReviveE;
        ++r->count;
    }
}

// Null goes back to the normal sender.
void NpcSetSender(void (*send)(const std::uint8_t* m, int length)) { s.send = send; }

void NpcSendBytes(const std::uint8_t* m, int length) { (s.send ? s.send : sSendDefault)(m, length); }

// Closes every open dialog before it opens the new one and stores it in the caller's handle. The
// result can be null, and callers have to check it.
Dialog* NpcOpenDialog(Dialog** handle, int x, int y, void (*cancel)(), int (*outside)())
{
    // The server decides when menus and results come; an open box gives way without its actions.
    NpcCloseDialog(handle);
    while (DialogGetOpenCount() > 0)
    {
        // Whoever holds the top dialog must forget it before it is closed, or its handle would
        // point to a dialog that is gone.
        NpcStoreForgetDialog(DialogGetTop());
        NpcTalkForgetDialog(DialogGetTop());
        if (DialogGetTop() == s.menu)
            s.menu = nullptr;
        DialogCloseTop();
    }
    *handle = DialogOpen(x, y, cancel, outside, false, false, true, 0, 0, false, true);
    if (*handle)
        DialogSetHighlightStyle(*handle, 1);
    return *handle;
}

// A null or empty handle is accepted, so callers need not know whether the dialog is open.
void NpcCloseDialog(Dialog** handle)
{
    if (!handle || !*handle)
        return;
    // DialogCloseTop takes whatever is on top. If that is another dialog it is left alone, and
    // only the handle is cleared.
    if (DialogGetTop() == *handle)
        DialogCloseTop();
    *handle = nullptr;
}

// Without a unit or a view the place is the middle of the screen at height 20. Otherwise the box
// goes 150 above the unit but not higher than 20: a unit at 400 gives 250, one at 120 gives 20.
void NpcDialogPosition(int* x, int* y)
{
    *x = UiGetScreenWidth() / 2, *y = 20;
    CUnit* npc = NpcGetActiveUnit();
    GameView* view = GameGetView();
    if (!npc || !view)
        return;
    // The unit's place on the screen, the view's origin already taken off.
    std::int32_t sx = 0, sy = 0;
    GfxUnitScreenPosition(view, npc, &sx, &sy);
    *x = sx;
    *y = std::max(20, sy - 150);
}

void NpcOnGameQuestFlags(const std::uint8_t* image)
{
    if (s.gameQuests && image)
        QuestRecordReadImage(s.gameQuests, image, kImageSize, false);
}

// The server's answer that starts a talk. The flags are stored first, since the menu rows depend
// on them; then a speech goes before a prompt, and a prompt before the plain menu. Each way out
// without a conversation still sends a cancel.
void NpcOnQuestFlags(std::uint8_t unitType, std::uint32_t unitId, const std::uint8_t* image, std::uint8_t value)
{
    // Type 6 only brings new flags and starts no talk.
    if (unitType == 6)
    {
        if (s.quests && image)
            QuestRecordReadImage(s.quests, image, kImageSize, false);
        return;
    }
    CUnit* npc = unitType <= 5 ? FindUnit(unitId, unitType) : nullptr;
    if (!npc || unitType != kUnitMonster)
    {
        NpcSend(ProtoCmdNpcTalk{value, unitId}, CCMD_NPC_CANCEL);
        NpcMenuStopNpcSpeech(unitId);
        return;
    }
    if (s.quests && image)
        QuestRecordReadImage(s.quests, image, kImageSize, false);
    // Has to come before NpcMenuOpen, which builds on the trimmed records.
    NpcMenuResetRecords();
    NpcSend(ProtoCmdNpcTalk{unitType, unitId}, CCMD_NPC_INIT);
    // Whether a dialogue came is the server's choice: none means no speech and no prompt.
    const TextList* dialogue = TextGetCurrentMessage();
    const std::uint16_t speech = dialogue ? TextListGetNthKind0(dialogue, 0) : TEXT_NONE;
    const std::uint16_t prompt = dialogue ? TextListGetNthKind1(dialogue, 0) : TEXT_NONE;
    // With something held the talk is started and ended at once, as the server expects both.
    if (CursorGetItem())
    {
        // Filled in although the talk ends at once: the active flag makes NpcCancelInteraction
        // send its cancel even for id 0, and the matching id gets cleared there.
        s.active = true, s.npcId = unitId, s.npcClass = npc->classId;
        NpcCancelInteraction(unitId);
        return;
    }
    if (speech != TEXT_NONE)
    {
        // The panels close before the talk becomes active, because the close handler ends a talk
        // that is active.
        CloseAllPanels(0, 0);
        s.active = true, s.npcId = unitId, s.npcClass = npc->classId;
        NpcTalkStartSpeech(npc, speech);
        return;
    }
    if (prompt != TEXT_NONE)
    {
        if (const auto clear = GameUiGetParts().invClearHover)
            clear();
        CloseAllPanels(0, 0);
        // A talk that outlived the closing of the panels is ended, and the prompt is not started
        // on top of it.
        if (s.active && NpcGetActiveUnit())
            return NpcMenuEnd();
        s.stage = NPC_STAGE_MENU;
        NpcStoreSetKind(0);
        s.active = true, s.npcId = unitId, s.npcClass = npc->classId;
        // When the panel does not open, the talk is ended so that the server is not left waiting.
        if (!SetPanelState(PANEL_NPC_MENU, PANEL_OPEN, 0))
            return NpcMenuEnd();
        NpcTalkStartPrompt(npc, prompt);
        return;
    }
    // No text and no menu: the talk is marked as begun only to be cancelled properly.
    if (!sHasMenu(npc->classId))
    {
        s.active = true, s.npcId = unitId, s.npcClass = npc->classId;
        NpcCancelInteraction(unitId);
        return;
    }
    if (const auto clear = GameUiGetParts().invClearHover)
        clear();
    CloseAllPanels(0, 0);
    NpcMenuOpen(npc, false);
}

bool NpcClassHasMenu(std::uint32_t npcClass) { return sHasMenu(npcClass); }

// Byte 1 holds the unit type and bytes 2 to 5 the id, low byte first, hence the minimum length of
// 6.
void NpcOnSignal(const std::uint8_t* m, int length)
{
    constexpr std::uint32_t kCaptive = 534, kWatcher = 331, kAltar = 318;
    constexpr std::int32_t kMarker = 72, kLooping = 3;
    if (!m || length < 6)
        return;
    CUnit* unit = FindUnit(ReadLe32(m + 2), m[1]);
    if (!unit)
        return;
    if (unit->classId == kCaptive)
    {
        // The captive's call depends on whether its monster data holds a bound word.
        const bool bound = unit->monster && unit->monster->serverValue != -1;
        PlayGameSound(bound ? 4603 : 4607, unit, 0, 0, 0);
        return;
    }
    // The NPC the player is already talking to gets no overlay.
    if (s.active && s.npcId == unit->id)
        return;
    GfxAddUnitOverlay(unit, kMarker, kLooping, 0, 0, 0, 0, 0);
    // The watcher's sound needs more than the overlay does: no talk going on, flags 0 and 3 of
    // quest 12 both clear, and no altar object in mode 2.
    if (unit->classId != kWatcher || s.active || !s.quests || sQuestFlag(12, 3) || sQuestFlag(12, 0))
        return;
    bool altarOpen = false;
    // The callback captures nothing, so its result comes back through the pointer passed along.
    CUnitForEachMain(
        CUNIT_OBJECT,
        [](CUnit* u, void* open)
        {
        if (u->classId == kAltar && u->mode == 2)
            *static_cast<bool*>(open) = true;
        },
        &altarOpen);
    if (!altarOpen)
        PlayGameSound(3983, unit, 0, 0, 0);
}

void NpcOnMenuOpenMessage(std::uint8_t unitType, std::uint32_t unitId)
{
    // The server ends the talk; nothing runs when none is going on.
    if (unitType == 1)
        return (void)unitId, NpcMenuOnPanelClose();
    // Other unit types are ignored.
    if (unitType == 2 || unitType == 4 || unitType == 6)
        CloseAllPanels(0, 0);
}

// Stores one hire offer and, if the seller's menu is open without a hire entry, adds the entry and
// shows the menu again.
void NpcOnHireInfo(const std::uint8_t* m, int length)
{
    ProtoNpcHireInfo f;
    if (!m || !ProtoDecode(m, length, f))
        return;
    // An offer told again (the talk's menu after a speech asks once more) is listed once.
    const bool known =
        std::any_of(std::begin(s.hire), std::end(s.hire),
                    [&](const NpcHireEntry& e) { return e.inUse && e.nameId == f.nameId && e.seed == f.seed; });
    // Takes the first free place; with the list full the offer is dropped.
    for (NpcHireEntry& e : s.hire)
        if (!known && !e.inUse)
        {
            e = {f.nameId, f.seed, 1};
            break;
        }
    // A hireling seller whose menu lacks hire (before the level or the quest that brings it)
    // offers it once the server offers hirelings: the open menu gets the entry.
    CUnit* npc = NpcGetActiveUnit();
    if (!npc || !s.menu || !sIn(kHirelingClasses, npc->classId) || npc->classId == 367)
        return;
    NpcMenuRecord* r = NpcMenuGetRecord(npc->classId);
    // The class test keeps the entry out of the fallback record, and the search for Hire stops
    // each further offer from adding another one.
    if (r->npcClass != npc->classId || r->count >= NPC_MENU_ENTRIES ||
        std::any_of(r->entries, r->entries + r->count, [](const E& e) { return e.action == NpcAction::Hire; }))
        return;
    r->entries[r->count++] = kHireE;
    // Builds the dialog directly: NpcMenuBuild would ask the server for the hirelings once more.
    sBuildDialog(npc);
}

// Only the marks are cleared; names and seeds stay behind, so readers must check inUse.
void NpcClearHireList()
{
    for (NpcHireEntry& e : s.hire)
        e.inUse = 0;
}

// Without a revival the entry leaves the records at once. Adding it is left to NpcMenuOpen, which
// also checks for the expansion.
void NpcOnMerchantValue(std::uint16_t nameId, std::uint32_t cost)
{
    s.revivalName = nameId, s.revivalCost = cost;
    if (nameId == NPC_NO_REVIVAL)
        for (std::uint32_t cls : kHirelingClasses)
            NpcSetRevivalEntry(NpcMenuGetRecord(cls), false);
}

// Opens the menu of an NPC. With reopen set, the check for an earlier talk and the greeting are
// left out, as the same conversation goes on.
void NpcMenuOpen(CUnit* npc, bool reopen)
{
    if (!npc)
        return NpcMenuEnd();
    // Another NPC's talk is cancelled first; a second request for the one whose menu is open does
    // nothing.
    if (!reopen && s.active && s.npcId != npc->id)
        NpcCancelInteraction(s.npcId);
    else if (!reopen && s.active && s.npcId == npc->id && s.menu)
        return;
    s.stage = NPC_STAGE_MENU;
    NpcStoreSetKind(0);
    s.active = true, s.npcId = npc->id, s.npcClass = npc->classId;
    // The order matters from here: a quest row replaces the whole menu, so it comes before Hire is
    // added, and the revival entry comes last because it is placed by where Hire stands.
    NpcQuestMenuRows(npc->classId);
    // From level 8 on this class offers Hire even without its quest flag.
    if (npc->classId == 150 && GetPlayerUnit() && CStatsGetUnitStat(GetPlayerUnit(), kStatLevel) >= 8)
        sSetEntries(NpcMenuGetRecord(150), {kTalkE, kHireE});
    // Offers that came while the seller still spoke bring Hire to the menu his speech leads to.
    if (sIn(kHirelingClasses, npc->classId) && npc->classId != 367 &&
        std::any_of(std::begin(s.hire), std::end(s.hire), [](const NpcHireEntry& e) { return e.inUse != 0; }))
    {
        NpcMenuRecord* r = NpcMenuGetRecord(npc->classId);
        if (r->npcClass == npc->classId && r->count < NPC_MENU_ENTRIES &&
            std::none_of(r->entries, r->entries + r->count,
                         [](const E& e) { return e.action == NpcAction::Hire; }))
            r->entries[r->count++] = kHireE;
    }
    NpcStopGreeting();
    if (sIn(kHirelingClasses, npc->classId) && ClientIsExpansionGame())
        NpcSetRevivalEntry(NpcMenuGetRecord(npc->classId), s.revivalName != NPC_NO_REVIVAL);
    // If the panel is refused, the state is undone here and the cancel sent directly, before any
    // dialog exists.
    if (!SetPanelState(PANEL_NPC_MENU, PANEL_OPEN, 0))
    {
        s.stage = NPC_STAGE_NONE;
        s.active = false;
        NpcSend(ProtoCmdNpcTalk{1, npc->id}, CCMD_NPC_CANCEL);
        NpcMenuStopNpcSpeech(npc->id);
        return;
    }
    NpcMenuBuild();
    if (!reopen)
        NpcPlayGreeting(npc);
}

// Asks the server for the hirelings where the class sells them and shows the menu without waiting.
// The offers arrive later in NpcOnHireInfo.
void NpcMenuBuild()
{
    CUnit* npc = NpcGetActiveUnit();
    if (!npc)
        return NpcMenuEnd();
    if (sIn(kHirelingClasses, npc->classId) && npc->classId != 367)
        NpcSend(ProtoCmdNpcMenuAction{3, npc->id, GetPlayerUnit() ? GetPlayerUnit()->id : 0xFFFFFFFFu});
    sBuildDialog(npc);
}

namespace
{
// Makes the dialog from the record and notes in s.built what each line does. It can run while the
// menu is open, since NpcOpenDialog closes the old one.
void sBuildDialog(CUnit* npc)
{
    int x = 0, y = 0;
    NpcDialogPosition(&x, &y);
    Dialog* d = NpcOpenDialog(&s.menu, x, y, sMenuCloseAndEnd, sOutsideEndsTalk);
    if (!d)
        return NpcMenuEnd();
    const UChar* name = CMonsterGetDisplayName(npc);
    if (name && name[0])
        sAddLine(d, name, true, nullptr);
    else
        sAddAscii(d, npc->name[0] ? npc->name : "?", true, nullptr);
    s.stage = NPC_STAGE_MENU;
    s.builtCount = 0;
    NpcMenuRecord* r = NpcMenuGetRecord(npc->classId);
    // Two dialog entries are kept back for the title and the close line.
    for (int i = 0; i < r->count && s.builtCount < DIALOG_ENTRIES_MAX - 2; ++i)
    {
        const NpcMenuEntry e = r->entries[i];
        // Chosen by builtCount and not by i, so that a skipped entry leaves no gap between the
        // functions and s.built.
        int (*action)() = kEntryActions[s.builtCount];
        if (e.action == NpcAction::Identify)
        {
            const int count = sUnidentifiedCount();
            if (count == 0)
            {
                // Nothing to identify: the record keeps only talk.
                r->count = std::min(r->count, 1);
                // The cut lasts beyond this dialog, until NpcMenuResetRecords refills the record.
                continue;
            }
            // Flag 0 or 1 of quest 4 makes the service free; otherwise the line shows 100 for each
            // item, so three items give 300.
            if (!sQuestFlag(4, 0) && !sQuestFlag(4, 1))
            {
                char price[16];
                std::snprintf(price, sizeof price, "%d", 100 * count);
                UChar text[DIALOG_TEXT_SIZE] = {};
                UnicodeCopy(text, UiString(kIdentifyPrice), DIALOG_TEXT_SIZE);
                const std::size_t used = UnicodeLength(text);
                // The price is written over the terminator of the text, with only the remaining
                // room as its limit.
                UnicodeFromAscii(text + used, price, DIALOG_TEXT_SIZE - used);
                sAddLine(d, text, false, action);
            }
            else
                sAddLine(d, UiString(kIdentify), false, action);
        }
        else if (e.action == NpcAction::QuestEntry)
        {
            // Hidden once flag 0 of quest 41 is set. Before that, difficulty 2 always shows it,
            // and the others show it only with flag 1 set.
            if (sQuestFlag(41, 0) || (!sQuestFlag(41, 1) && GetGameDifficulty() != 2))
                continue;
            sAddLine(d, UiString(e.stringId), false, action);
        }
        else if (e.action == NpcAction::Revive)
        {
            char name8[64] = {}, line[DIALOG_TEXT_SIZE * 3] = {}, format[DIALOG_TEXT_SIZE * 3] = {};
            UnicodeToUtf8(name8, UiString(s.revivalName == kReviveNameMarker ? kReviveDefaultName : s.revivalName),
                          sizeof name8);
            UnicodeToUtf8(format, UiString(kReviveText), sizeof format);
            // The text names the hireling and the cost in that order.
            std::string text = format;
            // The placeholders are replaced by search instead of using the looked-up text as a
            // printf format; a text that lacks one is simply left as it is.
            const std::size_t first = text.find("%s");
            if (first != std::string::npos)
                text.replace(first, 2, name8);
            const std::size_t second = text.find("%d");
            if (second != std::string::npos)
                text.replace(second, 2, std::to_string(s.revivalCost));
            std::snprintf(line, sizeof line, "%s", text.c_str());
            UChar wide[DIALOG_TEXT_SIZE] = {};
            UnicodeFromUtf8(wide, line, DIALOG_TEXT_SIZE);
            sAddLine(d, wide, false, action);
        }
        else
            sAddLine(d, UiString(e.stringId), false, action);
        // Reached only by entries that were added, which keeps this index in step with the action
        // given above.
        s.built[s.builtCount++] = e;
    }
    sAddLine(d, UiString(kClose), false, sMenuCloseAndEndEntry);
}

// Runs the chosen entry. If the NPC can no longer be found, the talk ends instead.
int sRunEntry(int index)
{
    if (index < 0 || index >= s.builtCount)
        return 0;
    // A copy, because the actions below can close or rebuild the menu.
    const NpcMenuEntry e = s.built[index];
    CUnit* npc = NpcGetActiveUnit();
    if (!npc)
        return NpcMenuEnd(), 0;
    switch (e.action)
    {
    case NpcAction::Talk:
        NpcCloseDialog(&s.menu);
        NpcTalkMenu();
        return 0;
    case NpcAction::Trade:
    case NpcAction::Gamble:
        NpcStopGreeting();
        NpcCloseDialog(&s.menu);
        NpcStoreOpen(e.action == NpcAction::Gamble);
        return 0;
    case NpcAction::Send:
    {
        // The server hears the cancel first, then the action.
        const std::uint32_t id = npc->id;
        // The id was saved because this clears the one in the state.
        sMenuCloseAndEnd();
        NpcSend(ProtoCmdNpcMenuAction{0, id, e.value});
        return 0;
    }
    case NpcAction::Identify:
        NpcCloseDialog(&s.menu);
        NpcSend(ProtoCmdId{npc->id}, CCMD_NPC_IDENTIFY_ALL);
        // The dialog closes but the talk goes on while the server's answer is awaited.
        NpcStoreWaitForService();
        return 0;
    case NpcAction::Revive:
        NpcCloseDialog(&s.menu);
        NpcSend(ProtoCmdId{npc->id}, CCMD_NPC_REVIVE_HIRELING);
        NpcStoreWaitForService();
        return 0;
    case NpcAction::Hire:
        NpcShowHireList();
        return 0;
    case NpcAction::QuestEntry:
        NpcQuestEntryDialog();
        return 0;
    case NpcAction::ItemService:
    {
        // The stage first, so the menu panel's close leaves the talk going.
        const std::uint32_t id = npc->id;
        NpcCloseDialog(&s.menu);
        s.stage = NPC_STAGE_ITEM_SERVICE;
        SetPanelState(PANEL_NPC_MENU, PANEL_CLOSE, 0);
        StartClickDelay();
        if (const auto clear = GameUiGetParts().invClearHover)
            clear();
        // Set a second time because NpcMenuOnPanelClose resets the stage to none when the panel
        // closes.
        s.stage = NPC_STAGE_ITEM_SERVICE;
        NpcStoreSetKind(0);
        ItemUseOpenForNpc(id);
        return 0;
    }
    }
    return 0;
}
} // namespace

// Counts dialog lines, title and close line included, not record entries. The title has no action
// and is refused, as is any choice while another dialog lies on top.
bool NpcMenuChoose(int entry)
{
    Dialog* d = s.menu;
    if (!d || DialogGetTop() != d || entry < 0 || entry >= d->entryCount || !d->entries[entry].action)
        return false;
    // The action may close the dialog, so d must not be used after it.
    d->entries[entry].action();
    return true;
}

// Ends the talk from any stage. The stage is cleared first, so that the panel's close handler does
// not take its menu branch and call back here.
void NpcMenuEnd()
{
    s.stage = NPC_STAGE_NONE;
    if (const auto clear = GameUiGetParts().invClearHover)
        clear();
    NpcCancelInteraction(s.npcId);
    SetPanelState(PANEL_NPC_MENU, PANEL_CLOSE, 0);
}

// Stops speech and text, tells the server and closes the panel, but leaves the dialogs to the
// callers.
void NpcCancelInteraction(std::uint32_t npcId)
{
    const bool was = s.active;
    NpcMenuStopNpcSpeech(npcId);
    NpcStopChain();
    TextCancel();
    // Must happen before the panel closes below, because the close handler ends a talk that is
    // still active.
    s.active = false;
    // After the first cancel the state has id 0 and is inactive, so ending the talk again sends no
    // second message.
    if (was || npcId)
        NpcSend(ProtoCmdNpcTalk{1, npcId}, CCMD_NPC_CANCEL);
    if (s.npcId == npcId)
        s.npcId = 0, s.npcClass = 0;
    // The click that began the talk may have left the hover locked on him: the next ground
    // click would talk to him again.
    if (const CUnit* h = SelectIsHoverLocked() ? SelectGetHoverUnit() : nullptr;
        h && h->type == kUnitMonster && h->id == npcId)
        SelectClearHoverUnit();
    SetPanelState(PANEL_NPC_MENU, PANEL_CLOSE, 0);
}

void NpcMenuOnPanelClose()
{
    // The steps below close the other panels, whose close hooks come back here.
    const NpcStage stage = s.stage;
    // With the stage already none, a nested call takes the default branch and does not repeat the
    // steps for this stage.
    s.stage = NPC_STAGE_NONE;
    NpcStopChain();
    switch (stage)
    {
    case NPC_STAGE_MENU:
        NpcMenuEnd();
        break;
    case NPC_STAGE_STORE:
    case NPC_STAGE_CONFIRM:
    case NPC_STAGE_SENT:
    case NPC_STAGE_REFUSAL:
        SetPanelState(PANEL_STORE, PANEL_CLOSE, 0);
        NpcMenuEnd();
        NpcStoreCloseReset();
        break;
    // Only the item panel is shut here; the talk itself is not ended.
    case NPC_STAGE_ITEM_SERVICE:
        SetPanelState(PANEL_ITEM_USE, PANEL_CLOSE, 0);
        break;
    default:
        if (s.active)
            NpcMenuEnd();
        break;
    }
    NpcCloseDialogs();
    s.stage = NPC_STAGE_NONE;
}

void NpcCloseDialogs()
{
    NpcTalkCloseDialogs();
    NpcCloseDialog(&s.menu);
    NpcStoreCloseDialogs();
}

void NpcMenuUpdate()
{
    // Watched by the frame: the player's step out of a town room.
    const bool inTown = GetPlayerUnit() && ClientIsInTown();
    if (s.inTown && !inTown && GetPlayerUnit())
        NpcOnLeaveTown(GetPlayerUnit());
    s.inTown = inTown;
    CUnit* npc = NpcGetActiveUnit();
    // A player who is gone, or an NPC who died or cannot be found, ends the talk with all its
    // dialogs.
    if (s.active && (IsPlayerGone() || !npc || npc->mode == kModeDead))
    {
        NpcCloseDialogs();
        NpcMenuEnd();
        return;
    }
    NpcStoreUpdate();
}

// Clears the hire list and the greeting whichever id is given, as there is one of each.
void NpcMenuStopNpcSpeech(std::uint32_t npcId)
{
    (void)npcId;
    NpcClearHireList();
    NpcStopGreeting();
}

void NpcSendMenuAction(std::uint32_t value)
{
    if (s.npcId)
        NpcSend(ProtoCmdNpcMenuAction{0, s.npcId, value});
}

// May be called again: quest records that exist are kept with their contents. The menu records and
// the revival are not touched.
void NpcMenuInit()
{
    s.active = false, s.npcId = 0, s.npcClass = 0, s.stage = NPC_STAGE_NONE;
    NpcClearHireList();
    NpcSpeechResetInteraction();
    if (!s.quests)
        s.quests = QuestRecordAlloc(0);
    if (!s.gameQuests)
        s.gameQuests = QuestRecordAlloc(0);
    NpcStoreInit();
}

// The dialogs close first, while the state they belong to is still in place.
void NpcMenuFree()
{
    NpcCloseDialogs();
    if (s.quests)
        QuestRecordFree(0, s.quests), s.quests = nullptr;
    if (s.gameQuests)
        QuestRecordFree(0, s.gameQuests), s.gameQuests = nullptr;
    s.active = false, s.npcId = 0, s.stage = NPC_STAGE_NONE;
}

// The revival is cleared here because neither NpcMenuFree nor NpcMenuInit does it.
void NpcMenuReset()
{
    s.revivalName = NPC_NO_REVIVAL, s.revivalCost = 0;
    NpcMenuFree();
    NpcMenuInit();
    NpcSpeechResetTable();
}

// Goes by the stage, while the getters below go by the active flag. NpcSetStage changes the one
// without the other.
bool NpcIsInteracting() { return s.stage != NPC_STAGE_NONE; }
std::uint32_t NpcGetActiveId() { return s.active ? s.npcId : 0; }
// Looked up anew on each call, so it turns null when the unit is gone even though the talk is
// still marked active.
CUnit* NpcGetActiveUnit() { return s.active && s.npcId ? FindUnit(s.npcId, kUnitMonster) : nullptr; }
std::uint32_t NpcGetActiveClass() { return s.active ? s.npcClass : 0; }
NpcStage NpcGetStage() { return s.stage; }
void NpcSetStage(NpcStage stage) { s.stage = stage; }
// Sets a class without a unit: NpcGetActiveClass answers, but NpcGetActiveUnit gives null. A
// negative class clears everything.
void NpcSetActiveClass(std::int32_t npcClass)
{
    s.active = npcClass >= 0;
    s.npcId = 0;
    s.npcClass = npcClass >= 0 ? static_cast<std::uint32_t>(npcClass) : 0;
    s.stage = npcClass >= 0 ? NPC_STAGE_MENU : NPC_STAGE_NONE;
}
bool NpcIsGambling() { return NpcStoreIsGambling(); }
bool NpcAnyDialogOpen() { return s.menu || NpcStoreAnyDialogOpen() || NpcTalkAnyDialogOpen(); }
const QuestRecord* NpcGetQuestFlags() { return s.quests; }
// The record still belongs to this module, and the pointer is null before NpcMenuInit and after
// NpcMenuFree.
QuestRecord* NpcMutableQuestFlags() { return s.quests; }
const QuestRecord* NpcGetGameQuestFlags() { return s.gameQuests; }
// Points to NPC_HIRE_ENTRIES places, of which only those with inUse set hold an offer.
const NpcHireEntry* NpcGetHireList() { return s.hire; }
std::uint16_t NpcGetRevivalName() { return s.revivalName; }
Dialog* NpcMenuDialog() { return s.menu; }
Dialog** NpcMenuDialogHandle() { return &s.menu; }
