// Fuzz target: any bytes as "sounds.txt" and "soundenviron.txt" (split at the first zero
// byte): refused, or loaded with every id's group, blocks, variants, references and a few
// frames of plays inside the table.
#include <cstdint>
#include <cstring>

#include "gamesound/sound_ambience.h"
#include "gamesound/sound_instances.h"
#include "gamesound/sound_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto* text = reinterpret_cast<const char*>(data);
    const void* zero = size ? std::memchr(data, 0, size) : nullptr;
    const std::size_t first = zero ? std::size_t(static_cast<const std::uint8_t*>(zero) - data) : size;
    const std::size_t rest = first < size ? size - first - 1 : 0;
    SoundLoadTablesFromText(text, first, rest ? text + first + 1 : nullptr, rest, 0);
    const std::int32_t count = SoundGetCount();
    std::int64_t sum = 0;
    for (std::int32_t id = -1; id <= count && id < 5000; ++id)
    {
        sum += GetSoundGroupId(id) + GetSoundGroupSize(id) + GetSoundLoop(id) + SoundPickVariant(id);
        SoundAddRef(id, 1);
        SoundAddMaterialRefs(id);
        PlayGameSound(id, nullptr, std::uint32_t(id & 3), 0, 0);
        sum += std::int32_t(SoundGetFalloffFar(id));
    }
    for (std::int32_t row = -1; row <= SoundGetEnvironCount(); ++row)
        sum += SoundGetEnvironRecord(row) != nullptr;
    for (std::uint32_t f = 0; f < 5; ++f)
    {
        SoundInstancesUpdate(f);
        MusicUpdate(f);
        SoundAdvanceFrame();
    }
    SoundFreeTables();
    return static_cast<int>(sum & 0);
}
