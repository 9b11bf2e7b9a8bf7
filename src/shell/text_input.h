// Text typed through an input method: while a text line is edited the shell keeps SDL's text
// input on, and text still being composed (with its selection) and then the fixed text reach one
// callback as 16-bit text. The same unit converts between a script's 8-bit text and 16-bit text.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

struct TextInputSelection
{
    std::int32_t start;
    std::int32_t end;
};
using TextInputHandler = void (*)(const char16_t* text, bool fixed, TextInputSelection selection);

// Null installs the empty handler.
void SetTextInputHandler(TextInputHandler handler);
void BeginTextInput();
void EndTextInput();
bool TextInputActive();
// While the program is in the background the document is kept but takes no text.
void SuspendTextInput();
void ResumeTextInput();
bool TextInputSuspended();
// Where the input method places its candidate window: the edited line, in window coordinates.
// Kept for the next document when none is open; an empty rectangle is ignored.
void SetTextInputRect(int x, int y, int width, int height);
SDL_Rect TextInputRect();
// The text-editing and text-input events; true when the event was one of them.
bool TextInputHandleEvent(const SDL_Event* event);

// Composed text reaches the handler cut to this many bytes, at a whole character.
inline constexpr std::size_t TEXT_INPUT_MAX_BYTES = 255;

// The scripts: 0 Roman (Mac OS Roman), 1 Japanese (Shift JIS), 3 Korean (EUC-KR);
// TEXT_SCRIPT_BY_LANGUAGE picks the game language's.
inline constexpr int TEXT_SCRIPT_BY_LANGUAGE = -128;
int TextScriptForLanguage(int languageId);

// 8-bit text of a script to 16-bit text ending with a zero; at most outSize - 2 bytes of text.
// Invalid sequences become U+FFFD. Returns the characters written.
std::size_t ConvertTextToUnicode(const char* text, char16_t* out, std::size_t length, std::size_t outSize,
                                 int script);
// 16-bit text to a script's 8-bit text ending with a zero byte; at most outSize - 1 bytes. A
// character the script lacks becomes '?'. Returns the bytes written.
std::size_t ConvertInputTextToUnicode(const char16_t* text, char* out, std::size_t length, std::size_t outSize,
                                      int script);
// Characters of a script's text (a two-byte character counts once).
std::size_t CountScriptCharacters(const char* text, std::size_t length, int script);
