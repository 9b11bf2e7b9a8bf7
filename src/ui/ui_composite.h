// The rules of layered character figures that stand without the figure list: weapon-class
// tokens and the pairing of two hands, colour-map choice, titles, the frame advance that
// never shows a file's last frame, the name plate's text and its cut at 120 pixels, and the
// information box's place on the screen.
#pragma once

#include <cstdint>
#include <string>

#include "lang/unicode_text.h"

inline constexpr int COMP_WEAPON_CLASSES = 15;
inline constexpr int COMP_NAME_PLATE_MAX_WIDTH = 120;
inline constexpr int COMP_NAME_FONT = 12;
inline constexpr std::uint32_t COMP_PRODUCT_CLASSIC = 0x5652434C;   // "VRCL"
inline constexpr std::uint32_t COMP_PRODUCT_EXPANSION = 0x56524558; // "VREX"
inline constexpr std::uint32_t COMP_PRODUCT_TRIAL = 0x56525452;     // "VRTR"

// "hth " for 1 ... "ht2 " for 14; "" for 0 and anything outside the table.
const char* VrCompWeaponClassToken(int index);
// The index of a token ("1hs" or "1hs "), 1 (hth) for a token not in the table.
int VrCompWeaponClassIndex(const char* token);
// The figure's weapon class from the right and left hands' classes (0 absent; kicks already
// counted as absent): 0 when the pair is none the figure can hold.
int VrCompPairWeaponClass(int right, int left);
// The colour map a stored colour byte selects: false for none, else the set (1-8: grey, grey2,
// gold, brown, greybrown, invgrey, invgrey2, invgreybrown) and the map in it (0-20).
bool VrCompColourMap(std::uint8_t colour, int* set, int* map);
const char* VrCompColourSetName(int set);
const char* VrCompGetTitleText(int charClass, int index, int expansion);
const char* VrCompGetCharacterTitle(int charClass, int progress, int hardcore, int expansion);
// The next frame position (1/256 frames): back to 0 when its whole frame reaches count - 1.
std::int32_t VrCompAdvanceFrame(std::int32_t position, std::int32_t rate, int frameCount);
// The name plate's text before the cut: title and character name for a titled character,
// the character name for this game's products, else the account name; " {BRACKET}" after.
std::u16string VrCompNamePlateText(int charClass, std::uint32_t flags, const UChar* account,
                                   const UChar* character, const UChar* bracket, std::uint32_t product);
// Cut before the first character at which the leading width (current font) reaches 120
// pixels, with "..." after; a text that stays narrower is kept whole.
std::u16string VrCompCutNamePlate(const std::u16string& text);
// The information box's left edge: centred on x, kept inside 0 .. screenWidth.
int VrCompInfoBoxLeft(int x, int width, int screenWidth);
