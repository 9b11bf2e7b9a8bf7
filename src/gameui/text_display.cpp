/*
 * Draws the message lines as the text display and, on install, puts its own stop and reset in
 * front of those it finds, which it then calls first.
 */
#include "gameui/text_display.h"

#include "gameui/message_lines.h"
#include "gameui/ui_parts.h"
#include "gamesound/sound_instances.h"

namespace
{
void (*sPreviousStop)() = nullptr;
void (*sPreviousReset)() = nullptr;

void sStop()
{
    if (sPreviousStop)
        sPreviousStop();
    TextFreeAllMessages();
}
void sReset()
{
    if (sPreviousReset)
        sPreviousReset();
    TextFreeAllMessages();
}
} // namespace

void TextDraw(std::uint32_t) { TextDrawMessages(); }

void TextDisplayInstall()
{
    GameUiParts& parts = GameUiGetParts();
    if (!parts.playSound)
        parts.playSound = [](int sound) { PlayGameSound(sound, nullptr, 0, 0, 0); };
    parts.drawTextDisplay = TextDraw;
    parts.textExpireMessages = TextExpireMessages;
    // Without this test a second install would save sStop as its own predecessor, and stopping
    // would call itself without end. The reset below is guarded likewise.
    if (parts.stop != sStop)
        sPreviousStop = parts.stop, parts.stop = sStop;
    if (parts.reset != sReset)
        sPreviousReset = parts.reset, parts.reset = sReset;
}
