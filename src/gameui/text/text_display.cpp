#include "gameui/text/text_display.h"

#include "gameui/widgets/dialog_box.h"
#include "gameui/widgets/gold_dialog.h"
#include "gameui/widgets/list_box.h"
#include "gameui/text/message_lines.h"
#include "gameui/text/message_log.h"
#include "gameui/text/overhead_text.h"
#include "gameui/text/scrolling_text.h"
#include "gameui/text/text_block.h"
#include "gameui/ui_parts.h"
#include "gamesound/sound_instances.h"
#include "ui/ui_font.h"

namespace
{

void sStart()
{
    // A game started straight from the command line never ran the front end, which loads the
    // fonts: the message lines and the chat line need them.
    if (!VrWinFontIsTableLoaded(FONT_16))
        VrWinFontInit();
    DialogInit();
    TextScrollInit();
}

void sStop()
{
    TextScrollShutdown();
    TextCloseLog();
    TextFreeTimed();
    DialogShutdown();
    ListBoxFreeArt();
    TextFreeAllMessages();
}
void sReset() { TextFreeAllMessages(); }

} // namespace

void TextDraw(std::uint32_t)
{
    // While the log is open its dialog stands in for the message lines.
    TextOverheadBeginFrame();
    // The scrolling text's panel is the first box, so no overhead text covers it.
    std::int32_t panel[4];
    if (TextScrollPanelRect(panel))
        TextOverheadReserveBox(panel);
    TextDrawOverheads();
    TextDrawScroll();
    TextDrawLog();
    TextDrawTimed();
    TextDrawMessages();
}

void TextDisplayInstall()
{
    GameUiParts& parts = GameUiGetParts();
    if (!parts.playSound)
        parts.playSound = [](int sound) { PlayGameSound(sound, nullptr, 0, 0, 0); };
    parts.drawTextDisplay = TextDraw;
    parts.textExpireMessages = TextExpireMessages;
    parts.dialogOpenCount = DialogGetOpenCount;
    parts.textScrollOpen = TextIsScrollOpen;
    MessageLogInstall();
    GoldDialogInstall();
    GameUiAddSteps(sStart, sStop, sReset);
}
