// Fuzz target: the add-monster bit stream against the sample tables. The first byte picks the
// message's own length byte (it may lie); the rest is the message after its id. The decoder
// must stay within the bytes given, and the handler may create at most one monster.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "client/game/game_session.h"
#include "client/handlers/monster_handlers.h"
#include "client/units/unit_store.h"
#include "support/sample_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!SampleTablesBesideProgram() || size < 2 || size > 300)
        return 0;
    // Exactly the bytes given, so the sanitizer sees any read past them.
    std::vector<std::uint8_t> m(size);
    m[0] = 0xAC;
    for (std::size_t i = 1; i < size; ++i)
        m[i] = data[i];
    if (size > 12)
        m[12] = data[0];
    AddMonsterRecord r;
    DecodeAddMonster(m.data(), static_cast<int>(m.size()), &r);
    if (r.stats.size() > m.size() * 8 / 9)
        std::abort();
    GameSessionReset();
    GameSessionInit();
    SCmdAddMonster(m.data(), static_cast<int>(m.size()));
    if (CUnitCount(false, CUNIT_MONSTER) > 1)
        std::abort();
    GameSessionShutdown();
    return 0;
}
