// Fuzz target: any bytes as a compiled table file with a formula column. Input: one
// byte choosing the record size, two bytes of code size, then the file. An accepted
// file must hold exactly its rows; every accepted formula offset must run in bounds.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tables/data_tbls.h"
#include "util/formula.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const std::uint32_t recordSize = 4 + data[0] % 29;
    std::vector<std::uint8_t> codeBytes(data[1] | data[2] << 8, FORMULA_ADD);
    const ColumnDef columns[] = {
        {"calc", FIELD_CALC, 0, 0, nullptr},
        {"tail", FIELD_DWORD, 0, recordSize - 4, nullptr},
        {EXCEL_COLUMN_DEFS_END, FIELD_END, 0, 0, nullptr},
    };
    const auto imageSize = static_cast<std::uint32_t>(size - 3);
    std::vector<std::uint8_t> image(data + 3, data + size); // exact size, so ASan sees any overread
    std::int32_t count = -1;
    const auto* records = static_cast<const std::uint8_t*>(
        DataTblsCheckBin(image.empty() ? nullptr : image.data(), imageSize, recordSize, &count));
    if (!records)
    {
        if (count != 0)
            std::abort();
        return 0;
    }
    if (static_cast<std::uint64_t>(count) * recordSize + DATA_TBLS_COUNT_SIZE != imageSize)
        std::abort();
    DataTblsCode code = {codeBytes.empty() ? nullptr : codeBytes.data(),
                         static_cast<std::uint32_t>(codeBytes.size()),
                         static_cast<std::uint32_t>(codeBytes.size())};
    if (!DataTblsCheckCodeOffsets(columns, records, count, recordSize, &code))
        return 0;
    for (std::int32_t row = 0; row < count; ++row)
    {
        const std::uint8_t* at = records + static_cast<std::size_t>(row) * recordSize;
        const std::int32_t offset =
            static_cast<std::int32_t>(at[0] | at[1] << 8 | at[2] << 16 | static_cast<std::uint32_t>(at[3]) << 24);
        std::int32_t length = 0;
        const std::uint8_t* formula = DataTblsGetCode(&code, offset, &length);
        if ((formula == nullptr) != (offset == DATA_TBLS_NO_CODE))
            std::abort();
        if (formula)
            FormulaEvaluate(formula, length, nullptr, nullptr, 0, nullptr);
    }
    return 0;
}
