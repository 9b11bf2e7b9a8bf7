// What the townsfolk say: the speech table of each NPC class, the chain of quest speeches a
// talk may open with, the greeting, the talk submenu with its introduction, gossip and topics,
// the quest prompt, the quest-entry dialog and the hire list. Which speeches come is the
// server's choice (the dialogue of message 0x27); none means the NPC goes straight to its menu.
#pragma once

#include <cstdint>

struct CUnit;
struct Dialog;
class ListBoxWrapper;

inline constexpr int NPC_SPEECH_ENTRIES = 46;
inline constexpr int NPC_PLAYED_MAX = 9;
inline constexpr std::uint32_t NPC_ANY_PLAYER_CLASS = 7;

struct NpcSpeechLine
{
    std::uint16_t speech = 0;
    std::uint8_t questDependent = 0, wantedState = 0;
    std::uint32_t quest = 0;
    std::uint32_t playerClass = NPC_ANY_PLAYER_CLASS;
};

struct NpcSpeechEntry
{
    std::uint32_t npcClass = 0;
    std::uint8_t act = 0;
    const NpcSpeechLine* speeches = nullptr;
    std::uint32_t count = 0;
    std::uint32_t gossipIndex = 0;
    bool gossipUsed = false, newInformation = false, noIntroduction = false, greetOnce = true;
};

// The first entry of a class; nullptr for a class the table does not name.
NpcSpeechEntry* NpcSpeechEntryOf(std::uint32_t npcClass);
NpcSpeechEntry* NpcSpeechTableAt(int index);
// The speech after this one: the fixed pairs, else the dialogue's first one not yet played.
std::uint16_t NpcNextSpeech(std::uint16_t speech);
void NpcPickGossip(NpcSpeechEntry* entry);
// SCmdNpcInfo (0x91): the classes that have something new to say greet specially.
void NpcOnInfo(const std::uint8_t* m, int length);
// The player left a town room: new gossip, greetings again, the talk ends.
void NpcOnLeaveTown(CUnit* unit);
// The level reset of the table; the interaction's start of its speech state.
void NpcSpeechResetTable();
void NpcSpeechResetInteraction();
// The table as the program starts with it.
void NpcSpeechRestoreTable();

// The start of a talk with a dialogue: a speech told at once, or a quest prompt.
void NpcTalkStartSpeech(CUnit* npc, std::uint16_t speech);
void NpcTalkStartPrompt(CUnit* npc, std::uint16_t prompt);
// The greeting of a menu opened afresh (special after news for the class).
void NpcPlayGreeting(CUnit* npc);
void NpcStopGreeting();
bool NpcChainRunning();
void NpcStopChain();
std::uint16_t NpcCurrentSpeech();
int NpcPlayedCount();
const std::uint16_t* NpcPlayedSpeeches();
// The scrolling text's done callback of the speech chain.
int NpcOnSpeechDone(void* argument, int skipped, int clicked);

// The menu's services that open dialogs of their own.
void NpcTalkMenu();
void NpcQuestPrompt();
void NpcQuestEntryDialog();
void NpcShowHireList();
void NpcHireListCancel();
void NpcHire();
void NpcMenuRelayout();

void NpcTalkCloseDialogs();
bool NpcTalkAnyDialogOpen();
void NpcTalkForgetDialog(Dialog* d);
Dialog* NpcTalkDialog();
Dialog* NpcQuestPromptDialog();
Dialog* NpcQuestEntryBox();
Dialog* NpcHireDialog();
ListBoxWrapper* NpcHireListBox();
// Chooses row R of the hire list as a click would; false without the list.
bool NpcHireChoose(int row);
// The prompt's title: the name's capitals small and its accented small letters capital.
void NpcPromptTitleCase(const std::uint16_t* in, std::uint16_t* out, int capacity);
