// Fuzz target: the roster and pet messages with random bodies, names that never end and lengths
// past the message, against a current player; every entry's texts must stay terminated and the
// pending list within its bound.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "client/core/dispatch.h"
#include "client/game/game_session.h"
#include "client/act/roster.h"
#include "client/units/unit_store.h"
#include "proto/message_lengths.h"

namespace
{
constexpr std::uint8_t kIds[] = {0x5B, 0x5C, 0x65, 0x75, 0x7A, 0x7F, 0x81, 0x8B, 0x8C, 0x8D, 0x8E, 0x90, 0xAB};

void sCheckEntries()
{
    for (RosterEntry* e = RosterGetNext(nullptr); e; e = RosterGetNext(e))
        if (!std::memchr(e->name, 0, sizeof e->name) || !std::memchr(e->tag, 0, sizeof e->tag) ||
            !std::memchr(e->text, 0, sizeof e->text) || !std::memchr(e->displayName, 0, sizeof e->displayName))
            std::abort();
    if (RosterPendingCount() > ROSTER_PENDING_MAX)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    GameSessionReset();
    GameSessionInit();
    DispatchResetForGame();
    SetPlayerUnit(CUnitCreateSimple(1, 3, 0, 0, "Fuzz"));
    std::size_t at = 0;
    while (at + 3 <= size)
    {
        const std::uint8_t id = kIds[data[at] % sizeof kIds];
        const std::uint8_t shape = data[at + 1];
        int length = ProtoServerFixedLength(id);
        const bool variable = length <= 0;
        if (variable)
            length = 20 + shape % 60;
        std::vector<std::uint8_t> m(static_cast<std::size_t>(length), 0);
        m[0] = id;
        for (int i = 1; i < length && at + 2 + static_cast<std::size_t>(i) < size; ++i)
            m[static_cast<std::size_t>(i)] = data[at + 2 + static_cast<std::size_t>(i)];
        if (shape & 0x40) // small ids, so entries, links and pets meet
            for (int i = 1; i + 4 <= length; i += 4)
                m[static_cast<std::size_t>(i) + 1] = m[static_cast<std::size_t>(i) + 2] =
                    m[static_cast<std::size_t>(i) + 3] = 0;
        if (variable)
        {
            m[1] = static_cast<std::uint8_t>(length), m[2] = 0;
            DispatchServerMessages(m.data(), length);
            // Called short of its fixed part and cut inside its texts.
            const int cut = 1 + shape % length;
            std::vector<std::uint8_t> shortened(m.begin(), m.begin() + cut);
            SCmdRosterAddPlayer(shortened.data(), cut);
        }
        else
            DispatchServerMessages(m.data(), length);
        sCheckEntries();
        GameUpdate();
        at += 2 + static_cast<std::size_t>(length);
    }
    GameSessionShutdown();
    if (RosterCount() != 0)
        std::abort();
    SetGameQuitFlag(false);
    return 0;
}
