/*
 * Serves 256-byte colour maps for drawing monsters, chosen by class and transform number.
 * PalShiftLoadTables must come first: it makes one slot per monster row and reads the two shared
 * files. PalShiftLoadMonster then fills a class's slot on demand, and PalShiftTransformFor picks a
 * map from that slot or from the shared random maps. The pointers it returns lead into this state,
 * so those into a class's slot end with PalShiftFreeTables, which PalShiftLoadTables also calls.
 */
#include "client/looks/pal_shift.h"

#include <array>
#include <cstring>
#include <memory>

#include "client/units/unit_store.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "util/mem.h"
#include "util/vrhell_file.h"

namespace
{
constexpr std::size_t kMap = 256, kClassMaps = 8, kRandomMaps = 30;
constexpr const char* kRandomFile = "Data\\Global\\Monsters\\RandTransforms.dat";
constexpr const char* kGreenFile = "Data\\Global\\Monsters\\GreenBlood.dat";

// The green set is maps with each result passed through the green blood table; it is filled only
// when hasGreen is set.
struct Block
{
    std::array<std::uint8_t, kMap * kClassMaps> maps{}, green{};
    bool hasGreen = false;
};

struct PalShiftState
{
    bool tables = false;
    std::vector<std::unique_ptr<Block>> classes; // one per monstats row
    std::array<std::uint8_t, kMap * kRandomMaps> random{};
    bool randomLoaded = false;
    std::array<std::uint8_t, kMap> greenBlood{};
    bool greenLoaded = false;
    int colourSetting = 0;
    PalShiftFileSource source = nullptr;
} s;

bool sArchiveFile(const char* path, std::vector<std::uint8_t>* bytes)
{
    std::uint32_t size = 0;
    void* data = VrHellLoadFile(nullptr, path, &size);
    if (!data)
        return false;
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes->assign(p, p + size);
    MEM_FREE(data);
    return true;
}

// A file of at least `size` bytes, its first `size` bytes; a short one counts as missing.
bool sRead(const char* path, std::uint8_t* out, std::size_t size)
{
    std::vector<std::uint8_t> bytes;
    if (!(s.source ? s.source : sArchiveFile)(path, &bytes) || bytes.size() < size)
        return false;
    std::memcpy(out, bytes.data(), size);
    return true;
}

const MonStats2Record* sLooks(std::uint32_t classId)
{
    const MonStatsRecord* row = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(classId));
    return row ? DataTblsGetMonStats2Record(row->wMonStatsEx) : nullptr;
}

Block* sBlock(std::uint32_t classId) { return classId < s.classes.size() ? s.classes[classId].get() : nullptr; }
} // namespace

void PalShiftLoadTables()
{
    PalShiftFreeTables();
    const std::int32_t count = DataTblsGetMonStatsCount();
    s.classes.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    s.tables = true;
    s.randomLoaded = sRead(kRandomFile, s.random.data(), s.random.size());
    s.greenLoaded = sRead(kGreenFile, s.greenBlood.data(), s.greenBlood.size());
}

// The random and green blood bytes stay in place; the cleared flags are what hides them.
void PalShiftFreeTables()
{
    s.classes.clear();
    s.classes.shrink_to_fit();
    s.tables = s.randomLoaded = s.greenLoaded = false;
}

// The row's code holds characters, lowest byte first. The first two name the folder, and a space
// or zero ends the name sooner: the bytes 'A' and 'B' give the folder AB.
std::string PalShiftClassFileName(std::uint32_t classId)
{
    std::string token;
    if (const MonStatsRecord* row = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(classId)))
        for (int i = 0; i < 2; ++i)
        {
            const char c = static_cast<char>(row->dwCode >> (8 * i) & 0xFF);
            if (c == ' ' || c == 0)
                break;
            token += c;
        }
    return "Data\\Global\\Monsters\\" + token + "\\Cof\\palshift.dat";
}

void PalShiftLoadMonster(std::uint32_t classId)
{
    // A class that is already loaded is left alone, while one whose file could not be read keeps
    // an empty slot and is tried again at the next call.
    if (!s.tables || classId >= s.classes.size() || s.classes[classId])
        return;
    auto block = std::make_unique<Block>();
    if (!sRead(PalShiftClassFileName(classId).c_str(), block->maps.data(), block->maps.size()))
        return;
    const MonStats2Record* looks = sLooks(classId);
    if (looks && looks->nLocalBlood == 2)
    {
        block->green = block->maps;
        // A zero entry leaves the colour as it is. The table is applied once, here, so it has to
        // be loaded before the class; without it green is a plain copy.
        if (s.greenLoaded)
            for (std::uint8_t& c : block->green)
                if (s.greenBlood[c])
                    c = s.greenBlood[c];
        block->hasGreen = true;
    }
    s.classes[classId] = std::move(block);
}

bool PalShiftIsClassLoaded(std::uint32_t classId) { return sBlock(classId) != nullptr; }

// Numbers 0 to 7 are the class's own maps, 0 and 1 for two classes only, and 8 to 37 are the
// random ones: 10 gives random map 2, 512 bytes in. Even a random map needs the class to be
// loaded.
const std::uint8_t* PalShiftTransformFor(std::uint32_t classId, std::int32_t t)
{
    const Block* b = sBlock(classId);
    if (!b || t < 0)
        return nullptr;
    if (t >= 2 && t <= 7)
    {
        // Checked at each lookup, so a change of the setting works without loading again.
        if (s.colourSetting == 1 && b->hasGreen)
            return b->green.data() + kMap * static_cast<std::size_t>(t);
        return b->maps.data() + kMap * static_cast<std::size_t>(t);
    }
    if (t <= 1)
        return classId == 363 || classId == 364 ? b->maps.data() + kMap * static_cast<std::size_t>(t) : nullptr;
    // Random transforms only: past them, or without them, there is no data to point at.
    if (s.randomLoaded && t < 38)
        return s.random.data() + kMap * static_cast<std::size_t>(t - 8);
    return nullptr;
}

const std::uint8_t* PalShiftGetTransform(const CUnit* unit, std::int32_t paletteIndex)
{
    if (!unit || unit->type != CUNIT_MONSTER)
        return nullptr;
    return PalShiftTransformFor(unit->classId, paletteIndex);
}

// The same class and offset give the same number each time, with no stored seed: when both are 0
// the result is 666 % 30 + 9 = 15.
std::int32_t PalShiftRandomTransform(const CUnit* unit, std::uint32_t offset)
{
    if (!unit)
        return 9;
    const std::uint32_t low = unit->classId + offset;
    const std::uint64_t v = std::uint64_t{low} * 0x6AC690C5u + 666u;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) % 30) + 9;
}

const std::uint8_t* GetGreenBloodMap() { return s.greenLoaded ? s.greenBlood.data() : nullptr; }
void PalShiftSetColourSetting(int setting) { s.colourSetting = setting; }
int PalShiftGetColourSetting() { return s.colourSetting; }
void PalShiftSetFileSource(PalShiftFileSource source) { s.source = source; }
