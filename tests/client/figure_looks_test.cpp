// The hero's figure as the client's copy of its items names it: each layer's variant from the
// body armour's tiers and the items in the hands, on the head and on the shield arm, as the
// server moves them; the layer colours of a coloured item.
#include "client_items_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "client/looks/cof_cache.h"
#include "client/looks/draw_request.h"
#include "client/draw/unit_draw.h"
#include "client/looks/unit_gfx_info.h"
#include "client/units/client_looks.h"
#include "base/archive/archive.h"
#include "host_path.h"
#include "model/items/equipment_rules.h"
#include "model/items/item_palettes.h"
#include "tables/composit.h"
#include "tables/items/item_sets.h"
#include "tables/items/items.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

// A component file with every player layer, in every direction and frame.
bool sAnyCof(const char*, Bytes* out)
{
    constexpr std::uint8_t kLayers[] = {0, 1, 2, 3, 4, 5, 6, 7};
    constexpr int kFrames = 2, kDirections = 16;
    Bytes b(28, 0);
    b[0] = sizeof kLayers, b[1] = kFrames, b[2] = kDirections, b[3] = 20;
    b[24] = 0, b[25] = 1; // rate 256
    for (std::uint8_t c : kLayers)
        b.insert(b.end(), {c, 0, 1, 0, 5, 'h', 't', 'h', 0});
    b.insert(b.end(), kFrames, 0);
    for (int i = 0; i < kDirections * kFrames; ++i)
        b.insert(b.end(), std::begin(kLayers), std::end(kLayers));
    *out = b;
    return true;
}

std::string sWord(DWORD w)
{
    std::string s;
    for (int i = 0; i < 4; ++i)
        if (const char c = static_cast<char>(w >> (8 * i)); c && c != ' ')
            s += c;
    return s;
}

constexpr std::int32_t kHead = 1, kTorso = 3, kRight = 4, kLeft = 5, kGloves = 10;
constexpr std::int32_t kDeath = 0, kNeutral = 1, kDead = 17;
} // namespace

class FigureLooks : public ClientItems
{
  protected:
    void SetUp() override
    {
        ClientItems::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(GfxInitTokenTables());
        GfxSetCofFileReader(sAnyCof);
        CItemsInstallUnitLooks();
    }
    void TearDown() override
    {
        GfxFreeUnitGfx(player_);
        GfxFreePlayerCofBank();
        GfxSetCofFileReader(nullptr);
        GfxSetUnitLooks(GfxUnitLooks{});
        GfxSetColourMapSource(nullptr);
        ClientItems::TearDown();
    }
    // The server equips the item and the client hears of it; usable unless said (the test's hero
    // meets no requirements, and the copy keeps the mark the server sent).
    Unit* Wear(const char* code, std::int32_t bodyLoc, bool usable = true)
    {
        Unit* item = OnCursor(code);
        int reason = 0;
        EXPECT_EQ(ItemModeEquipItem(game_, owner_, item->unitId, bodyLoc, 1, &reason), 1) << code;
        Deliver();
        if (Unit* copy = CItemRecord(FindUnit(item->unitId, CUNIT_ITEM)))
            ItemsSetFlag(copy, ITEMFLAG_REQS_UNMET, usable ? 0 : 1);
        return item;
    }
    void TakeOff(std::int32_t bodyLoc)
    {
        Unit* item = InventoryGetItemAtBodyLoc(owner_->inventory, bodyLoc);
        int reason = 0;
        ASSERT_EQ(ItemModeUnequipToCursor(game_, owner_, bodyLoc, 0, &reason), 1);
        Deliver();
        ASSERT_TRUE(DropCursor(item));
    }
    // The variant token the layer is drawn with, "(none)" when it is not drawn.
    std::string Variant(std::int32_t component, std::int32_t mode)
    {
        DrawRequest r{};
        std::int32_t row = -2;
        if (!GfxBuildUnitDrawRequest(&r, player_, 0, 0, &row, component, mode))
            return "(none)";
        return sWord(r.style);
    }
};

// A table over what is worn: each case's items go on in order, then every listed layer is named
// as the item or the armour tier asks, and everything comes off again.
TEST_F(FigureLooks, EachLayerIsNamedByTheArmourTierOrTheItemWorn)
{
    struct Piece
    {
        const char* code;
        std::int32_t bodyLoc;
    };
    struct Expect
    {
        std::int32_t component, mode;
        const char* variant;
    };
    struct Case
    {
        const char* what;
        std::vector<Piece> wear;
        std::vector<Expect> layers;
    };
    const std::vector<Case> cases = {
        {"naked", {}, {{1, kNeutral, "lit"}, {2, kNeutral, "lit"}, {3, kNeutral, "lit"}, {0, kNeutral, "lit"}}},
        {"a quilted armour is the first tier", {{"qui", kTorso}}, {{1, kNeutral, "lit"}, {4, kNeutral, "lit"}}},
        {"a chain mail the second",
         {{"chn", kTorso}},
         {{1, kNeutral, "med"}, {2, kNeutral, "med"}, {3, kNeutral, "med"}, {4, kNeutral, "med"}}},
        {"a field plate the third, but not in death or dead",
         {{"fld", kTorso}},
         {{1, kNeutral, "hvy"}, {2, kNeutral, "hvy"}, {1, kDeath, "lit"}, {3, kDead, "lit"}}},
        {"a bow is drawn in the left hand, the right holds nothing of it",
         {{"sbw", kRight}},
         {{6, kNeutral, "sbw"}, {5, kNeutral, "lit"}}},
        {"a sword and a shield", {{"lsd", kRight}, {"buc", kLeft}}, {{5, kNeutral, "lsd"}, {7, kNeutral, "buc"}}},
        {"a sword in the left hand is the weapon in use",
         {{"lsd", kLeft}},
         {{5, kNeutral, "lsd"}, {6, kNeutral, "lit"}}},
        {"a shield alone", {{"buc", kLeft}}, {{7, kNeutral, "buc"}, {5, kNeutral, "lit"}}},
        {"a crossbow in both hands", {{"lxb", kRight}}, {{5, kNeutral, "lxb"}, {6, kNeutral, "lxb"}}},
        {"a cap on the head", {{"cap", kHead}}, {{0, kNeutral, "cap"}}},
        {"gloves are not drawn on the head", {{"lgl", kGloves}}, {{0, kNeutral, "lit"}}},
    };
    for (const Case& c : cases)
    {
        for (const Piece& p : c.wear)
            ASSERT_NE(Wear(p.code, p.bodyLoc), nullptr) << c.what;
        for (const Expect& e : c.layers)
            EXPECT_EQ(Variant(e.component, e.mode), e.variant)
                << c.what << ": component " << e.component << " mode " << e.mode;
        for (auto p = c.wear.rbegin(); p != c.wear.rend(); ++p)
            TakeOff(p->bodyLoc);
        EXPECT_EQ(Variant(1, kNeutral), "lit") << c.what << ": all off again";
    }
}

// A broken body armour is drawn in the plainest tier and a broken item shows nothing of itself;
// a set item's colour on the figure is its set row's, drawn through the item colour files.
TEST_F(FigureLooks, BrokenItemsShowNothingAndAColouredItemKeepsItsColour)
{
    Unit* mail = Wear("fld", kTorso);
    Unit* sword = Wear("lsd", kRight);
    ASSERT_EQ(Variant(1, kNeutral), "hvy");
    ASSERT_EQ(Variant(5, kNeutral), "lsd");
    for (Unit* broken : {mail, sword})
        ItemsSetFlag(CItemRecord(FindUnit(broken->unitId, CUNIT_ITEM)), ITEMFLAG_BROKEN, 1);
    EXPECT_EQ(Variant(1, kNeutral), "lit");
    EXPECT_EQ(Variant(5, kNeutral), "lit");
    EXPECT_EQ(GfxGetLayerPalette(player_, 5, 2), 2) << "no colour of its own";
    TakeOff(kRight);

    // A set sword whose row colours the figure: the packed colour goes to the layer's palette.
    auto* row = const_cast<SetItemsRecord*>(DataTblsGetSetItemsRecord(0));
    ASSERT_NE(row, nullptr);
    std::int32_t baseRow = -1;
    auto* base = const_cast<ItemsRecord*>(DataTblsGetItemRecordByCode(CompositCode("lsd "), &baseRow));
    ASSERT_NE(base, nullptr);
    const std::int8_t savedTransform = base->nTransform;
    const std::uint8_t savedColour = row->nChrTransform;
    base->nTransform = 5, row->nChrTransform = 3;
    Unit* set = OnCursor("lsd");
    ItemsSetQuality(set, ITEM_QUALITY_SET);
    ItemsSetQualityIndex(set, 0);
    int reason = 0;
    ASSERT_EQ(ItemModeEquipItem(game_, owner_, set->unitId, kRight, 1, &reason), 1);
    Deliver();
    Unit* copy = CItemRecord(FindUnit(set->unitId, CUNIT_ITEM));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ItemsGetQuality(copy), ITEM_QUALITY_SET);
    ItemsSetFlag(copy, ITEMFLAG_REQS_UNMET, 0);
    EXPECT_EQ(GfxGetLayerPalette(player_, 5, 2), 5 * 32 + 3);
    base->nTransform = savedTransform, row->nChrTransform = savedColour;

    // The drawn layer takes that variant's remap from the item colour files; a player's layer
    // without an item colour keeps the renderer's palette.
    const char* bin = std::getenv("MX_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    HZARCHIVE archive = nullptr;
    ASSERT_TRUE(ZFileOpenArchive(ZoqWinPath((std::filesystem::path(bin) / "Morvex II Game Data").string()).c_str(),
                                 100, 0, &archive));
    ASSERT_TRUE(ItemPalettesLoadAll(archive));
    const GfxColourMapSource maps = GfxGetColourMapSource();
    ASSERT_NE(maps, nullptr);
    EXPECT_NE(maps(player_, 5 * 32 + 3), nullptr);
    EXPECT_EQ(maps(player_, 5 * 32 + 3), ItemPalettesGetTransform(5, 3));
    EXPECT_EQ(maps(player_, 2), nullptr);
    ItemPalettesFreeAll();
    ZFileCloseArchive(archive);
}
