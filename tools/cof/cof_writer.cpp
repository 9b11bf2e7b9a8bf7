// Component files from their text description, and back.
#include "cof_writer.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "gfx/sprites/cof_file.h"
#include "platform/byte_order.h"

namespace
{
// The index is the component number stored in the file, so the order here is part of the format:
// "SH" is 7 and "S1" is 8.
const char* kTokens[COF_COMPONENTS] = {"HD", "TR", "LG", "RA", "LA", "RH", "LH", "SH",
                                       "S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8"};

// The whole word must be a decimal number within low and high. On failure *out keeps its value, so
// a caller's default survives a refused word. The empty word needs its own test, since strtol
// stops at its terminator just as it does after a good number.
bool sNumber(const std::string& w, long low, long high, long* out)
{
    char* end = nullptr;
    const long n = std::strtol(w.c_str(), &end, 10);
    if (w.empty() || *end || n < low || n > high)
        return false;
    *out = n;
    return true;
}

// Tokens match in upper case only; otherwise a number from 0 to 15 is taken as the component
// itself. Gives -1 when neither fits.
int sComponent(const std::string& w)
{
    for (int i = 0; i < COF_COMPONENTS; ++i)
        if (w == kTokens[i])
            return i;
    long n = 0;
    return sNumber(w, 0, COF_COMPONENTS - 1, &n) ? static_cast<int>(n) : -1;
}

struct Layer
{
    int component = 0;
    bool shadow = false, select = false, transparent = false;
    // Written to the file even for a layer without a "mode" option.
    int mode = 5;
    std::string wclass;
};
} // namespace

const char* CofComponentToken(int component)
{
    return component >= 0 && component < COF_COMPONENTS ? kTokens[component] : "?";
}

// Works in two stages: the statements are gathered into locals, then the bytes are laid out once
// all counts are known. That lets directions, frames and framedata come in whichever order the
// text has them. Use *file only after a true result, as the last checks run when it has already
// been filled.
bool CofBuild(std::string_view description, std::vector<std::uint8_t>* file, std::string* error)
{
    // Zero stands for "not given" in directions and frames, since the statements accept nothing
    // below 1.
    long directions = 0, frames = 0, rate = 256;
    long box[4] = {};
    std::vector<Layer> layers;
    std::vector<long> frameData;
    std::vector<int> allOrder;
    struct One
    {
        long d, f;
        std::vector<int> order;
    };
    std::vector<One> orders;
    // The braces matter: with parentheses this would declare a function named in.
    std::istringstream in{std::string(description)};
    std::string line;
    int number = 0;
    // Reads number by reference, so the message names the line being read at the time of the call.
    auto fail = [&](const std::string& why)
    {
        *error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, line))
    {
        ++number;
        std::istringstream ws(line);
        std::vector<std::string> w;
        for (std::string s; ws >> s;)
            w.push_back(s);
        // Emptiness is tested first because w[0] needs a word; the word itself has at least one
        // character, as >> yields no empty ones.
        if (w.empty() || w[0][0] == '#')
            continue;
        const std::string& k = w[0];
        // A known statement with a wrong word count or a value out of range matches none of these
        // tests and drops through to "cannot read" at the end of the loop.
        if (k == "directions" && w.size() == 2 && sNumber(w[1], 1, COF_MAX_DIRECTIONS, &directions))
            continue;
        if (k == "frames" && w.size() == 2 && sNumber(w[1], 1, 255, &frames))
            continue;
        if (k == "rate" && w.size() == 2 && sNumber(w[1], -0x7FFFFFFF, 0x7FFFFFFF, &rate))
            continue;
        if (k == "box" && w.size() == 5)
        {
            for (int i = 0; i < 4; ++i)
                if (!sNumber(w[1 + i], -0x7FFFFFFF, 0x7FFFFFFF, &box[i]))
                    return fail("box takes four numbers");
            continue;
        }
        if (k == "layer" && w.size() >= 2)
        {
            Layer l;
            if ((l.component = sComponent(w[1])) < 0)
                return fail("no component " + w[1]);
            for (std::size_t i = 2; i < w.size(); ++i)
            {
                long n = 0;
                if (w[i] == "shadow")
                    l.shadow = true;
                else if (w[i] == "select")
                    l.select = true;
                else if (w[i] == "mode" && i + 1 < w.size() && sNumber(w[i + 1], 0, 255, &n))
                {
                    // Naming a mode is what makes the layer transparent; there is no separate
                    // option for it.
                    l.transparent = true;
                    l.mode = static_cast<int>(n);
                    // Steps over the number, which would otherwise be read as the next option.
                    ++i;
                }
                else if (w[i] == "wclass" && i + 1 < w.size() && w[i + 1].size() <= 3)
                    l.wclass = w[++i];
                else
                    return fail("unknown layer option " + w[i]);
            }
            if (layers.size() >= COF_COMPONENTS)
                return fail("more than 16 layers");
            layers.push_back(l);
            continue;
        }
        if (k == "framedata")
        {
            // A later framedata line replaces an earlier one instead of adding to it.
            frameData.clear();
            for (std::size_t i = 1; i < w.size(); ++i)
            {
                long n = 0;
                if (!sNumber(w[i], 0, 255, &n))
                    return fail("frame bytes are 0 to 255");
                frameData.push_back(n);
            }
            continue;
        }
        if (k == "order")
        {
            std::vector<int> order;
            std::size_t from = 1;
            // A negative direction marks an order meant for the whole file.
            long d = -1, f = -1;
            if (w.size() >= 2 && w[1] == "at")
            {
                // These are only the format's limits; the file's own counts may not be known yet,
                // so they are tested after the whole text is read.
                if (w.size() < 4 || !sNumber(w[2], 0, COF_MAX_DIRECTIONS - 1, &d) || !sNumber(w[3], 0, 254, &f))
                    return fail("order at DIR FRAME COMPONENT...");
                from = 4;
            }
            for (std::size_t i = from; i < w.size(); ++i)
            {
                const int c = sComponent(w[i]);
                if (c < 0)
                    return fail("no component " + w[i]);
                order.push_back(c);
            }
            if (order.size() != layers.size())
                return fail("an order names every layer once: " + std::to_string(layers.size()) + " components");
            // Single orders are kept apart and laid over the general one at the end, so their
            // place in the text relative to it does not matter. A later general order replaces an
            // earlier one.
            if (d < 0)
                allOrder = order;
            else
                orders.push_back({d, f, order});
            continue;
        }
        return fail("cannot read \"" + line + "\"");
    }
    // The comma operator sets the message and then yields false as the result.
    if (!directions || !frames || layers.empty())
        return *error = "a file needs directions, frames and at least one layer", false;
    if (!frameData.empty() && frameData.size() != std::size_t(frames))
        return *error = "framedata gives " + std::to_string(frameData.size()) + " bytes for " +
                        std::to_string(frames) + " frames",
               false;
    if (allOrder.empty())
        for (const Layer& l : layers)
            allOrder.push_back(l.component);
    const std::size_t L = layers.size();
    std::vector<std::uint8_t>& out = *file;
    // Header, layer records, one byte a frame, then the order table. With 2 layers, 8 directions
    // and 10 frames the last two parts take 10 and 160 bytes. The zero fill supplies default frame
    // bytes and whatever is not written below.
    out.assign(COF_HEADER_SIZE + COF_LAYER_SIZE * L + frames + std::size_t(directions) * frames * L, 0);
    out[0] = static_cast<std::uint8_t>(L);
    out[1] = static_cast<std::uint8_t>(frames);
    out[2] = static_cast<std::uint8_t>(directions);
    out[3] = COF_VERSION;
    for (int i = 0; i < 4; ++i)
        WriteLe32(&out[8 + 4 * i], static_cast<std::uint32_t>(box[i]));
    WriteLe32(&out[24], static_cast<std::uint32_t>(rate));
    for (std::size_t i = 0; i < L; ++i)
    {
        std::uint8_t* p = &out[COF_HEADER_SIZE + COF_LAYER_SIZE * i];
        p[0] = static_cast<std::uint8_t>(layers[i].component);
        p[1] = layers[i].shadow;
        p[2] = layers[i].select;
        p[3] = layers[i].transparent;
        p[4] = static_cast<std::uint8_t>(layers[i].mode);
        // Copies just the characters given, at most 3; the zero fill pads a shorter token.
        std::memcpy(p + 5, layers[i].wclass.data(), layers[i].wclass.size());
    }
    const std::size_t frameAt = COF_HEADER_SIZE + COF_LAYER_SIZE * L, orderAt = frameAt + frames;
    for (std::size_t i = 0; i < frameData.size(); ++i)
        out[frameAt + i] = static_cast<std::uint8_t>(frameData[i]);
    // Rows run by direction, then frame, L bytes each. With 4 layers and 10 frames, direction 2
    // frame 3 starts 4 * (2 * 10 + 3) = 92 bytes into the table.
    for (long d = 0; d < directions; ++d)
        for (long f = 0; f < frames; ++f)
            for (std::size_t i = 0; i < L; ++i)
                out[orderAt + L * (std::size_t(d) * frames + f) + i] = static_cast<std::uint8_t>(allOrder[i]);
    for (const One& o : orders)
    {
        // Without this test the write below could land in another direction's rows or past the end
        // of the buffer.
        if (o.d >= directions || o.f >= frames)
            return *error = "an order names direction " + std::to_string(o.d) + " frame " + std::to_string(o.f) +
                            " past the file",
                   false;
        for (std::size_t i = 0; i < L; ++i)
            out[orderAt + L * (std::size_t(o.d) * frames + o.f) + i] = static_cast<std::uint8_t>(o.order[i]);
    }
    // The finished bytes go through the file reader, which returns a reason on refusal and null on
    // success.
    CofFile check{};
    if (const char* why = CofFileOpen(out.data(), out.size(), &check))
        return *error = why, false;
    return true;
}

// Spells out every default, so the text is longer than a handwritten one: 8 directions of 10
// frames give 80 order lines.
bool CofDescribe(const std::uint8_t* bytes, std::size_t size, std::string* text, std::string* error)
{
    CofFile f{};
    if (const char* why = CofFileOpen(bytes, size, &f))
        return *error = why, false;
    std::ostringstream o;
    o << "directions " << f.directions << "\nframes " << f.frames << "\nrate " << f.rate << "\nbox " << f.boxLeft
      << ' ' << f.boxRight << ' ' << f.boxTop << ' ' << f.boxBottom << "\n";
    // Layers must come before the orders, because CofBuild counts an order's components against
    // the layers it has already read.
    for (int i = 0; i < f.layers; ++i)
    {
        const CofLayer l = CofGetLayer(f, i);
        o << "layer " << CofComponentToken(l.component);
        if (l.shadow)
            o << " shadow";
        if (l.selectable)
            o << " select";
        // Printed for transparent layers only, since reading "mode" back would turn transparency
        // on.
        if (l.transparent)
            o << " mode " << int(l.drawMode);
        std::string w(l.weaponClass);
        // Padding blanks could not survive the text, which is split at blanks; a class of nothing
        // but blanks is left out.
        while (!w.empty() && w.back() == ' ')
            w.pop_back();
        if (!w.empty())
            o << " wclass " << w;
        o << "\n";
    }
    o << "framedata";
    for (int i = 0; i < f.frames; ++i)
        o << ' ' << int(CofFrameBytes(f)[i]);
    o << "\n";
    for (int d = 0; d < f.directions; ++d)
        for (int fr = 0; fr < f.frames; ++fr)
        {
            o << "order at " << d << ' ' << fr;
            const std::uint8_t* row = CofLayerOrder(f, d, fr);
            for (int i = 0; i < f.layers; ++i)
                o << ' ' << CofComponentToken(row[i]);
            o << "\n";
        }
    *text = o.str();
    return true;
}

// Records are appended as the files pass, so after a failure out still holds those before the
// refused one. An empty list gives an empty result and true.
bool CofBundle(const std::vector<CofBundleFile>& files, std::vector<std::uint8_t>* out, std::string* error)
{
    out->clear();
    for (const CofBundleFile& f : files)
    {
        // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, which keeps the
        // whole path.
        std::string base = f.path.substr(f.path.find_last_of("/\\") + 1);
        // The extension's four characters include its dot: "BAR1HTH.COF" has 11 characters, so dot
        // is 7 and the name just fits.
        const std::size_t dot = base.size() >= 4 ? base.size() - 4 : std::string::npos;
        if (dot == std::string::npos || base[dot] != '.' || dot == 0 || dot >= 8)
        {
            *error = f.path + ": the name must be 1 to 7 characters and a four-character extension";
            return false;
        }
        base.resize(dot);
        // The unsigned char cast keeps tolower defined for characters above 127.
        for (char& c : base)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        CofFile cof{};
        if (const char* why = CofFileOpen(f.bytes.data(), f.bytes.size(), &cof))
        {
            *error = f.path + ": " + why;
            return false;
        }
        std::uint8_t header[24] = {};
        const auto n = static_cast<std::uint32_t>(f.bytes.size());
        // Low byte first: a size of 300 is stored as 2C 01 00 00.
        for (int i = 0; i < 4; ++i)
            header[8 + i] = static_cast<std::uint8_t>(n >> (8 * i));
        // At most 7 characters go in from byte 12, so zeros always follow the name.
        std::memcpy(header + 12, base.data(), base.size());
        out->insert(out->end(), header, header + sizeof header);
        out->insert(out->end(), f.bytes.begin(), f.bytes.end());
    }
    return true;
}
