// Layered character figures: the list of figures the front-end and lobby screens show, the
// appearance table that turns the 16 component and 16 colour bytes of a save header or the
// online service into item graphics codes, the shared cache of component files, and the
// drawing of each figure with its shadow, name plate, icons and information box.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/sprites/cel_file.h"
#include "gfx/sprites/cof_file.h"
#include "lang/unicode_text.h"

inline constexpr int COMP_CLASSES = 25;
inline constexpr int COMP_PLAYER_CLASSES = 7;
inline constexpr int COMP_MODES = 20;
inline constexpr int COMP_APPEARANCE_ROWS = 255;
inline constexpr int COMP_PRESET_ROWS = 282;
inline constexpr int COMP_FALLBACK_CLASS = 7;
inline constexpr int COMP_FALLBACK_MODE = 5;

inline constexpr std::uint32_t COMP_FLAG_DRAWN = 0x1;
inline constexpr std::uint32_t COMP_FLAG_NAME_PLATE = 0x2;
inline constexpr std::uint32_t COMP_FLAG_SHADOW = 0x4;
inline constexpr std::uint32_t COMP_FLAG_INFO_BOX = 0x8;
inline constexpr std::uint32_t COMP_FLAG_HARDCORE = 0x20;
inline constexpr std::uint32_t COMP_FLAG_LOW_NAME = 0x100;
inline constexpr std::uint32_t COMP_FLAG_ICON1 = 0x200;
inline constexpr std::uint32_t COMP_FLAG_ICON2 = 0x400;
inline constexpr std::uint32_t COMP_FLAG_EXPANSION = 0x1000;
inline constexpr std::uint32_t COMP_FLAG_DRAW_MODE1 = 0x2000;

// One component file shared by every figure that shows it.
struct VrCompCofCache
{
    int refCount;
    int mode;
    int charClass;
    char weaponClass[5];
    std::uint32_t size;
    std::uint8_t* data;
    CofFile cof;
    VrCompCofCache* next;
    VrCompCofCache* previous;
};

struct VrCompCofEntry
{
    VrCompCofCache* cache;
    VrCompCofEntry* next;
};

struct VrCompRecord
{
    std::uint32_t flags;
    std::uint8_t direction;
    std::uint8_t directionCount;
    std::int32_t framePosition; // 1/256 frames
    std::int32_t frameCount;
    std::int32_t frameRate;
    std::int32_t x, y;
    int charClass;
    int mode;
    int weaponClass;
    std::uint8_t colours[COF_COMPONENTS];
    std::uint32_t variants[COF_COMPONENTS]; // four-character tokens, first character lowest
    std::uint16_t itemTypes[COF_COMPONENTS];
    VrCompCofEntry* cofs;
    CelFile* userIcon;
    std::uint8_t userIconColours[2];
    VrCompRecord* next;
    VrCompRecord* previous;
    UChar account[64];
    UChar character[64];
    UChar bracket[16];
    UChar realm[32];
    std::int32_t level;
    std::uint32_t product;
};

struct VrCompAppearanceRow
{
    std::uint32_t code; // four characters, first lowest; 0 empty
    int oneHand;
    int itemType;
    int twoHand;
};

// One item of the item tables as the appearance table reads it.
struct VrCompItemRow
{
    std::uint32_t code;
    std::uint32_t alternateGfx;
    int type;
    std::uint32_t wclass;
    std::uint32_t twoHandedWclass;
};
using VrCompIsAFn = bool (*)(int type, int of);

VrCompRecord* VrCompCreate(int charClass, int mode, const std::uint8_t* appearance, const std::uint8_t* colours);
int VrCompSetEquipment(VrCompRecord* comp, int charClass, int mode, const std::uint8_t* appearance,
                       const std::uint8_t* colours);
void VrCompDestroy(VrCompRecord* comp, int unlink);
void VrCompDestroyAll();
VrCompRecord* VrCompGetFirst();
VrCompRecord* VrCompGetNext(VrCompRecord* comp);
void VrCompSetNameTexts(VrCompRecord* comp, const UChar* account, const UChar* character, const UChar* bracket,
                        const UChar* realm, std::int32_t level, std::uint32_t product);
bool VrCompFindLayer(VrCompRecord* comp, int mode);
void VrCompSetDirection(VrCompRecord* comp, int direction);
std::int32_t VrCompGetFrameCount(VrCompRecord* comp);
void VrCompSetFrame(VrCompRecord* comp, std::int32_t position);
void VrCompSetX(VrCompRecord* comp, std::int32_t x);
void VrCompSetY(VrCompRecord* comp, std::int32_t y);
std::uint32_t VrCompGetFlags(VrCompRecord* comp);
void VrCompSetFlags(VrCompRecord* comp, std::uint32_t flags);
void VrCompSetFlagCels(CelFile* icon1, CelFile* icon2);
// Takes the icon (freed with the figure) and its two colour bytes.
void VrCompSetUserIcon(VrCompRecord* comp, CelFile* icon, std::uint8_t colour1, std::uint8_t colour2);
void VrCompInitTextColors();
// Text colour n (0-9) of list 0 or 1; 0 before the lists are found.
int VrCompGetTextColor(int list, int n);

void VrCompDrawShadow(VrCompRecord* comp);
void VrCompDraw(VrCompRecord* comp, int light);
void VrCompDrawNamePlate(VrCompRecord* comp);
void VrCompDrawInfoPopup(VrCompRecord* comp);
// The library's pass: shadows, then figures, then name plates and information boxes.
void VrCompDrawAll();
// The information box's lines, top down (at most 7), as drawn.
int VrCompInfoLines(const VrCompRecord* comp, std::u16string* lines);

// The appearance table, built on the first figure from the loaded item tables (rows 1-3 only
// while none are loaded); the builder is open for tests and the tools.
void VrCompBuildAppearanceTable(const VrCompItemRow* items, int count, VrCompIsAFn isA);
void VrCompResetAppearanceTable();
const VrCompAppearanceRow* VrCompGetAppearanceRow(int row);
int VrCompRemapAppearanceByte(int component, int b);
// The weapon class of a player figure from its hand bytes; 0 when it holds no valid pair.
int VrCompPlayerWeaponClass(int charClass, const std::uint8_t* appearance);
// Component files held in the shared cache, and the references to them.
int VrCompCofCacheCount();
int VrCompCofCacheRefs(int mode, int charClass, const char* weaponClass);
// The layer request of a component, false when the file has no layer for it.
bool VrCompFillLayerRequest(const VrCompRecord* comp, const CofFile& cof, int component, DrawRequest* request);
const CofFile* VrCompGetCof(const VrCompRecord* comp);
