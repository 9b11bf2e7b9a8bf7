// The scrolling text: what an NPC or a quest says, as a box of lines that rise slowly while
// the speech plays, skipped by a key or a click, with a callback when it ends; and the NPC's
// current dialogue list that the server sends.
#pragma once

#include <cstdint>

#include "gameui/text/text_block.h"

struct CUnit;
struct TextList;

inline constexpr int TEXT_SCROLL_WIDTH = 325;
inline constexpr int TEXT_SCROLL_BOX_HEIGHT = 122;
inline constexpr int TEXT_SCROLL_LINE_STEP = 18432;           // 18 pixels in 1/1024 pixel
inline constexpr std::uint32_t TEXT_SCROLL_KEY_DELAY_MS = 99; // keys this soon after opening are swallowed

// Called when a text ends (skipped 0) or is skipped; non-zero means it opened a follow-up text.
using TextDoneCallback = int (*)(void* argument, int skipped, int clicked);

// What the scrolling text asks of the NPC interaction and the sender; empty entries do
// nothing (the sender's default is the client's gate, the speech's the speech table).
struct TextScrollHooks
{
    void (*npcEnd)(std::uint32_t npcId);
    void (*npcStopSpeech)(std::uint32_t npcId);
    void (*send)(std::uint8_t id, std::uint32_t a, std::uint32_t b);
    std::int32_t (*speechOfString)(std::uint16_t stringId);
};
void TextScrollSetHooks(const TextScrollHooks& hooks);

// Spoken by an NPC (or by nobody with a null unit).
void TextShowScrollingText(CUnit* unit, std::uint16_t stringId);
// Without a speaker: the quest log's and the server's texts, drawn whatever the preference.
void TextShowScrollingTextAt(std::uint16_t stringId, int atQuestLog, int sendDone);
void TextSetDoneCallback(TextDoneCallback function, void* argument);
// A skip by the player: 1 when a scrolling text took it.
int TextSkip();
void TextSkipNow();
void TextCloseScroll();
void TextCancel();
bool TextIsScrollOpen();
CUnit* TextGetSpeakerUnit();
const TextList* TextGetCurrentMessage();
void TextSetScrollPref(std::uint32_t value);
std::uint32_t TextGetScrollPref();
void TextSetHoverNpc(const CUnit* unit);
void TextClearHoverNpc();

// The text display's steps.
void TextScrollInit();
void TextScrollShutdown();
// One frame of the scrolling text: the wait for the speech, the scroll, the drawing, the end.
void TextDrawScroll();
// The panel's rectangle (left, top, right, bottom) while it shows; false otherwise.
bool TextScrollPanelRect(std::int32_t rect[4]);

// Server message 0x27's kinds that concern the scrolling text: an object's text, an NPC's
// dialogue list (bytes 6-39 packed) or none.
void TextScrollOnObjectText(std::uint32_t objectId, std::uint16_t stringId);
void TextScrollOnDialogue(const std::uint8_t* packed);
void TextScrollFreeDialogue();

// For tests and the play tool.
// Ends the open text as its last line going by does: true when its callback opened a follow-up.
bool TextScrollEnd();
const TextBlock* TextScrollBlock();
std::uint16_t TextScrollStringId();
void TextScrollPanelOrigin(int* x, int* y);
