#include "table_check_skills.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/archive/archive.h"
#include "client/skills/client_skills.h"
#include "tables/missiles.h"
#include "tables/skills.h"

namespace
{
constexpr std::uint16_t kNone = 0xFFFF;
// The classes whose rows are refused (bit per class index); rows of the others and of no class
// are noted while their effects are still being filled in.

bool sHasArt(const MissilesRecord* m)
{
    if (!m->szCelFile[0])
        return false;
    for (const char* ext : {".dcc", ".dc6"})
    {
        const std::string path = std::string("DATA\\GLOBAL\\MISSILES\\") + m->szCelFile + ext;
        void* buffer = nullptr;
        DWORD size = 0;
        if (ZFileLoadFile(path.c_str(), &buffer, &size, 0, nullptr))
        {
            ZFileUnloadFile(buffer);
            return true;
        }
    }
    return false;
}
} // namespace

int TableCheckClientSkills(bool archive)
{
    int refused = 0;
    for (std::int32_t id = 0; id < DataTblsGetSkillsCount(); ++id)
    {
        const SkillsRecord* r = DataTblsGetSkillsRecord(id);
        if (!r)
            continue;
        auto report = [&](const char* what, int value)
        {
            std::fprintf(stderr, "mxtool table: skills row %d %s %d\n", id, what, value);
            ++refused;
        };
        if (r->wCltstfunc != 0 && !ClientSkillsGetStartFn(r->wCltstfunc))
            report("names client start function", r->wCltstfunc);
        for (std::uint16_t n : {r->wCltdofunc, r->wCltprgfunc[0], r->wCltprgfunc[1], r->wCltprgfunc[2]})
            if (n != 0 && !ClientSkillsGetDoFn(n))
                report("names client do function", n);
        if (!archive)
            continue;
        for (std::uint16_t m :
             {r->wCltmissile, r->wCltmissilea, r->wCltmissileb, r->wCltmissilec, r->wCltmissiled})
        {
            const MissilesRecord* row = m != kNone && m != 0 ? DataTblsGetMissilesRecord(m) : nullptr;
            if (m != kNone && m != 0 && (!row || !sHasArt(row)))
                report("names a client missile without art:", m);
        }
    }
    // On the error stream: the table listing stays the same with and without an archive.
    if (refused)
        std::fprintf(stderr, "mxtool table: client skills: %d refused\n", refused);
    return refused;
}
