// The overlay table: one 132-byte record per visual overlay (the compiled file's layout),
// its name index (states and missiles look overlays up by name) and the lookups the
// game makes by overlay number.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/archive/archive.h"
#include "util/excel_index.h"
#include "util/text_table.h"

inline constexpr std::uint32_t OVERLAY_RECORD_SIZE = 132;
inline constexpr int OVERLAY_FILENAME_SIZE = 64; // text of at most 63 characters
inline constexpr int OVERLAY_HEIGHT_COUNT = 4;

struct OverlayRecord
{
    std::uint16_t wOverlay;                 // 0
    char szFilename[OVERLAY_FILENAME_SIZE]; // 2
    std::uint16_t wVersion;                 // 66
    std::int32_t nFrames;                   // 68
    std::uint8_t nPreDraw;                  // 72
    std::uint8_t pad73[3];
    std::int32_t n1ofN; // 76
    std::uint8_t nDir;  // 80
    std::uint8_t nOpen; // 81
    std::uint8_t nBeta; // 82
    std::uint8_t pad83;
    std::int32_t nXOffset;                      // 84
    std::int32_t nYOffset;                      // 88
    std::int32_t nHeight[OVERLAY_HEIGHT_COUNT]; // 92
    std::int32_t nAnimRate;                     // 108
    std::int32_t nInitRadius;                   // 112
    std::int32_t nRadius;                       // 116
    std::int32_t nLoopWaitTime;                 // 120
    std::uint8_t nTrans;                        // 124
    std::uint8_t nRed;                          // 125
    std::uint8_t nGreen;                        // 126
    std::uint8_t nBlue;                         // 127
    std::uint8_t nNumDirections;                // 128
    std::uint8_t nLocalBlood;                   // 129
    std::uint8_t pad130[2];
};
static_assert(sizeof(OverlayRecord) == OVERLAY_RECORD_SIZE);
static_assert(offsetof(OverlayRecord, szFilename) == 2);
static_assert(offsetof(OverlayRecord, wVersion) == 66);
static_assert(offsetof(OverlayRecord, nFrames) == 68);
static_assert(offsetof(OverlayRecord, n1ofN) == 76);
static_assert(offsetof(OverlayRecord, nDir) == 80);
static_assert(offsetof(OverlayRecord, nXOffset) == 84);
static_assert(offsetof(OverlayRecord, nHeight) == 92);
static_assert(offsetof(OverlayRecord, nLoopWaitTime) == 120);
static_assert(offsetof(OverlayRecord, nTrans) == 124);
static_assert(offsetof(OverlayRecord, nLocalBlood) == 129);

const ColumnDef* DataTblsGetOverlayColumnDefs();

// Loads "overlay" with a new overlay index. 1 on success; 0 when the loader refuses the
// file (logged, last error set, nothing kept).
int DataTblsLoadOverlays(HZARCHIVE archive);
// Frees rows and index; pointers and count back to 0.
void DataTblsFreeOverlays();

const OverlayRecord* DataTblsGetOverlayRows();
std::int32_t DataTblsGetOverlayCount();
// Null for an overlay number outside the table.
const OverlayRecord* DataTblsGetOverlayRow(std::int32_t overlay);
// The overlay index, created on first use: filled while the text is compiled, empty otherwise.
ExcelIndex* DataTblsGetOverlayIndex();
// The row of an overlay name (ignoring case); -1 when absent or the index is empty.
std::int32_t DataTblsFindOverlay(const char* name);
// The `1ofN` value of the overlay's row; 0 for a negative number or one not below the count.
std::int32_t DataTblsGetOverlayRecord(std::int32_t overlay);
