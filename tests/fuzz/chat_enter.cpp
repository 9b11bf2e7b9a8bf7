// The chat line's Enter over any typed line: the input's pairs of bytes as the 16-bit line,
// its first byte the game type, with the roster holding one player to whisper to.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "client/core/senders.h"
#include "client/game/game_session.h"
#include "client/act/roster.h"
#include "gameui/text/chat_line.h"
#include "gameui/text/message_lines.h"
#include "tables/ignore_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool once = []
    {
        // The ignore list keeps its file in the user's folder: a folder of its own here.
        char folder[] = "/tmp/mx_fuzz_chat_enter_XXXXXX";
        if (mkdtemp(folder))
        {
            setenv("XDG_DATA_HOME", folder, 1);
            setenv("XDG_CONFIG_HOME", folder, 1);
        }
        IgnoreListCreate();
        RosterAddPlayer(5, 0, "Bram", 1, ROSTER_NO_PARTY, 0, 0, 0, "", "");
        ChatSetSender(
            [](const ChatRecord& r)
            {
            // What leaves must hold its terminators.
            bool ended = false;
            for (char c : r.text)
                ended = ended || c == 0;
            if (!ended || r.targetName[15] != 0)
                __builtin_trap();
        });
        ChatSetServiceCommand([](const char*) {});
        return true;
    }();
    (void)once;
    if (size < 1)
        return 0;
    SetGameType(data[0] % 9);
    std::vector<UChar> line((size - 1) / 2 + 1, 0);
    for (std::size_t i = 0; i + 1 < size - 1; i += 2)
        line[i / 2] = static_cast<UChar>(data[1 + i] | (data[2 + i] << 8));
    line.back() = 0;
    ChatSetLine(line.data());
    ChatOnEnter();
    if (TextHistoryCount() > 100)
        TextFreeAllMessages();
    return 0;
}
