/*
 * Holds what an NPC says and the dialogs it says it through: the talk submenu, the quest prompt,
 * the quest-entry box and the hire list. All of them share one state object. Speeches run as
 * chains: one is shown, and a done callback either shows the next or returns to a menu. Chains
 * begun by NpcTalkStartSpeech or the prompt report their speeches to the server and record them as
 * played, while those begun from the talk submenu do neither. While a submenu chain runs, the
 * submenu's handlers for going back and leaving do nothing, so the chain flag must be cleared
 * before a menu is shown again. Hiring picks an offer here, then hands the wait for the server to
 * the store.
 */
#include "gameui/npc/npc_talk.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "client/act/game_act.h"
#include "client/act/roster.h"
#include "client/skills/client_skills.h"
#include "client/units/client_items.h"
#include "client/units/object.h"
#include "client/units/monster.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "gamesound/sound_instances.h"
#include "gameui/text/color_codes.h"
#include "gameui/widgets/dialog_box.h"
#include "gameui/widgets/list_box.h"
#include "gameui/npc/npc_interaction.h"
#include "gameui/npc/npc_store.h"
#include "gameui/text/scrolling_text.h"
#include "gameui/text/text_block.h"
#include "gameui/ui_frame.h"
#include "model/hireling_offers.h"
#include "model/monster_class.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "proto/client_commands.h"
#include "tables/monsters/monsters.h"
#include "tables/quest_record.h"
#include "tables/seed.h"
#include "tables/text_list.h"

namespace
{
using L = NpcSpeechLine;
constexpr std::uint16_t kNone = TEXT_NONE;

// Entry 0 greets anyone, entries 1 and 2 one player class, the rest is gossip.
const L kSmith[] = {{11}, {12, 0, 0, 0, 0}, {13, 0, 0, 0, 0}, {14}, {15}, {16}, {17}, {18}, {19}, {20}, {21},
                    {22}, {23, 1, 1, 6}};
const L kElder[] = {{0}, {1, 0, 0, 0, 1}, {2, 0, 0, 0, 1}, {3}, {4}, {5}, {6}, {7}, {8}, {9}, {10}};
const L kCaptive[] = {{54}, {54, 0, 0, 0, 2}, {54, 0, 0, 0, 2}, {55}, {56}, {57}, {58}};
const L kEastern[] = {{20014},
                      {20015, 0, 0, 0, 3},
                      {20016, 0, 0, 0, 3},
                      {20017},
                      {20018},
                      {20019},
                      {20020},
                      {20021},
                      {20022},
                      {20023},
                      {20024}};
const L kShared[] = {{664}, {664}, {665}};

// One constant row of the speech table. A null list with count 0 is allowed: the class still has
// an entry for greetings and new information, but gets no introduction or gossip.
struct TableRow
{
    std::uint32_t cls;
    std::uint8_t act;
    const L* list;
    std::uint32_t count;
};
// Pairs a list with its own length, so adding a line to a list needs no count changed in the
// table.
#define MX_LIST(a) a, static_cast<std::uint32_t>(std::size(a))
// Classes whose own lines the sample does not have share the three-line list.
const TableRow kTable[NPC_SPEECH_ENTRIES] = {
    {148, 0, MX_LIST(kSmith)},   {154, 0, MX_LIST(kShared)},  {146, 0, MX_LIST(kCaptive)},
    {147, 0, MX_LIST(kShared)},  {150, 0, MX_LIST(kShared)},  {155, 0, MX_LIST(kElder)},
    {331, 0, nullptr, 0},        {266, 0, nullptr, 0},        {408, 4, nullptr, 0},
    {175, 1, MX_LIST(kShared)},  {176, 1, MX_LIST(kShared)},  {177, 1, MX_LIST(kShared)},
    {199, 1, MX_LIST(kShared)},  {200, 1, MX_LIST(kShared)},  {198, 1, MX_LIST(kShared)},
    {201, 1, MX_LIST(kShared)},  {202, 2, MX_LIST(kShared)},  {178, 1, MX_LIST(kShared)},
    {210, 1, MX_LIST(kShared)},  {265, 0, MX_LIST(kCaptive)}, {244, 2, MX_LIST(kShared)},
    {245, 2, MX_LIST(kShared)},  {246, 2, MX_LIST(kShared)},  {251, 2, MX_LIST(kShared)},
    {252, 2, MX_LIST(kShared)},  {253, 2, MX_LIST(kShared)},  {254, 3, MX_LIST(kShared)},
    {255, 3, MX_LIST(kShared)},  {406, 3, MX_LIST(kShared)},  {257, 3, MX_LIST(kShared)},
    {264, 3, MX_LIST(kShared)},  {297, 3, MX_LIST(kShared)},  {367, 3, MX_LIST(kShared)},
    {405, 3, MX_LIST(kShared)},  {257, 3, MX_LIST(kShared)},  {511, 4, MX_LIST(kShared)},
    {512, 4, MX_LIST(kEastern)}, {513, 4, MX_LIST(kShared)},  {514, 4, MX_LIST(kShared)},
    {515, 4, MX_LIST(kShared)},  {521, 4, MX_LIST(kShared)},  {520, 4, MX_LIST(kShared)},
    {527, 4, MX_LIST(kEastern)}, {537, 4, MX_LIST(kEastern)}, {538, 4, MX_LIST(kEastern)},
    {539, 4, MX_LIST(kEastern)},
};
#undef MX_LIST
// Classes whose talk submenu leaves out the introduction row. Their gossip row is still added when
// the list is longer than two lines.
constexpr std::uint32_t kNoIntroduction[] = {146, 175, 176, 265, 244};
// Classes that offer the extra speech 338, and only while the player carries an item with the code
// "box ".
constexpr std::uint32_t kBoxReaders[] = {244, 245, 246, 265, 520};
constexpr std::uint16_t kTalkTitle = 3381, kIntroduction = 3399, kGossip = 3395, kBack = 3400, kAccept = 3401,
                        kQuestEntryTitle = 11168, kClose = 4142, kSpeech201 = 3392, kBoxEntry = 2231,
                        kHireTitle = 3364, kHireEmpty = 3365, kHireLevel = 3368, kHireLife = 3366,
                        kHireDefense = 3367, kHireCost = 3369, kHireAsk = 3352, kSpace = 3995, kDash = 3996,
                        kColon = 3997, kDefaultHirelingName = 11021, kDefaultHirelingMarker = 1057;
// Five wordings of the prompt's listening choice; NpcQuestPrompt picks one at random.
constexpr std::uint16_t kPromptTexts[] = {3386, 3387, 3388, 3389, 3390};
constexpr int kSoundBack = 1, kSoundHireChosen = 2;

enum class RowKind : std::uint8_t
{
    None,
    Introduction,
    Gossip,
    Topic,
    Fixed,
};
// What a click on a submenu row does. The speech is filled in for Topic and Fixed rows and is 0
// for Introduction and Gossip, whose speech is looked up at the click.
struct TalkRow
{
    RowKind kind = RowKind::None;
    std::uint16_t speech = 0;
};

struct State
{
    NpcSpeechEntry table[NPC_SPEECH_ENTRIES];
    // False until the first speech taken from the talk list has made every entry pick its gossip.
    // Clearing it makes the next such speech pick afresh for the whole table.
    bool gossipChosen = false;
    // True while a speech that leads on is being shown. It also blocks the talk and quest-entry
    // dialogs from going back or leaving.
    bool chain = false;
    // The speech being shown or offered, and the one found to follow it. The prompt reads next to
    // decide whether a chain is needed; the done callbacks look the following speech up again
    // instead.
    std::uint16_t current = kNone, next = kNone;
    // Speeches told or accepted in this interaction; NpcNextSpeech passes over them.
    std::uint16_t played[NPC_PLAYED_MAX] = {};
    int playedCount = 0;
    NpcSpeechEntry* talkEntry = nullptr;
    // Handle of the last greeting sound. There is room for one, so an earlier greeting has to be
    // stopped before its handle is overwritten.
    std::uint32_t greeting = 0;
    bool greetingPlays = false;
    Dialog* talk = nullptr;
    Dialog* questEntry = nullptr;
    Dialog* prompt = nullptr;
    Dialog* hire = nullptr;
    // Owned here, while the hire dialog holds only a raw pointer to it. The list therefore has to
    // outlive the dialog.
    std::unique_ptr<ListBoxWrapper> hireList;
    // The chosen offer's index in the hire list, kept with the NPC's id after the list closes so
    // that a later confirmation can still send the command.
    int hireRow = -1;
    std::uint32_t hireNpc = 0;
    // The talk submenu's rows after its title, by dialog entry.
    TalkRow rows[DIALOG_ENTRIES_MAX] = {};
    // The speeches a talk chain showed: a dialogue whose speeches lead to one another ends.
    std::uint16_t talkShown[NPC_PLAYED_MAX] = {};
    int talkShownCount = 0;
} s;

// Rebuilds every entry from the constant rows. Each entry is first reset to its defaults, so its
// gossip pick and its flags are lost too.
void sFillTable()
{
    for (int i = 0; i < NPC_SPEECH_ENTRIES; ++i)
    {
        const TableRow& r = kTable[i];
        NpcSpeechEntry& e = s.table[i];
        e = NpcSpeechEntry{};
        e.npcClass = r.cls, e.act = r.act, e.speeches = r.list, e.count = r.count;
        e.noIntroduction =
            std::find(std::begin(kNoIntroduction), std::end(kNoIntroduction), r.cls) != std::end(kNoIntroduction);
    }
}
// Exists only to run the fill at start-up. Objects in one source file are initialised in order, so
// this must stay below s and kTable.
const bool sFilled = (sFillTable(), true);

CUnit* sNpc() { return NpcGetActiveUnit(); }

// Without a player unit this gives the "any" class, so gossip lines tied to one class are then
// passed over.
std::uint32_t sPlayerClass()
{
    CUnit* p = GetPlayerUnit();
    return p ? p->classId : NPC_ANY_PLAYER_CLASS;
}

Seed* sPlayerSeed()
{
    CUnit* p = GetPlayerUnit();
    return p ? ClientSkillsUnitSeed(p) : nullptr;
}

void sPlay(int sound)
{
    if (sound > 0)
        PlayGameSound(sound, GetPlayerUnit(), 0, 0, 0);
}

void sSendQuestMessage(std::uint32_t npcId, std::uint16_t speech)
{
    NpcSend(ProtoCmdTwoIds{npcId, speech}, CCMD_QUEST_MESSAGE);
}

// A full list drops the speech instead of writing past the array.
void sAddPlayed(std::uint16_t speech)
{
    if (s.playedCount < NPC_PLAYED_MAX)
        s.played[s.playedCount++] = speech;
}

bool sWasPlayed(std::uint16_t speech)
{
    return std::find(s.played, s.played + s.playedCount, speech) != s.played + s.playedCount;
}

// A speech of the chain: shown, remembered, told to the server.
void sTell(CUnit* npc, std::uint16_t speech)
{
    s.current = speech;
    TextShowScrollingText(npc, speech);
    // Recorded before the next lookup, so that neither this speech nor an earlier one of the chain
    // can come up as its own follower.
    sAddPlayed(speech);
    s.next = NpcNextSpeech(speech);
    sSendQuestMessage(npc->id, speech);
}

void sAddTitle(Dialog* d, const UChar* text) { DialogAddEntry(d, text, 21, 0, 4, 1, nullptr, false); }
void sAddChoice(Dialog* d, const UChar* text, int (*action)())
{
    DialogAddEntry(d, text, 15, 0, 0, 1, action, true);
}

Dialog* sOpen(Dialog** handle, void (*cancel)(), int (*outside)())
{
    int x = 0, y = 0;
    NpcDialogPosition(&x, &y);
    return NpcOpenDialog(handle, x, y, cancel, outside);
}

// Talk submenu.
int sTalkRow(int row);
// A dialog entry's action takes no arguments, so each row needs a function of its own; the
// template parameter carries the row number into sTalkRow.
template <int I>
int sTalkEntry()
{
    return sTalkRow(I);
}
int (*const kTalkRows[DIALOG_ENTRIES_MAX])() = {sTalkEntry<0>, sTalkEntry<1>, sTalkEntry<2>, sTalkEntry<3>,
                                                sTalkEntry<4>, sTalkEntry<5>, sTalkEntry<6>, sTalkEntry<7>,
                                                sTalkEntry<8>, sTalkEntry<9>};

void sTalkBack()
{
    if (s.chain)
        return;
    NpcCloseDialog(&s.talk);
    sPlay(kSoundBack);
    NpcMenuBuild();
}
int sTalkBackEntry() { return sTalkBack(), 0; }
int sTalkLeave()
{
    if (s.chain)
        return 0;
    NpcCloseDialog(&s.talk);
    NpcMenuEnd();
    return 1;
}

bool sTalkShown(std::uint16_t speech)
{
    return std::find(s.talkShown, s.talkShown + s.talkShownCount, speech) != s.talkShown + s.talkShownCount;
}

// Runs when a submenu speech ends. It shows the next one and returns 1, or ends the chain, reopens
// the submenu and returns 0. These speeches never enter the played list, so two that lead to each
// other would alternate for ever: with nodes 70 and 71, 70 leads to 71 and 71 back to 70. The
// shown list finds 70 already there and ends the chain.
int sTalkSpeechDone(void*, int, int)
{
    CUnit* npc = sNpc();
    if (s.chain && npc)
    {
        const std::uint16_t next = NpcNextSpeech(s.current);
        if (next != kNone && !sTalkShown(next) && s.talkShownCount < NPC_PLAYED_MAX)
        {
            s.current = next;
            s.talkShown[s.talkShownCount++] = next;
            TextShowScrollingText(npc, next);
            return 1;
        }
    }
    // Cleared before the submenu is rebuilt, since its back and leave handlers ignore the player
    // while the flag is set.
    s.chain = false;
    TextSetDoneCallback(nullptr, nullptr);
    if (!npc)
        return NpcMenuEnd(), 0;
    NpcTalkMenu();
    return 0;
}

void sShowTalkSpeech(std::uint16_t speech)
{
    CUnit* npc = sNpc();
    if (!npc)
        return NpcMenuEnd();
    // The chain flag and the callback are in place before the speech is shown, so its end always
    // reaches sTalkSpeechDone. The shown list starts again with this speech as its first member.
    s.chain = true;
    s.talkShownCount = 0;
    s.talkShown[s.talkShownCount++] = speech;
    TextSetDoneCallback(sTalkSpeechDone, nullptr);
    NpcCloseDialog(&s.talk);
    TextShowScrollingText(npc, speech);
}

// A speech of the talk entry's list; an empty list or a gossip index outside it has none.
void sTalkShowSpeech(std::uint32_t index, bool gossip)
{
    NpcSpeechEntry* e = s.talkEntry;
    if (!sNpc())
        return NpcMenuEnd();
    if (!e)
        return;
    // Set for introductions as well as gossip. NpcOnLeaveTown picks new gossip only for entries
    // marked here.
    e->gossipUsed = true;
    // The caller read the gossip index before this first pick, so it is stale and has to be read
    // again. An introduction's index does not depend on the pick and stays.
    if (!s.gossipChosen)
    {
        for (NpcSpeechEntry& any : s.table)
            NpcPickGossip(&any);
        s.gossipChosen = true;
        if (gossip)
            index = e->gossipIndex;
    }
    // A gossip index outside the list shows nothing and leaves the submenu open. An introduction
    // index wraps instead: class 515 with player class 3 asks for 10, the shared list has 3 lines,
    // and 10 % 3 = 1 gives speech 664.
    if (e->count == 0 || (gossip && index >= e->count))
        return;
    sShowTalkSpeech(e->speeches[index % e->count].speech);
}

// Three pairs of NPC and player class have fixed indices, which may lie past the end of the list
// and rely on the caller to wrap them. Otherwise entry 1 is used if it is meant for the player's
// class, and the general entry 0 if not.
std::uint32_t sIntroductionIndex()
{
    const std::uint32_t cls = NpcGetActiveClass(), player = sPlayerClass();
    if (cls == 515 && player == 3)
        return 10;
    if (cls == 514 && player == 2)
        return 11;
    if (cls == 513 && player == 4)
        return 15;
    const NpcSpeechEntry* e = s.talkEntry;
    return e && e->count > 1 && e->speeches[1].playerClass == player ? 1 : 0;
}

int sTalkRow(int row)
{
    if (row < 0 || row >= DIALOG_ENTRIES_MAX)
        return 0;
    const TalkRow r = s.rows[row];
    switch (r.kind)
    {
    case RowKind::Introduction:
        sTalkShowSpeech(sIntroductionIndex(), false);
        break;
    case RowKind::Gossip:
        sTalkShowSpeech(s.talkEntry ? s.talkEntry->gossipIndex : 0, true);
        break;
    case RowKind::Topic:
        if (!sNpc() || !TextGetCurrentMessage())
            break;
        // The done callback looks for the follower of s.current, so the topic has to be stored
        // before its speech is shown.
        s.current = r.speech;
        sShowTalkSpeech(r.speech);
        break;
    case RowKind::Fixed:
        sShowTalkSpeech(r.speech);
        break;
    case RowKind::None:
        break;
    }
    return 0;
}

bool sHasBox()
{
    CUnit* p = GetPlayerUnit();
    if (!p)
        return false;
    CItemView views[256];
    // The returned count is clamped to the array, so the loop cannot read past the 256 views.
    const int n = std::min(CItemsListHolder(p, views, 256), 256);
    for (int i = 0; i < n; ++i)
        if (std::string(views[i].code, 4) == "box ")
            return true;
    return false;
}

// Quest-entry dialog.
void sQuestEntryBack()
{
    if (s.chain)
        return;
    NpcCloseDialog(&s.questEntry);
    sPlay(kSoundBack);
    NpcMenuBuild();
}
int sQuestEntryBackEntry() { return sQuestEntryBack(), 0; }
int sQuestEntryLeave()
{
    if (s.chain)
        return 0;
    NpcCloseDialog(&s.questEntry);
    NpcMenuEnd();
    return 1;
}
int sQuestEntryAccept()
{
    // Read before leaving, because leaving calls NpcMenuEnd and the active NPC may be gone
    // afterwards. An id of 0 sends nothing.
    const std::uint32_t id = NpcGetActiveId();
    sQuestEntryLeave();
    if (id)
        NpcSend(ProtoCmdNpcMenuAction{0, id, 0});
    return 0;
}

// Quest prompt.
void sPromptDecline()
{
    const std::uint32_t id = NpcGetActiveId();
    // A declined prompt is also reported to the server, but only if it was open, so a call without
    // one merely ends the interaction.
    if (s.prompt)
    {
        NpcCloseDialog(&s.prompt);
        sSendQuestMessage(id, s.current);
    }
    NpcMenuEnd();
}
int sPromptDeclineEntry() { return sPromptDecline(), 0; }
int sPromptDeclineOutside() { return sPromptDecline(), 1; }
int sPromptListen()
{
    NpcCloseDialog(&s.prompt);
    CUnit* npc = sNpc();
    if (!npc)
        return NpcMenuEnd(), 0;
    TextShowScrollingText(npc, s.current);
    sAddPlayed(s.current);
    // With nothing to follow, the speech stands alone and the stage is cleared. Otherwise
    // NpcOnSpeechDone carries the chain on when this speech ends.
    if (s.next == kNone)
        NpcSetStage(NPC_STAGE_NONE);
    else
    {
        s.chain = true;
        TextSetDoneCallback(NpcOnSpeechDone, nullptr);
    }
    sSendQuestMessage(npc->id, s.current);
    return 0;
}

// Hire list.
void sHireCancelCb() { NpcHireListCancel(); }
int sHireCancelEntry() { return NpcHireListCancel(), 0; }

// The dialog goes first because it points at the list box; freeing the list before it would leave
// the dialog with a dangling pointer.
void sCloseHire()
{
    NpcCloseDialog(&s.hire);
    s.hireList.reset();
}

// Name id 1057 is a marker shown as text 11021; any other id is itself the text id.
const UChar* sHirelingName(std::uint16_t id)
{
    return UiString(id == kDefaultHirelingMarker ? kDefaultHirelingName : id);
}

// Adds at most cut characters of the text, and never more than a line holds. Null text adds
// nothing, so a missing string leaves a gap rather than stopping the row.
void sAppend(UChar* line, const UChar* text, std::size_t cut = LIST_LINE_SIZE)
{
    if (!text)
        return;
    UChar part[LIST_LINE_SIZE] = {};
    UnicodeCopyN(part, text, std::min(cut, LIST_LINE_SIZE - 1));
    UnicodeAppend(line, part, LIST_LINE_SIZE);
}

void sAppendAscii(UChar* line, const char* text)
{
    UChar wide[64] = {};
    UnicodeFromAscii(wide, text, 64);
    UnicodeAppend(line, wide, LIST_LINE_SIZE);
}

void sHireChosen()
{
    sPlay(kSoundHireChosen);
    if (!s.hireList)
        return;
    const int row = s.hireList->GetSelection();
    s.hireRow = row;
    s.hireNpc = NpcGetActiveId();
    // The "no hirelings" row carries the value 10, so clicking it plays the sound and goes no
    // further. Real offers carry their index in the hire list, 0 to 9.
    if (row < 0 || row > 9 || row >= s.hireList->GetRowCount() || s.hireList->GetRowData(row) > 9)
        return;
    s.hireRow = static_cast<int>(s.hireList->GetRowData(row));
    CUnit* p = GetPlayerUnit();
    const std::uint32_t me = p ? p->id : 0;
    const bool hasHireling = RosterPetsFindPet(me, 7, false) != 0xFFFFFFFFu;
    // Hires at once only if the player has no hireling. In an expansion game the roster must also
    // count none of that pet type, and no revival may be on offer; otherwise the player is asked
    // first.
    if (!hasHireling &&
        (!ClientIsExpansionGame() || (RosterPetsCountOfType(me, 7) == 0 && NpcGetRevivalName() == NPC_NO_REVIVAL)))
        return NpcHire();
    sCloseHire();
    NpcStoreConfirmHire(UiString(kHireAsk));
}
} // namespace

// The first match wins. Class 257 has two rows, so lookups always reach the earlier one.
NpcSpeechEntry* NpcSpeechEntryOf(std::uint32_t npcClass)
{
    for (NpcSpeechEntry& e : s.table)
        if (e.npcClass == npcClass)
            return &e;
    return nullptr;
}

NpcSpeechEntry* NpcSpeechTableAt(int index)
{
    return index >= 0 && index < NPC_SPEECH_ENTRIES ? &s.table[index] : nullptr;
}

std::uint16_t NpcNextSpeech(std::uint16_t speech)
{
    // These two lead to 126 whatever the current dialogue holds and whether or not 126 has been
    // played.
    if (speech == 123 || speech == 125)
        return 126;
    const TextList* dialogue = TextGetCurrentMessage();
    if (!dialogue)
        return kNone;
    // The order of the dialogue decides: the first node of kind 0 that is neither this speech nor
    // played. With nodes 70, 71, 72 and only 70 played, asking after 70 gives 71.
    for (const TextListNode* n = dialogue->first; n; n = n->next)
        if (n->kind == 0 && n->value != speech && !sWasPlayed(n->value))
            return n->value;
    return kNone;
}

// Rolls up to ten times for a line that fits the player's class and quests. Entries 0 and 1 are
// rejected because gossip starts at 2. Index 2 is also the fallback when there is no seed, no
// lines or no fitting roll; it is not checked against the list here, so the caller must do that.
void NpcPickGossip(NpcSpeechEntry* e)
{
    if (!e)
        return;
    e->gossipIndex = 2;
    Seed* seed = sPlayerSeed();
    if (!seed || e->count == 0)
        return;
    const std::uint32_t player = sPlayerClass();
    const QuestRecord* quests = NpcGetQuestFlags();
    for (int tries = 0; tries < 10; ++tries)
    {
        const std::uint32_t i = static_cast<std::uint32_t>(SeedRandom(seed, static_cast<std::int32_t>(e->count)));
        if (i < 2)
            continue;
        const NpcSpeechLine& line = e->speeches[i];
        if (line.playerClass != player && line.playerClass != NPC_ANY_PLAYER_CLASS)
            continue;
        // Without a quest record the flag counts as unset, so a quest line then fits only if its
        // wanted state is 0.
        if (line.questDependent &&
            (quests ? QuestRecordTestFlag(quests, line.quest, 0) : false) != (line.wantedState != 0))
            continue;
        e->gossipIndex = i;
        return;
    }
}

// The message is a 2-byte head and twelve little-endian 16-bit class ids, 2 + 12 * 2 = 26 bytes; a
// shorter one is ignored whole. Bytes 0x94 0x00 give class 148. The mark lasts until
// NpcPlayGreeting uses it.
void NpcOnInfo(const std::uint8_t* m, int length)
{
    if (!m || length < 26)
        return;
    const std::uint32_t rows = static_cast<std::uint32_t>(std::max(DataTblsGetMonStatsCount(), 0));
    for (int i = 0; i < 12; ++i)
    {
        const std::uint32_t cls = m[2 + 2 * i] | (m[3 + 2 * i] << 8);
        // Ids beyond the monster table are skipped one by one; the rest of the message still
        // counts.
        if (cls >= rows)
            continue;
        for (NpcSpeechEntry& e : s.table)
            if (e.npcClass == cls)
                e.newInformation = true;
    }
}

// Only the player's own unit matters. Entries that were talked to get new gossip, every NPC may
// greet once more, and an open interaction ends.
void NpcOnLeaveTown(CUnit* unit)
{
    if (!unit || unit != GetPlayerUnit())
        return;
    for (NpcSpeechEntry& e : s.table)
    {
        if (e.gossipUsed)
        {
            e.gossipUsed = false;
            NpcPickGossip(&e);
        }
        e.greetOnce = true;
    }
    if (NpcGetActiveId())
        NpcMenuEnd();
}

// Keeps each entry's gossip index and its greeting state; NpcSpeechRestoreTable is the one that
// puts the whole table back to its defaults.
void NpcSpeechResetTable()
{
    s.gossipChosen = false;
    for (NpcSpeechEntry& e : s.table)
        e.gossipUsed = false, e.newInformation = false;
}

void NpcSpeechRestoreTable()
{
    sFillTable();
    s.gossipChosen = false;
}

void NpcSpeechResetInteraction()
{
    NpcTalkCloseDialogs();
    s.chain = false;
    s.current = s.next = kNone;
    s.playedCount = 0;
    s.talkEntry = nullptr;
    // Only the flag is cleared. The sound is not stopped here, and NpcStopGreeting will leave it
    // alone afterwards.
    s.greetingPlays = false;
    s.hireRow = -1, s.hireNpc = 0;
}

void NpcTalkStartSpeech(CUnit* npc, std::uint16_t speech)
{
    // Emptied before the first speech is told, because telling it adds it to the list.
    s.playedCount = 0;
    sTell(npc, speech);
    s.chain = true;
    TextSetDoneCallback(NpcOnSpeechDone, nullptr);
}

void NpcTalkStartPrompt(CUnit* npc, std::uint16_t prompt)
{
    // Both are set before the prompt opens, since its two choices act on them: listening shows the
    // current speech and declining reports it.
    s.current = prompt;
    s.next = NpcNextSpeech(prompt);
    NpcQuestPrompt();
    if (NpcSpeechEntry* e = NpcSpeechEntryOf(npc->classId); e && e->greetOnce)
    {
        NpcStopGreeting();
        s.greeting = PlayGameSound(NpcChooseVoiceSound(npc, 0, 1, 0), GetPlayerUnit(), 0, 0, 0);
        s.greetingPlays = s.greeting != 0;
        e->greetOnce = false;
    }
}

// An NPC greets once until the player next leaves town. With new information it takes the other
// voice choice and the server is told that the player came to it.
void NpcPlayGreeting(CUnit* npc)
{
    NpcSpeechEntry* e = npc ? NpcSpeechEntryOf(npc->classId) : nullptr;
    if (!e)
        return;
    const bool special = e->newInformation;
    // Used up even if the greeting was already spent, so the mark does not carry over to a later
    // visit.
    e->newInformation = false;
    if (!e->greetOnce)
        return;
    e->greetOnce = false;
    s.greeting = PlayGameSound(NpcChooseVoiceSound(npc, special ? 1 : 0, 1, 0), GetPlayerUnit(), 0, 0, 0);
    s.greetingPlays = s.greeting != 0;
    if (special)
    {
        NpcSend(ProtoCmdWord{static_cast<std::uint16_t>(npc->classId)}, CCMD_NPC_MENU_CHOICE);
        s.greetingPlays = true;
    }
}

void NpcStopGreeting()
{
    if (s.greetingPlays && s.greeting)
        StopSoundInstance(s.greeting);
    s.greetingPlays = false, s.greeting = 0;
}

bool NpcChainRunning() { return s.chain; }
// The callback is removed only if a chain was running, so one set for another purpose stays. The
// flag has to be tested before it is cleared.
void NpcStopChain()
{
    if (s.chain)
        TextSetDoneCallback(nullptr, nullptr);
    s.chain = false;
}
std::uint16_t NpcCurrentSpeech() { return s.current; }
int NpcPlayedCount() { return s.playedCount; }
const std::uint16_t* NpcPlayedSpeeches() { return s.played; }

// Ends a speech that is reported to the server. The next unplayed one is told and 1 returned; at
// the chain's end the NPC's menu opens. Without a running chain the quest prompt is shown instead.
int NpcOnSpeechDone(void*, int skipped, int clicked)
{
    if (s.current == 593)
        sPlay(241);
    else if (s.current == 538)
        sPlay(237);
    if (!s.chain)
    {
        TextSetDoneCallback(nullptr, nullptr);
        s.current = kNone;
        NpcQuestPrompt();
        return 0;
    }
    CUnit* npc = sNpc();
    const std::uint16_t next = NpcNextSpeech(s.current);
    if (next != kNone && npc)
    {
        sTell(npc, next);
        return 1;
    }
    s.chain = false;
    TextSetDoneCallback(nullptr, nullptr);
    const std::uint32_t cls = npc ? npc->classId : NpcGetActiveClass();
    // The interaction ends instead if the NPC is gone, its class has no menu, or the speech was
    // both skipped and clicked. One of those two alone still opens the menu.
    if (!npc || (skipped && clicked) || !NpcClassHasMenu(cls))
        return NpcMenuEnd(), 0;
    NpcSetStage(NPC_STAGE_MENU);
    NpcMenuOpen(npc, true);
    return 0;
}

void NpcTalkMenu()
{
    CUnit* npc = sNpc();
    if (!npc)
        return NpcMenuEnd();
    NpcSetStage(NPC_STAGE_MENU);
    s.talkEntry = NpcSpeechEntryOf(npc->classId);
    Dialog* d = sOpen(&s.talk, sTalkBack, sTalkLeave);
    if (!d)
        return NpcMenuEnd();
    DialogSetHighlightStyle(d, 1);
    sAddTitle(d, UiString(kTalkTitle));
    // Rows of the last submenu are wiped, so an index left unused this time does nothing if
    // called.
    std::fill(std::begin(s.rows), std::end(s.rows), TalkRow{});
    int row = 0;
    auto add = [&](const UChar* text, RowKind kind, std::uint16_t speech)
    {
        // Two dialog entries are held back for the title and the way back; topics beyond the room
        // left are dropped. The row number has to pick the same slot in s.rows and kTalkRows, or a
        // click would show another row's speech.
        if (row >= DIALOG_ENTRIES_MAX - 2)
            return;
        s.rows[row] = {kind, speech};
        sAddChoice(d, text, kTalkRows[row]);
        ++row;
    };
    const TextList* dialogue = TextGetCurrentMessage();
    const NpcSpeechEntry* e = s.talkEntry;
    // A class the table does not name, or one without lines, has no introduction or gossip.
    if (dialogue && e && e->count > 0)
    {
        if (!e->noIntroduction)
            add(UiString(kIntroduction), RowKind::Introduction, 0);
        // Gossip starts at entry 2, so a list of two lines or fewer has none to offer.
        if (e->count > 2)
            add(UiString(kGossip), RowKind::Gossip, 0);
    }
    if (dialogue)
    {
        const std::uint32_t topics = TextListCountKind2(dialogue);
        for (std::uint32_t i = 0; i < topics; ++i)
        {
            // The node's value serves twice: it finds the topic's title, and it is the speech
            // shown when the row is chosen.
            const std::uint16_t node = TextListGetNthKind2(dialogue, i);
            add(UiString(TextGetTopicString(node)), RowKind::Topic, node);
        }
    }
    if (npc->classId == 201)
        add(UiString(kSpeech201), RowKind::Fixed, 254);
    if (std::find(std::begin(kBoxReaders), std::end(kBoxReaders), npc->classId) != std::end(kBoxReaders) &&
        sHasBox())
        add(UiString(kBoxEntry), RowKind::Fixed, 338);
    sAddChoice(d, UiString(kBack), sTalkBackEntry);
}

void NpcQuestPrompt()
{
    CUnit* npc = sNpc();
    if (!npc)
        return NpcMenuEnd();
    Dialog* d = sOpen(
        &s.prompt, [] { sPromptDecline(); }, sPromptDeclineOutside);
    if (!d)
        return NpcMenuEnd();
    DialogSetHighlightStyle(d, 1);
    UChar title[DIALOG_TEXT_SIZE] = {};
    if (const UChar* name = CMonsterGetDisplayName(npc))
        NpcPromptTitleCase(name, title, DIALOG_TEXT_SIZE);
    sAddTitle(d, title);
    NpcSetStage(NPC_STAGE_MENU);
    Seed* seed = sPlayerSeed();
    // Without a seed the first wording is used. A low word of 13 gives 13 % 5 = 3, the text 3389.
    const std::uint32_t low = seed ? (SeedStep(seed) & 0xFFFF) : 0;
    sAddChoice(d, UiString(kPromptTexts[low % 5]), sPromptListen);
    sAddChoice(d, UiString(kClose), sPromptDeclineEntry);
    DialogSelectEntry(d, 1);
}

// Turns A to Z into small letters, while accented small letters of the Windows-1252 set go to
// capitals: 0x41 becomes 0x61 and 0xE9 becomes 0xC9. 0xF7 is left alone because it is the division
// sign, not a letter. Output is cut to capacity - 1 characters and ended with a zero; null input
// gives an empty string, and capacity 0 writes nothing.
void NpcPromptTitleCase(const std::uint16_t* in, std::uint16_t* out, int capacity)
{
    int i = 0;
    for (; in && in[i] && i < capacity - 1; ++i)
    {
        std::uint16_t c = in[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<std::uint16_t>(c + 32);
        else if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
            c = static_cast<std::uint16_t>(c - 0x20);
        else if (c == 0x9A)
            c = 0x8A;
        else if (c == 0x9C)
            c = 0x8C;
        else if (c == 0xFF)
            c = 0x9F;
        out[i] = c;
    }
    if (capacity > 0)
        out[i] = 0;
}

void NpcQuestEntryDialog()
{
    if (!sNpc())
        return NpcMenuEnd();
    NpcCloseDialog(NpcMenuDialogHandle());
    NpcSetStage(NPC_STAGE_MENU);
    Dialog* d = sOpen(&s.questEntry, sQuestEntryBack, sQuestEntryLeave);
    if (!d)
        return NpcMenuEnd();
    DialogSetHighlightStyle(d, 1);
    sAddTitle(d, UiString(kQuestEntryTitle));
    sAddChoice(d, UiString(kAccept), sQuestEntryAccept);
    sAddChoice(d, UiString(kBack), sQuestEntryBackEntry);
}

void NpcShowHireList()
{
    NpcCloseDialog(NpcMenuDialogHandle());
    // Asking for the list while it is open closes it and goes back to the NPC's menu.
    if (s.hire)
        return NpcHireListCancel();
    // Centres a box 490 wide and sets its top 195 above the middle: at 800 by 600 it lies at 155,
    // 105. The list box uses the same x and starts 35 lower, at 140.
    const int w = UiGetScreenWidth(), h = UiGetScreenHeight();
    const int x = (w - 490) / 2;
    Dialog* d = NpcOpenDialog(&s.hire, x, h / 2 - 195, sHireCancelCb, nullptr);
    if (!d)
        return NpcHireListCancel();
    d->autoLayout = false, d->width = 490, d->height = 350;
    DialogSetHighlightStyle(d, 1);
    CUnit* p = GetPlayerUnit();
    // The title shows the sum of two neighbouring gold stats.
    const std::int32_t gold = p ? CStatsGetUnitStat(p, kStatGold) + CStatsGetUnitStat(p, kStatGold + 1) : 0;
    char format[512] = {}, title[512] = {};
    UnicodeToUtf8(format, UiString(kHireTitle), sizeof format);
    std::string text = format;
    // The number is put in by replacing the text, not by using the title as a printf format, so a
    // title without %d or with other percent signs passes unchanged.
    if (const std::size_t at = text.find("%d"); at != std::string::npos)
        text.replace(at, 2, std::to_string(gold));
    std::snprintf(title, 301, "%s", text.c_str());
    UChar wide[DIALOG_TEXT_SIZE] = {};
    UnicodeFromUtf8(wide, title, DIALOG_TEXT_SIZE);
    sAddTitle(d, wide);
    DialogAddEntry(d, UiString(kBack), 315, 0, 0, 1, sHireCancelEntry, true);
    s.hireList = std::make_unique<ListBoxWrapper>(x, h / 2 - 160, 490, 280, 6, 0, 1, sHireChosen, false);
    DialogAttachWidget(d, s.hireList.get());
    const int expansion = ClientIsExpansionGame() ? 1 : 0;
    const NpcHireEntry* list = NpcGetHireList();
    // The roll reads the player's level from its record, as the server's does.
    if (p && CItemsInventory(p, true) && p->model)
        StatsSetUnitStat(p->model, kStatLevel, CStatsGetUnitStat(p, kStatLevel), 0);
    // The first entry not in use ends the list. Each offer's level, life, defense and cost are
    // rolled here from the entry's seed and the player's level.
    for (int i = 0; i < NPC_HIRE_ENTRIES && list[i].inUse; ++i)
    {
        HirelingOffer o{};
        if (!p || !p->model ||
            !MonstersRollHireling(expansion, p->model, list[i].seed,
                                  MonstersGetHirelingAct(expansion, 0, list[i].nameId),
                                  static_cast<std::int32_t>(GetGameDifficulty()), &o))
            return;
        UChar one[LIST_LINE_SIZE] = {}, two[LIST_LINE_SIZE] = {};
        sAppend(one, sHirelingName(list[i].nameId));
        for (std::uint16_t id : {kSpace, kDash, kSpace})
            sAppend(one, UiString(id));
        const std::pair<std::uint16_t, std::int32_t> groups[] = {
            {kHireLevel, o.level}, {kHireLife, o.life}, {kHireDefense, o.defense}, {kHireCost, o.cost}};
        for (std::size_t g = 0; g < std::size(groups); ++g)
        {
            if (g)
                sAppend(one, UiString(kSpace)), sAppend(one, UiString(kSpace));
            // Labels are cut to 20 characters so that a long translation does not push the later
            // values off the line.
            sAppend(one, UiString(groups[g].first), 20);
            sAppend(one, UiString(kColon));
            sAppend(one, UiString(kSpace));
            char value[16];
            // Padded to two places: 7 becomes " 7", and 12 stays as it is.
            std::snprintf(value, sizeof value, "%2u", static_cast<unsigned>(groups[g].second));
            sAppendAscii(one, value);
        }
        sAppend(two, UiString(kSpace));
        sAppend(two, UiString(kSpace));
        if (const UChar* type = MonstersGetTypeString(o.description))
            sAppend(two, type);
        const UChar* lines[LIST_ROW_LINES] = {one, two, nullptr, nullptr, nullptr, nullptr};
        // The row carries the offer's index, which sHireChosen reads back to find the entry to
        // hire.
        s.hireList->AddRow(lines, static_cast<std::uint32_t>(i), 0, true, 1);
    }
    if (s.hireList->GetRowCount() == 0)
    {
        const UChar* lines[LIST_ROW_LINES] = {UiString(kHireEmpty), nullptr, nullptr, nullptr, nullptr, nullptr};
        // The value 10 lies outside the 0 to 9 that sHireChosen accepts, which keeps this row from
        // hiring anyone.
        s.hireList->AddRow(lines, 10, 0, true, 1);
    }
    DialogSelectEntry(d, -1);
}

void NpcHireListCancel()
{
    sCloseHire();
    NpcMenuBuild();
}

// Sends the NPC stored when the row was chosen and the offer's name id, or 0 if no valid row is
// stored. The store then waits for the server's answer under the hire kind.
void NpcHire()
{
    const NpcHireEntry* list = NpcGetHireList();
    const std::uint16_t name = s.hireRow >= 0 && s.hireRow < NPC_HIRE_ENTRIES ? list[s.hireRow].nameId : 0;
    NpcSend(ProtoCmdTwoIds{s.hireNpc, name}, CCMD_NPC_HIRE);
    sCloseHire();
    NpcStoreSetKind(STORE_TX_HIRE);
    NpcStoreWaitForService();
}

// The list's place is worked out from the screen size only when it opens, so it is closed and the
// menu built again rather than moved.
void NpcMenuRelayout()
{
    if (!s.hireList)
        return;
    sCloseHire();
    NpcMenuBuild();
}

void NpcTalkCloseDialogs()
{
    NpcCloseDialog(&s.talk);
    NpcCloseDialog(&s.questEntry);
    NpcCloseDialog(&s.prompt);
    sCloseHire();
}

bool NpcTalkAnyDialogOpen() { return s.talk || s.questEntry || s.prompt || s.hire; }

// Drops the pointers to a dialog without closing it. If it was the hire dialog, the list box
// attached to it is freed as well.
void NpcTalkForgetDialog(Dialog* d)
{
    for (Dialog** h : {&s.talk, &s.questEntry, &s.prompt})
        if (*h == d)
            *h = nullptr;
    if (s.hire == d)
        s.hire = nullptr, s.hireList.reset();
}

Dialog* NpcTalkDialog() { return s.talk; }
Dialog* NpcQuestPromptDialog() { return s.prompt; }
Dialog* NpcQuestEntryBox() { return s.questEntry; }
Dialog* NpcHireDialog() { return s.hire; }
ListBoxWrapper* NpcHireListBox() { return s.hireList.get(); }

// Chooses a row as a click would. True means only that the row exists: the "no hirelings" row also
// gives true, though nothing is hired.
bool NpcHireChoose(int row)
{
    if (!s.hireList || row < 0 || row >= s.hireList->GetRowCount())
        return false;
    s.hireList->Implementation()->SetSelection(row);
    sHireChosen();
    return true;
}
