// Fuzz target: characters, table keys, clipboard commands, pastes and maximum lengths of any
// kind sent to a single-line and a multi-line edit box. The text stays terminated within 255
// characters, the caret inside it, and a single-line box never holds a line end (a paste into
// a multi-line box keeps its line ends as they come).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/clipboard.h"
#include "ui/ui_control.h"
#include "ui/ui_controls.h"

namespace
{
constexpr int kKeys[] = {0x08, 0x25, 0x27, 0x24, 0x23, 0x2E, 0x26, 0x28, 0x21,
                         0x22, 0x0D, 0x52, 0x4E, 0x48, 0x1B, 0x09, 0x20, 0x70};

void sCheck(UiEditBox* b)
{
    int n = 0;
    while (n < EDIT_TEXT_CHARS && b->text[n])
        ++n;
    if (n > EDIT_MAX_CHARS || b->caret < 0 || b->caret > n)
        std::abort();
    if (!(b->flags & EDIT_MULTI_LINE))
        for (int i = 0; i < n; ++i)
            if (b->text[i] == '\r' || b->text[i] == '\n')
                std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    VrWinControlsInstall();
    UiEditBox* boxes[2] = {
        VrWinEditBoxCreate(0, 20, 200, 20, 2, 2, nullptr, nullptr, nullptr, 0, nullptr),
        VrWinEditBoxCreate(0, 400, 300, 300, 2, 2, nullptr, nullptr, nullptr, EDIT_MULTI_LINE, nullptr)};
    VrWinEditBoxLinkTab(boxes[0], boxes[1]);
    VrWinEditBoxLinkTab(boxes[1], boxes[0]);
    for (std::size_t i = 0; i + 1 < size; i += 2)
    {
        UiEditBox* b = boxes[data[i] & 1];
        const std::uint8_t op = data[i] >> 1, arg = data[i + 1];
        switch (op % 6)
        {
        case 0:
        case 1:
            VrWinEditBoxOnChar(b, static_cast<signed char>(arg));
            break;
        case 2:
            VrWinEditBoxOnKeyDown(b, kKeys[arg % (sizeof(kKeys) / sizeof(kKeys[0]))]);
            break;
        case 3:
        {
            // A paste of up to 600 bytes from the input, line ends and all.
            const std::size_t n = std::min<std::size_t>(std::size_t(arg) * 3, size - i);
            std::string text(reinterpret_cast<const char*>(data + i), n);
            for (char& c : text)
                if (!c)
                    c = '\r';
            if (!text.empty())
                SetClipboardText(text.c_str(), static_cast<int>(text.size()));
            VrWinEditBoxOnCommand(b, 0x302);
            break;
        }
        case 4:
        {
            static const UINT commands[] = {0x300, 0x301, 0x303, 0x3A6};
            VrWinEditBoxOnCommand(b, commands[arg % 4]);
            break;
        }
        default:
            VrWinEditBoxSetMaxLength(b, arg * 4 - 100);
            break;
        }
        sCheck(boxes[0]);
        sCheck(boxes[1]);
    }
    for (UiEditBox* b : boxes)
    {
        UiControl* c = &b->header;
        VrWinControlDestroy(&c);
    }
    VrWinFreePendingControls();
    return 0;
}
