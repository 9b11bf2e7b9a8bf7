// The chat line (panel 5): a one-line entry at the bottom of the game screen with its history,
// whispers, the overhead form and the typed commands. Typed and pasted text is outside input:
// every buffer here is bounded, and a line too long for the wire is cut, not refused.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/window_message.h"
#include "lang/unicode_text.h"
#include "shell/text_input.h"

struct ChatRecord;

inline constexpr std::size_t CHAT_LINE_SIZE = 257; // 256 characters and the terminator
inline constexpr int CHAT_HISTORY_SLOTS = 8;
inline constexpr std::size_t CHAT_TARGET_MAX = 15; // characters of a whisper's addressee

void ChatPanelOpen();
void ChatPanelClose();
void ChatClearLine();
void ChatReset();
void ChatDraw();
void ChatOnChar(ZMsgParams* params);
void ChatOnHistoryKey(ZMsgParams* params);
void ChatOnMouseDown(ZMsgParams* params);
void ChatOnTextInput(const char16_t* text, bool fixed, TextInputSelection selection);
// Once a frame: one online-service chat event. There is no online service, so it takes none.
int ChatPollServiceEvents();

// -1 when the line is shorter than the word, 0 when the line begins with it (letters compared
// in upper case), else 1 or -1 by the first differing character.
int ChatMatchCommand(const char* line, const char* word);
void ChatGetSecondWord(const char* line, char* out, std::size_t size);
int ChatDoWhisperCommand(const char* line, const char* word);
int ChatDoHelpCommand(const char* line, const char* word);
// What Enter does with the line typed so far.
void ChatOnEnter();

// The line as typed and the typed count; the input-mode label's text (empty without inline
// input).
const UChar* ChatGetLine();
std::uint32_t ChatTypedCount();
const UChar* ChatGetComposition();
const UChar* ChatInputModeLabel();
// "/nopickup" flips it: while set, the hover search may skip items on the ground.
bool ChatNoPickup();
// Puts text in the line as though typed, bounded (tests, the play driver).
void ChatSetLine(const UChar* text);

// Where chat leaves (the client's sender unless replaced) and where commands go that only the
// online service knows (none without it).
void ChatSetSender(void (*send)(const ChatRecord& record));
void ChatSetServiceCommand(void (*command)(const char* line));

// Fills the chat line's entries of the UI's parts.
void ChatLineInstall();
