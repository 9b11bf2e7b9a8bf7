// The figure rules that need no figure list.
#include "ui/ui_composite.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ui/ui_font.h"

namespace
{
// The position in this table is the index that VrCompPairWeaponClass works with. The trailing
// blank belongs to each token, since VrCompWeaponClassIndex compares four characters.
constexpr const char* kWeaponClasses[COMP_WEAPON_CLASSES] = {"",     "hth ", "1ht ", "2ht ", "1hs ",
                                                             "2hs ", "bow ", "xbw ", "stf ", "1js ",
                                                             "1jt ", "1ss ", "1st ", "ht1 ", "ht2 "};
constexpr const char* kColourSets[9] = {"",          "grey",    "grey2",    "gold",        "brown",
                                        "greybrown", "invgrey", "invgrey2", "invgreybrown"};
// Rows are expansion male, expansion female, then the same two without the expansion. The last
// three columns are the hardcore titles.
constexpr const char* kTitles[4][6] = {
    {"Slayer ", "Champion ", "Patriarch ", "Destroyer ", "Conqueror ", "Guardian "},
    {"Slayer ", "Champion ", "Matriarch ", "Destroyer ", "Conqueror ", "Guardian "},
    {"Sir ", "Lord ", "Baron ", "Count ", "Duke ", "King "},
    {"Dame ", "Lady ", "Baroness ", "Countess ", "Duchess ", "Queen "},
};

std::u16string sOf(const UChar* t)
{
    std::u16string s;
    for (; t && *t; ++t)
        s += static_cast<char16_t>(*t);
    return s;
}
} // namespace

const char* VrCompWeaponClassToken(int index)
{
    return index >= 0 && index < COMP_WEAPON_CLASSES ? kWeaponClasses[index] : "";
}

int VrCompWeaponClassIndex(const char* token)
{
    if (!token)
        return 1;
    char padded[5] = "    ";
    for (int i = 0; i < 4 && token[i]; ++i)
        padded[i] = token[i];
    for (int i = 1; i < COMP_WEAPON_CLASSES; ++i)
        if (std::strncmp(padded, kWeaponClasses[i], 4) == 0)
            return i;
    return 1;
}

int VrCompPairWeaponClass(int r, int l)
{
    if (r == 0 && l == 0)
        return 1;
    if (r == l && (r == 6 || r == 7))
        return r;
    if (r == 8)
        return 8;
    if (r == 0)
        return l;
    if (l == 0)
        return r;
    struct Pair
    {
        int r, l, index;
    };
    // Sides matter: right 4 ("1hs ") with left 2 ("1ht ") gives 9 ("1js "), swapped they give 12
    // ("1st "). A pair not listed ends as 0.
    static constexpr Pair kPairs[] = {{4, 4, 11}, {4, 2, 9},  {2, 4, 12}, {2, 2, 10},   {5, 2, 11},   {2, 5, 11},
                                      {5, 4, 11}, {4, 5, 11}, {5, 5, 11}, {13, 13, 13}, {14, 14, 13}, {1, 1, 1}};
    for (const Pair& p : kPairs)
        if (p.r == r && p.l == l)
            return p.index;
    return 0;
}

bool VrCompColourMap(std::uint8_t colour, int* set, int* map)
{
    // The upper three bits pick the set and the lower five the map, so 37 gives set 1, map 5. On
    // false the outputs are left untouched.
    if (colour == 255 || (colour & 31) > 20)
        return false;
    int s = colour / 32;
    // Set 8 is written as 0 in the byte: 5 gives set 8, map 5.
    if (s == 0)
        s = 8;
    if (s == 3 || s == 4)
        return false;
    *set = s;
    *map = colour & 31;
    return true;
}

const char* VrCompColourSetName(int set) { return set >= 1 && set <= 8 ? kColourSets[set] : ""; }

const char* VrCompGetTitleText(int charClass, int index, int expansion)
{
    if (index < 1 || index > 6)
        return "";
    const bool female = charClass == 0 || charClass == 1 || charClass == 6 || charClass == 9;
    return kTitles[(expansion ? 0 : 2) + (female ? 1 : 0)][index - 1];
}

const char* VrCompGetCharacterTitle(int charClass, int progress, int hardcore, int expansion)
{
    const int step = expansion ? 5 : 4;
    // Each full step of progress raises the rank, up to 3: with the expansion 10 gives rank 2, and
    // hardcore moves that to title 5. Rank 0 stays untitled in both.
    int rank = progress >= 3 * step ? 3 : progress >= 2 * step ? 2 : progress >= step ? 1 : 0;
    if (hardcore && rank)
        rank += 3;
    return VrCompGetTitleText(charClass, rank, expansion);
}

std::int32_t VrCompAdvanceFrame(std::int32_t position, std::int32_t rate, int frameCount)
{
    // The sum is tested before it is returned: position 1700 plus rate 128 is 1828, frame 7, which
    // restarts a file of 8 frames at 0.
    const std::int32_t next = position + rate;
    return (next >> 8) >= frameCount - 1 ? 0 : next;
}

std::u16string VrCompNamePlateText(int charClass, std::uint32_t flags, const UChar* account,
                                   const UChar* character, const UChar* bracket, std::uint32_t product)
{
    std::u16string text;
    const int rank = static_cast<int>((flags >> 6) & 3);
    if (rank)
    {
        const bool hardcore = (flags & 0x20) != 0;
        for (const char* t = VrCompGetTitleText(charClass, rank + (hardcore ? 3 : 0), (flags & 0x1000) != 0); *t;
             ++t)
            text += static_cast<char16_t>(*t);
        text += sOf(character);
    }
    else if (product == COMP_PRODUCT_CLASSIC || product == COMP_PRODUCT_EXPANSION || product == COMP_PRODUCT_TRIAL)
        text = sOf(character);
    else
        text = sOf(account);
    if (bracket && *bracket)
        text += u" {" + sOf(bracket) + u"}";
    return text;
}

std::u16string VrCompCutNamePlate(const std::u16string& text)
{
    std::vector<UChar> t(text.begin(), text.end());
    t.push_back(0);
    // Prefixes are measured with the font the caller has set. When n characters reach the limit, n
    // - 1 are kept and the dots come on top of that width.
    for (std::size_t n = 1; n <= text.size(); ++n)
        if (VrWinFontGetWidthN(t.data(), n) >= COMP_NAME_PLATE_MAX_WIDTH)
            return text.substr(0, n - 1) + u"...";
    return text;
}

int VrCompInfoBoxLeft(int x, int width, int screenWidth)
{
    // The inner max keeps the upper bound from falling below 0, so a box wider than the screen
    // starts at 0. At x 790, width 100 and screen 800 the left edge is 700.
    return std::clamp(x - width / 2, 0, std::max(screenWidth - width, 0));
}
