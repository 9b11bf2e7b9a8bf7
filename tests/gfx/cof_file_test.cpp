// The component-file reader: a good file's fields and order rows, and every way a file can
// point past its end or past the component tables refused at open.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gfx/sprites/cof_file.h"
#include "platform/byte_order.h"

namespace
{
// L layers (components 0..L-1, layer 1 transparent with mode 3 and class "1hs"), F frames, D
// directions, the order reversed in direction 1.
std::vector<std::uint8_t> Cof(int L, int F, int D)
{
    // The parts follow one another: header, layer records, one byte per frame, then the order rows
    // with one byte per layer for each frame of each direction. The zero fill stands for every
    // field not set below.
    std::vector<std::uint8_t> b(COF_HEADER_SIZE + COF_LAYER_SIZE * L + F + std::size_t(D) * F * L, 0);
    b[0] = std::uint8_t(L);
    b[1] = std::uint8_t(F);
    b[2] = std::uint8_t(D);
    b[3] = COF_VERSION;
    WriteLe32(&b[8], std::uint32_t(-30));
    WriteLe32(&b[24], 128);
    for (int i = 0; i < L; ++i)
    {
        std::uint8_t* p = &b[COF_HEADER_SIZE + COF_LAYER_SIZE * i];
        p[0] = std::uint8_t(i);
        if (i == 1)
        {
            p[3] = 1;
            p[4] = 3;
            std::memcpy(p + 5, "1hs", 3);
        }
    }
    const std::size_t order = COF_HEADER_SIZE + COF_LAYER_SIZE * L + F;
    for (int d = 0; d < D; ++d)
        for (int f = 0; f < F; ++f)
            for (int i = 0; i < L; ++i)
                b[order + std::size_t(L) * (d * F + f) + i] = std::uint8_t(d == 1 ? L - 1 - i : i);
    // Rows run by direction, then by frame. With three layers, direction 1 holds 2, 1, 0 and the
    // others 0, 1, 2, so a reader that mixes up the directions is noticed.
    return b;
}
} // namespace

TEST(CofFileTest, AGoodFileGivesItsLayersAndOrders)
{
    const auto b = Cof(3, 10, 8);
    CofFile f{};
    // Null means success; anything else is a refusal.
    ASSERT_EQ(CofFileOpen(b.data(), b.size(), &f), nullptr);
    EXPECT_EQ(f.layers, 3);
    EXPECT_EQ(f.frames, 10);
    EXPECT_EQ(f.directions, 8);
    EXPECT_EQ(f.boxLeft, -30);
    EXPECT_EQ(f.rate, 128);
    const CofLayer l = CofGetLayer(f, 1);
    // The file holds "1hs" and a zero byte, and the zero is read as a blank, so the class always
    // has four characters.
    EXPECT_STREQ(l.weaponClass, "1hs ");
    EXPECT_STREQ(CofGetLayer(f, 0).weaponClass, "    ") << "an empty class reads as four blanks";
    EXPECT_EQ(CofComponentDrawMode(f, 1), 3);
    // Layer 0 has its transparency byte clear, so its mode byte is not used and the opaque mode is
    // given.
    EXPECT_EQ(CofComponentDrawMode(f, 0), 5) << "opaque";
    EXPECT_EQ(CofComponentDrawMode(f, 9), 5) << "not listed";
    EXPECT_EQ(CofFindComponent(f, 2), 2);
    EXPECT_EQ(CofFindComponent(f, 7), -1);
    EXPECT_EQ(CofLayerOrder(f, 1, 9)[0], 2);
    EXPECT_EQ(CofLayerOrder(f, 0, 9)[0], 0);
    // Direction 8 and frame 10 are each one past the last, the nearest wrong values.
    EXPECT_EQ(CofLayerOrder(f, 8, 0), nullptr);
    EXPECT_EQ(CofLayerOrder(f, 0, 10), nullptr);
    for (auto [i, d, game] :
         {std::tuple{1, 8, 8}, std::tuple{3, 4, 48}, std::tuple{31, 32, 62}, std::tuple{0, 1, 0}})
        EXPECT_EQ(CofDirectionToGame(i, d), game);
}

TEST(CofFileTest, FilesThatPointPastTheirEndOrTheTablesAreRefused)
{
    const auto good = Cof(3, 10, 8);
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    // The cuts fall at each part's edge: nothing at all, inside the header's last word, one byte
    // short of the layers, no order rows, and one byte short of the whole.
    for (std::size_t cut : {std::size_t(0), std::size_t(27), COF_HEADER_SIZE + 9 * 3 - 1,
                            COF_HEADER_SIZE + 27 + 10, good.size() - 1})
        cases.push_back({"cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + long(cut))});
    auto with = [&](std::size_t at, std::uint8_t v)
    {
        auto b = good;
        b[at] = v;
        return b;
    };
    cases.push_back({"version 19", with(3, 19)});
    cases.push_back({"no directions", with(2, 0)});
    cases.push_back({"65 directions", with(2, 65)});
    cases.push_back({"no frames", with(1, 0)});
    cases.push_back({"no layers", with(0, 0)});
    cases.push_back({"17 layers", with(0, 17)});
    // Layer records are 9 bytes, so this is the first byte of layer 1, its component.
    cases.push_back({"a layer of component 16", with(COF_HEADER_SIZE + 9, 16)});
    cases.push_back({"an order naming component 16", with(good.size() - 1, 16)});
    // A fourth layer would need 9 bytes for its record and 80 more in the order rows, which the
    // file doesn't have.
    cases.push_back({"a layer count the file is too short for", with(0, 4)});
    for (const Case& c : cases)
    {
        CofFile f{};
        EXPECT_NE(CofFileOpen(c.bytes.data(), c.bytes.size(), &f), nullptr) << c.what;
    }
    // The largest counts allowed, which also use component 15, the highest one; a limit set one
    // too low would refuse this file.
    const auto most = Cof(16, 1, 64);
    CofFile f{};
    EXPECT_EQ(CofFileOpen(most.data(), most.size(), &f), nullptr) << "16 layers and 64 directions are fine";
}
