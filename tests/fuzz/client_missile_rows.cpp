// Fuzz target: one missile row with random client columns (each within its type: do and hit
// numbers, parameters, sub-missile classes, light, animation, collision and life bytes),
// fired from the player and stepped 64 frames; its children name the row itself or a plain
// one. Nothing may stop the client and the live missiles stay within their bound.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "client_missile_world.h"
#include "tables/missiles.h"

namespace
{
struct Reader
{
    const std::uint8_t* data;
    std::size_t size, at = 0;
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    std::uint16_t word() { return static_cast<std::uint16_t>(byte() | byte() << 8); }
    std::int32_t dword()
    {
        const std::uint32_t v = word();
        return static_cast<std::int32_t>(v | static_cast<std::uint32_t>(word()) << 16);
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 8 || !ClientMissileFuzzStart())
        return 0;
    const std::int32_t cls = SampleMissileRowBesideProgram("mdo1"), plain = SampleMissileRowBesideProgram("msub");
    auto* row = const_cast<MissilesRecord*>(DataTblsGetMissilesRecord(cls));
    if (!row)
        return 0;
    static const MissilesRecord saved = *row;
    *row = saved;
    Reader r{data, size};
    SetGameType(r.byte() % 2 == 0 ? 0 : 3);
    // Sub-missile words: none, this row, a plain row, or any word.
    auto sub = [&]() -> std::uint16_t
    {
        const std::uint8_t k = r.byte();
        switch (k % 4)
        {
        case 0:
            return 0xFFFF;
        case 1:
            return static_cast<std::uint16_t>(cls);
        case 2:
            return static_cast<std::uint16_t>(plain);
        default:
            return r.word();
        }
    };
    row->wCltDoFunc = static_cast<std::uint16_t>(r.byte() % 100);
    row->wCltHitFunc = static_cast<std::uint16_t>(r.byte() % 90);
    for (auto& v : row->nCltParam)
        v = r.byte() & 1 ? r.dword() : r.byte() % 16;
    for (auto& v : row->nCltHitParam)
        v = r.byte() & 1 ? r.dword() : r.byte() % 16;
    for (auto& v : row->wCltSubMissile)
        v = sub();
    for (auto& v : row->wCltHitSubMissile)
        v = sub();
    row->wExplosionMissile = sub();
    row->nLight = r.byte(), row->nFlicker = r.byte();
    row->nRed = r.byte(), row->nGreen = r.byte(), row->nBlue = r.byte();
    row->nInitSteps = r.byte(), row->nActivate = r.byte(), row->nLoopAnim = r.byte() % 2;
    row->nAnimLen = r.byte(), row->nAnimSpeed = r.byte();
    row->nSubLoop = r.byte() % 2, row->nSubStart = r.byte(), row->nSubStop = r.byte();
    row->nCollideType = static_cast<std::uint8_t>(r.byte() % (MISSILES_COLLIDE_TYPE_LAST + 1));
    row->nClientCol = r.byte() % 2, row->nCollideKill = r.byte() % 2, row->nCollideFriend = r.byte() % 2;
    row->nNextHit = r.byte() % 2, row->nNextDelay = r.byte(), row->nAlwaysExplode = r.byte() % 2;
    row->nCltSrcTown = r.byte(), row->nRange = static_cast<std::int16_t>(r.word());
    row->nVel = r.byte(), row->nAccel = static_cast<std::int16_t>(r.word()), row->nMaxVel = r.byte();
    row->wFlags = r.word();
    row->nRandStart = r.byte();

    MissileCreateParams p;
    p.flags = r.byte() & 0xFF ? MISSILE_F_TARGET_XY : 0;
    p.flags |= static_cast<std::uint32_t>(r.byte()) << 8;
    p.owner = p.source = ClientMissileFuzzStart()->player;
    p.classId = cls;
    p.targetX = 20 + static_cast<std::int8_t>(r.byte()), p.targetY = 20 + static_cast<std::int8_t>(r.byte());
    p.level = r.byte();
    p.arcHeight = r.byte();
    CreateClientMissile(p);
    for (int f = 0; f < 64; ++f)
        CUnitUpdateAll();
    if (ClientMissileCount() > CLIENT_MISSILE_MAX)
        std::abort();
    *row = saved;
    return 0;
}
