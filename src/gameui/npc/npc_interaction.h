// The client's side of a talk with a town NPC: the one interaction record the menu, the store
// and the inventory read, the menu over the NPC's head with its per-class entries and the
// quest rows that change them, and the end of a talk by the player, the NPC or the server.
// The server decides when a talk starts and ends; every handler here takes its messages in
// any order and with any fields.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "proto/command_fields.h"
#include "tables/quest_record.h"

struct CUnit;
struct Dialog;

enum NpcStage : std::int32_t
{
    NPC_STAGE_NONE = 0,
    NPC_STAGE_MENU = 1,
    NPC_STAGE_STORE = 3,
    NPC_STAGE_CONFIRM = 4,
    NPC_STAGE_SENT = 5,
    NPC_STAGE_REFUSAL = 6,
    NPC_STAGE_ITEM_SERVICE = 7,
    NPC_STAGE_SERVICE_SENT = 10,
    NPC_STAGE_SERVICE_RESULT = 12,
};

// What a menu entry does when chosen.
enum class NpcAction : std::uint8_t
{
    Talk,
    Trade,
    Gamble,
    Hire,
    Send, // CCmdNpcMenuAction with the entry's value
    Identify,
    ItemService,
    QuestEntry,
    Revive,
};

struct NpcMenuEntry
{
    std::uint16_t stringId = 0;
    NpcAction action = NpcAction::Talk;
    std::uint32_t value = 0;
};

inline constexpr int NPC_MENU_ENTRIES = 5;
inline constexpr int NPC_HIRE_ENTRIES = 10;
inline constexpr std::uint16_t NPC_NO_REVIVAL = 65535;

struct NpcMenuRecord
{
    std::uint32_t npcClass = 0;
    int count = 0; // entries in use
    NpcMenuEntry entries[NPC_MENU_ENTRIES];
    bool hasMenu = true;
};

struct NpcHireEntry
{
    std::uint16_t nameId = 0;
    std::uint32_t seed = 0;
    std::uint32_t inUse = 0;
};

// The menu record of a class; a class without one uses the first record.
NpcMenuRecord* NpcMenuGetRecord(std::uint32_t npcClass);
// Every record back as the program starts with it.
void NpcMenuRestoreRecords();
// The start-of-talk reset of the records that quest rows and services change.
void NpcMenuResetRecords();
// The quest rows of a class against the player's quest flags.
void NpcQuestMenuRows(std::uint32_t npcClass);
void NpcSetRevivalEntry(NpcMenuRecord* record, bool add);

// The server's messages.
void NpcOnQuestFlags(std::uint8_t unitType, std::uint32_t unitId, const std::uint8_t* image, std::uint8_t value);
void NpcOnGameQuestFlags(const std::uint8_t* image);
void NpcOnMenuOpenMessage(std::uint8_t unitType, std::uint32_t unitId);
// The server's signal from a unit: the captive's call, else the NPC marker over any unit but the
// one being talked to (and the watcher's call while its quest waits).
void NpcOnSignal(const std::uint8_t* m, int length);
void NpcOnHireInfo(const std::uint8_t* m, int length);
void NpcClearHireList();
void NpcOnMerchantValue(std::uint16_t nameId, std::uint32_t cost);

void NpcMenuOpen(CUnit* npc, bool reopen);
void NpcMenuBuild();
void NpcMenuEnd();
void NpcCancelInteraction(std::uint32_t npcId);
void NpcMenuOnPanelClose();
void NpcMenuUpdate();
void NpcCloseDialogs();
void NpcMenuStopNpcSpeech(std::uint32_t npcId);
void NpcSendMenuAction(std::uint32_t value);

void NpcMenuInit();
void NpcMenuFree();
void NpcMenuReset();

// Queries.
bool NpcIsInteracting();
std::uint32_t NpcGetActiveId();
CUnit* NpcGetActiveUnit();
std::uint32_t NpcGetActiveClass();
NpcStage NpcGetStage();
void NpcSetStage(NpcStage stage);
// A store open with an NPC of the class, without a unit, talk or menu (the item tool prices
// with it); a negative class ends it.
void NpcSetActiveClass(std::int32_t npcClass);
bool NpcIsGambling();
bool NpcAnyDialogOpen();
const QuestRecord* NpcGetQuestFlags();
QuestRecord* NpcMutableQuestFlags(); // the client's own marks (the cube's notice)
const QuestRecord* NpcGetGameQuestFlags();
const NpcHireEntry* NpcGetHireList();
std::uint16_t NpcGetRevivalName();
Dialog* NpcMenuDialog();
Dialog** NpcMenuDialogHandle();
// A class that only speaks ends its talk after its speech.
bool NpcClassHasMenu(std::uint32_t npcClass);
// Chooses entry i of the open menu as a click would; false when there is none.
bool NpcMenuChoose(int entry);

// Where the client's commands go (the client's game sender unless a test replaces it).
void NpcSetSender(void (*send)(const std::uint8_t* m, int length));
void NpcSendBytes(const std::uint8_t* m, int length);
// A command by its field list, through the sender set above or the client's gate.
template <class M>
void NpcSend(const M& m, std::uint8_t id = M::kId)
{
    const auto bytes = ProtoEncodeAs(id, m);
    NpcSendBytes(bytes.data(), static_cast<int>(bytes.size()));
}

// Opens one of the interaction's dialogs: an open dialog is closed first without running its
// actions, and so is the handle's own.
Dialog* NpcOpenDialog(Dialog** handle, int x, int y, void (*cancel)(), int (*outside)());
void NpcCloseDialog(Dialog** handle);
void NpcDialogPosition(int* x, int* y);
