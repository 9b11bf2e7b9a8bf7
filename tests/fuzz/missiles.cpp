// Missile tables from data files: any text compiled by the missile columns, formulas
// and links included, then the velocity lookup over every row. Nothing may crash or
// touch bytes outside the records, the code buffer or an index.
#include <cstdint>
#include <cstring>

#include "tables/missiles.h"
#include "util/mem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    ExcelIndex* sounds = ExcelCreateIndex(__FILE__, __LINE__);
    ExcelIndex* missCalc = ExcelCreateIndex(__FILE__, __LINE__);
    ExcelCodeIndexAdd(sounds, "boom");
    ExcelIndexAdd(missCalc, ExcelMakeCode("ln12"));
    MissilesLinks links{sounds, nullptr, nullptr, nullptr, nullptr, missCalc, nullptr};
    DataTblsSetMissilesLinks(&links);

    auto* buffer = static_cast<char*>(MEM_ALLOC(size ? size : 1, 0));
    if (size)
        std::memcpy(buffer, data, size);
    if (DataTblsCompileMissilesText(buffer, static_cast<std::uint32_t>(size)))
    {
        for (std::int32_t row = -1; row <= DataTblsGetMissilesCount(); ++row)
        {
            DataTblsGetMissileVelocity(row, INT32_MAX);
            DataTblsGetMissileVelocity(row, INT32_MIN);
            if (const MissilesRecord* record = DataTblsGetMissilesRecord(row))
            {
                std::int32_t length = 0;
                DataTblsGetMissileCalcCode(record->nSrvCalc, &length);
            }
        }
    }
    DataTblsFreeMissiles();
    DataTblsSetMissilesLinks(nullptr);
    ExcelFreeIndex(sounds);
    ExcelFreeIndex(missCalc);
    return 0;
}
