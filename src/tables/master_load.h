// The master load: every table in its order, each step setting the links
// its tables look up before it runs; and the link tables that only give
// other tables' columns a code or a name to look up.
#pragma once

#include <cstdint>

#include "tables/data_tbls.h"

// The tables the master load reads itself; the table units keep their own. Zeroed before the load.
struct DataTables
{
    void* playerClassRows;
    ExcelIndex* playerClassIndex;
    void* bodyLocsRows;
    ExcelIndex* bodyLocsIndex;
    void* storePageRows;
    ExcelIndex* storePageIndex;
    void* elemTypesRows;
    ExcelIndex* elemTypesIndex;
    void* hitClassRows;
    ExcelIndex* hitClassIndex;
    void* monModeRows;
    ExcelIndex* monModeIndex;
    void* plrModeRows;
    ExcelIndex* plrModeIndex;
    void* skillCalcRows;
    ExcelIndex* skillCalcIndex;
    DataTblsCode skillsCode;
    DataTblsCode skillDescCode;
    void* missCalcRows;
    ExcelIndex* missCalcIndex;
    DataTblsCode missilesCode;
    void* skillsLinkRows;
    ExcelIndex* skillsLinkIndex;
    void* eventsRows;
    ExcelIndex* eventsIndex;
    void* compCodeRows; // 32-bit codes
    ExcelIndex* compCodeIndex;
    std::int32_t compCodeCount;
    void* monAiRows;
    ExcelIndex* monAiIndex;
    std::int32_t monAiCount;
    void* hireDescRows;
    ExcelIndex* hireDescIndex;
    void* colorsRows;
    ExcelIndex* colorsIndex;
    void* monPlaceRows;
    ExcelIndex* monPlaceIndex;
    std::int32_t monPlaceCount;
    void* soundsRows; // 16-bit row numbers
    ExcelIndex* soundsIndex;
    std::int32_t soundsCount;
};

extern DataTables* gpDataTables;

// Loads every table in the master order; 1 on success, 0 at the first table refused
// (later tables are not loaded; the caller frees what was).
int DataTblsLoadAll(HZARCHIVE archive, int unused, int hostedGame);
void DataTblsFreeAllTables();
// The 32-bit code of a "compcode" row; 0 outside the table.
std::uint32_t DataTblsGetCompCode(std::int32_t index);
