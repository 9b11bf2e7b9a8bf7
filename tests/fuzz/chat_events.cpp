// The server's chat (0x26) and game event notices (0x5A) over any bytes, with a player unit,
// two roster players and string texts that hold stray conversions; the first byte picks the
// message, the second whether the texts come edited.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "client/act/roster.h"
#include "client/units/unit_store.h"
#include "gameui/text/chat_messages.h"
#include "gameui/text/message_lines.h"
#include "tables/ignore_list.h"

namespace
{
const UChar* sEdited(std::uint16_t id)
{
    static const UChar kText[] = {'%', 's', '%', 'd', '%', 's', '%', 'u', '%', '%', '%', 0};
    return id & 1 ? kText : nullptr;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CUnit player;
    static bool once = []
    {
        // The ignore list keeps its file in the user's folder: a folder of its own here.
        char folder[] = "/tmp/mx_fuzz_chat_events_XXXXXX";
        if (mkdtemp(folder))
        {
            setenv("XDG_DATA_HOME", folder, 1);
            setenv("XDG_CONFIG_HOME", folder, 1);
        }
        IgnoreListCreate();
        player.id = 1;
        std::strcpy(player.name, "Alia");
        SetPlayerUnit(&player);
        RosterAddPlayer(1, 0, "Alia", 1, ROSTER_NO_PARTY, 0, 0, 0, "", "");
        RosterAddPlayer(2, 0, "Bram", 1, ROSTER_NO_PARTY, 0, 0, 0, "", "");
        RosterSetRelationFlags(1, 2, 4);
        return true;
    }();
    (void)once;
    if (size < 2)
        return 0;
    TextSetStringOverride(data[1] & 1 ? sEdited : nullptr);
    std::vector<std::uint8_t> m(data + 2, data + size);
    if (data[0] & 1)
        ChatOnServerMessage(m.data(), static_cast<int>(m.size()));
    else
        TextOnGameEventMessage(m.data(), static_cast<int>(m.size()));
    TextDrawMessages();
    if (TextHistoryCount() > 100)
        TextFreeAllMessages();
    return 0;
}
