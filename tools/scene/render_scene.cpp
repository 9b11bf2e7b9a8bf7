// Scene descriptions drawn through the front: sprites from our sprite files, tiles made of
// one index, primitives, perspective and light.
#include "render_scene.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "gfx/sprites/cel_file.h"
#include "gfx/gfx_front.h"
#include "gfx/gl_context.h"
#include "gfx/gl/gl_perspective.h"
#include "gfx/gl/gl_sprites.h"
#include "gfx/gl/gl_state.h"
#include "gfx/gl/gl_tiles.h"
#include "client/draw/world_tiles.h"
#include "gfx/render_options.h"
#include "host_path.h"
#include "levels/tiles/tile_cache.h"
#include "levels/tiles/tile_projects.h"
#include "platform/process.h"
#include "platform/win32/window_paint.h"
#include "sprite_writer.h"

namespace
{
// The cel's image pointer aims into bytes, so bytes must keep its size and place for as long as
// the cel is in use. Scene holds each pair behind a unique_ptr, which keeps both addresses fixed
// while the map grows.
struct LoadedCel
{
    std::vector<std::uint8_t> bytes;
    CelFile cel{};
};

// A tile put together in memory. tile points at blocks and each block points at its own entry in
// data, so a copy of this struct would still point into the one it was copied from; Scene builds
// it in place in a deque.
struct TileData
{
    std::vector<std::vector<std::uint8_t>> data;
    std::vector<GfxTileBlock> blocks;
    GfxTile tile{};
    // Sets the pointers last, because a push_back into blocks or data may move the array. Call it
    // after the last block is added; data needs an entry for each block.
    void Finish()
    {
        for (std::size_t i = 0; i < blocks.size(); ++i)
        {
            blocks[i].data = data[i].data();
            blocks[i].dataLength = static_cast<std::uint32_t>(data[i].size());
        }
        tile.blocks = blocks.data();
        tile.blockCount = static_cast<std::int32_t>(blocks.size());
    }
};

// Only the pixels inside the diamond are stored, row after row with no margins. Row lengths grow
// by 4 up to row 7 and shrink again: 4 for row 0, 32 for row 7, 28 for row 8, 4 for row 14, which
// comes to 256 bytes for those fifteen rows.
std::vector<std::uint8_t> sDiamond(std::uint8_t index)
{
    std::vector<std::uint8_t> d;
    for (int r = 0; r < kTileDiamondRows; ++r)
        d.insert(d.end(), static_cast<std::size_t>(r <= 7 ? 4 * (r + 1) : 4 * (15 - r)), index);
    return d;
}

// Unlike the diamond, a row here carries its own run data: the pair 0 and side, then side index
// bytes, then a pair of zeros that closes the row.
std::vector<std::uint8_t> sSolidBlock(std::uint8_t index)
{
    std::vector<std::uint8_t> d;
    for (int r = 0; r < kTileBlockSide; ++r)
    {
        d.push_back(0);
        d.push_back(kTileBlockSide);
        d.insert(d.end(), kTileBlockSide, index);
        d.push_back(0);
        d.push_back(0);
    }
    return d;
}

// Owns whatever a draw call is given a pointer to. The deques matter: adding at the end leaves
// earlier elements where they are, while a vector could move them under a pointer already handed
// out.
class Scene
{
  public:
    // Everything drawn lives until the window is gone: textures name their owners' fields.
    std::map<std::string, std::unique_ptr<LoadedCel>> cels;
    std::deque<TileData> tiles;
    std::deque<DrawRequest> requests;
    std::deque<std::array<std::uint32_t, kWallLights>> lights;
    std::string base;
    // 256 entries of four bytes. The callers fill the first three of each, so the fourth stays 0.
    std::vector<std::uint8_t> palette = std::vector<std::uint8_t>(1024, 0);

    // The body runs before the members are destroyed, so the bytes under each cel still exist
    // while it is being freed.
    ~Scene()
    {
        for (auto& [name, c] : cels)
            CelCmpFreeCelFile(&c->cel);
    }

    // Finds or loads the sprite file, then adds a request for one of its frames. The key is the
    // name as the scene wrote it, so a file used on many lines is loaded once. On failure *out is
    // left alone and no request is added.
    bool Request(const std::string& file, unsigned long frame, DrawRequest** out, std::string* error)
    {
        auto it = cels.find(file);
        if (it == cels.end())
        {
            auto c = std::make_unique<LoadedCel>();
            const std::string path = file.empty() || file[0] == '/' ? file : base + "/" + file;
            std::ifstream in(path, std::ios::binary);
            if (!in)
                return Fail(error, path + ": cannot open");
            // The bytes must be complete before their address is taken for the cel in the next
            // step.
            c->bytes.assign(std::istreambuf_iterator<char>(in), {});
            c->cel.image = c->bytes.data();
            c->cel.size = static_cast<DWORD>(c->bytes.size());
            // A cel that fails here never enters the map, so the destructor frees only cels that
            // were set up.
            if (!CelCmpInitCelFile(&c->cel, nullptr, path.c_str(), __LINE__, -1))
                return Fail(error, path + ": not a plain sprite file");
            it = cels.emplace(file, std::move(c)).first;
        }
        // Frames count from 0: a file with 8 frames per direction accepts 0 to 7.
        if (frame >= it->second->cel.framesPerDirection)
            return Fail(error, file + ": no frame " + std::to_string(frame));
        // The new request starts out zeroed, and just the file and frame are set, which leaves it
        // at direction 0.
        DrawRequest& r = requests.emplace_back();
        r.celFile = &it->second->cel;
        r.frame = static_cast<DWORD>(frame);
        *out = &r;
        return true;
    }
    // Returns false so that a caller can report and leave in one statement. error must not be
    // null.
    static bool Fail(std::string* error, const std::string& why)
    {
        *error = why;
        return false;
    }
};

// A floor tile under an even light, its diamond's top-left at (x, y).
void sDrawFloor(GfxTile* tile, int x, int y, std::uint8_t level)
{
    // One step in c moves 16 right and 8 down, one step in r 16 left and 8 down. Vertex 0,0 is the
    // top corner at x + 80, y; five steps in r alone reach x, y + 40, the left corner. Each vertex
    // has the same level and ambient colour, hence the even light.
    GfxFloorVertex grid[kFloorGrid * kFloorGrid];
    for (int r = 0; r < kFloorGrid; ++r)
        for (int c = 0; c < kFloorGrid; ++c)
            grid[r * kFloorGrid + c] = {level,           gOgl.ambient[0],       gOgl.ambient[1],
                                        gOgl.ambient[2], x + 80 + 16 * (c - r), y + 8 * (r + c)};
    GfxTileArgs args{tile, 0, 0, grid, nullptr, 0, 0, 255};
    VrGfxDrawTile(&args);
}

// A wall tile in the ambient colour at one level; (x, y) is where it stands.
void sDrawWall(Scene& scene, GfxTile* tile, int x, int y, std::uint8_t level)
{
    // The level sits in the low byte, then red, green and blue. Level 0x80 with ambient FF, 40, 20
    // gives 0x2040FF80. The widening to 32 unsigned bits comes before the shifts so that blue
    // cannot land in an int's sign bit.
    const std::uint32_t light = level | std::uint32_t{gOgl.ambient[0]} << 8 |
                                std::uint32_t{gOgl.ambient[1]} << 16 | std::uint32_t{gOgl.ambient[2]} << 24;
    // The array is stored in the scene and not on the stack, so the pointer passed below stays
    // good after this function returns.
    scene.lights.push_back({light, light, light, light, light, light});
    GfxTileArgs args{tile, x, y, nullptr, scene.lights.back().data(), level, 0, 255};
    VrGfxDrawLitTile(&args);
}

// Reads n whole numbers into v, which must have room for them. A missing word, a word that is no
// number or one too large for a long ends it with false, and v may then be partly filled. Words
// after the n-th stay in the stream.
bool sNumbers(std::istringstream& in, long* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!(in >> v[i]))
            return false;
    return true;
}

// The tint is optional: with nothing left on the line the default stands and the result is true.
bool sTint(std::istringstream& in, std::uint32_t* tint)
{
    std::string t;
    *tint = 0xFFFFFFFFu;
    if (!(in >> t))
        return true;
    char* end = nullptr;
    const unsigned long v = std::strtoul(t.c_str(), &end, 16);
    // strtoul stops at the first character that is no hex digit, so the check of *end refuses a
    // word such as 12G instead of taking it as 12.
    if (*end || v > 0xFFFFFFFFul)
        return false;
    *tint = static_cast<std::uint32_t>(v);
    return true;
}

// Runs the statements in order between the caller's begin and end of the scene. State statements
// such as ambient or centre affect only the lines after them. The first bad line ends the run, and
// what was drawn before it stays in the frame, which SceneRender then does not read back.
bool sDraw(Scene& scene, std::string_view text, std::string* error, bool* perspective)
{
    std::istringstream lines{std::string(text)};
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        // Blank and comment lines are counted too, so the number in a message matches the text.
        ++number;
        // The cut comes before any parsing, so a file name cannot contain '#'.
        if (const auto hash = line.find('#'); hash != std::string::npos)
            line.resize(hash);
        std::istringstream in(line);
        std::string op;
        if (!(in >> op))
            continue;
        auto bad = [&](const std::string& why)
        { return Scene::Fail(error, "line " + std::to_string(number) + ": " + why); };
        long v[8] = {};
        std::string file;
        DrawRequest* req = nullptr;
        std::uint32_t tint = 0xFFFFFFFFu;
        // Shared start of the sprite statements: file, frame, then n numbers into v, then the
        // request. With "sprite a.dc6 3 100 200 5" the frame is 3 and v holds 100, 200, 5. The
        // stream is left just behind them, where an optional tint is read.
        auto sprite = [&](int n)
        {
            unsigned long frame = 0;
            if (!(in >> file >> frame) || !sNumbers(in, v, n))
                return bad("expected " + op + " FILE FRAME and " + std::to_string(n) + " numbers");
            std::string why;
            if (!scene.Request(file, frame, &req, &why))
                return bad(why);
            return true;
        };
        const auto I = [&](int k) { return static_cast<int>(v[k]); };
        // SceneRender has already taken these two, but they are still in the text and would
        // otherwise end up as unknown statements.
        if (op == "screen" || op == "palette")
            continue; // read before the window opened
        else if (op == "perspective")
        {
            std::string on;
            in >> on;
            if (on != "on" && on != "off")
                return bad("perspective on|off");
            *perspective = on == "on";
            // The option is set to 1 for "off" as well; perspectiveOn alone carries the choice.
            gOgl.renderState->perspectiveOption = 1;
            gOgl.renderState->perspectiveOn = *perspective;
        }
        else if (op == "centre")
        {
            if (!sNumbers(in, v, 2))
                return bad("centre MX MY");
            // A map tile is 8192 units here, so "centre 2 3" becomes 16384, 24576. Only whole
            // tiles can be given: in "centre 2.5 3" the first read takes 2 and the next fails at
            // ".5".
            VrGfxGetRenderer()->GFXSetViewCenter(static_cast<std::int32_t>(v[0] * 8192),
                                                 static_cast<std::int32_t>(v[1] * 8192));
        }
        else if (op == "ambient")
        {
            if (!sNumbers(in, v, 3))
                return bad("ambient R G B");
            VrGfxGetRenderer()->GFXSetAmbientColor(I(0), I(1), I(2));
        }
        else if (op == "light-quality")
        {
            if (!sNumbers(in, v, 1))
                return bad("light-quality N");
            gOgl.renderState->lightQuality = I(0);
        }
        else if (op == "fill")
        {
            if (!sNumbers(in, v, 6))
                return bad("fill X1 Y1 X2 Y2 INDEX MODE");
            VrGfxFillRect(I(0), I(1), I(2), I(3), I(4), I(5));
        }
        else if (op == "line")
        {
            if (!sNumbers(in, v, 6))
                return bad("line X1 Y1 X2 Y2 INDEX ALPHA");
            VrGfxDrawLine(I(0), I(1), I(2), I(3), I(4), I(5));
        }
        else if (op == "diamond")
        {
            // Equal coordinates pass; only a rectangle with its corners swapped is refused.
            if (!sNumbers(in, v, 5) || v[0] > v[2] || v[1] > v[3])
                return bad("diamond X1 Y1 X2 Y2 INDEX, in order");
            const RECT r{I(0), I(1), I(2), I(3)};
            VrGfxGetRenderer()->GFXDrawRectOutline(&r, I(4));
        }
        else if (op == "sprite")
        {
            if (!sprite(3) || !sTint(in, &tint))
                return false;
            VrGfxDrawImage(req, I(0), I(1), tint, I(2), nullptr);
        }
        else if (op == "colored")
        {
            if (!sprite(4))
                return false;
            VrGfxDrawImageColored(req, I(0), I(1), 0xFFFFFFFFu, I(2), I(3));
        }
        else if (op == "shadow")
        {
            if (!sprite(2))
                return false;
            VrGfxDrawShadow(req, I(0), I(1));
        }
        else if (op == "outline")
        {
            if (!sprite(3))
                return false;
            VrGfxDrawImageSolidColor(req, I(0), I(1), I(2));
        }
        else if (op == "rows")
        {
            if (!sprite(5))
                return false;
            VrGfxDrawImageRows(req, I(0), I(1), I(2), I(3), I(4));
        }
        else if (op == "crop")
        {
            // Seven numbers is the most a statement asks for, and v has room for eight.
            if (!sprite(7))
                return false;
            const GfxCropRect crop{I(2), I(3), I(4), I(5)};
            VrGfxDrawImageCropped(req, I(0), I(1), &crop, I(6));
        }
        else if (op == "persp")
        {
            if (!sprite(3) || !sTint(in, &tint))
                return false;
            VrGfxDrawImagePerspective(req, static_cast<std::int32_t>(v[0] * 8192),
                                      static_cast<std::int32_t>(v[1] * 8192), tint, I(2), 0, nullptr);
        }
        else if (op == "floor" || op == "wall")
        {
            // The range is checked before the casts to a byte below, where 256 would turn into 0.
            if (!sNumbers(in, v, 4) || v[2] < 0 || v[2] > 255 || v[3] < 0 || v[3] > 255)
                return bad(op + " X Y INDEX LEVEL");
            TileData& t = scene.tiles.emplace_back();
            const auto index = static_cast<std::uint8_t>(v[2]);
            const auto level = static_cast<std::uint8_t>(v[3]);
            if (op == "floor")
            {
                // 25 diamonds in five slanting rows. The block x runs from 0 (r 4, c 0) to 128 (r
                // 0, c 4) and y from 0 to 64, so with diamonds 32 pixels wide the tile is 160
                // across.
                for (int r = 0; r < 5; ++r)
                    for (int c = 0; c < 5; ++c)
                    {
                        t.data.push_back(sDiamond(index));
                        t.blocks.push_back({static_cast<std::int16_t>(64 + 16 * (c - r)),
                                            static_cast<std::int16_t>(8 * (r + c)), 0, kTileBlockFloor, nullptr,
                                            0});
                    }
                t.Finish();
                sDrawFloor(&t.tile, I(0), I(1), level);
            }
            else
            {
                // Fifteen square blocks, five across and three high. The y offsets are -32, -64
                // and -96, so the wall rises from the point it stands on.
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 5; ++c)
                    {
                        t.data.push_back(sSolidBlock(index));
                        t.blocks.push_back({static_cast<std::int16_t>(32 * c),
                                            static_cast<std::int16_t>(-32 * (r + 1)), 0, 0, nullptr, 0});
                    }
                t.tile.direction = 3;
                t.Finish();
                sDrawWall(scene, &t.tile, I(0), I(1), level);
            }
        }
        else if (op == "tile")
        {
            // v[0] to v[2] are the three keys of the tile, v[3] and v[4] its place, and v[5] the
            // level, the one number that must fit a byte.
            if (!(in >> file) || !sNumbers(in, v, 6) || v[5] < 0 || v[5] > 255)
                return bad("tile FILE ORIENTATION MAIN SUB X Y LEVEL");
            const std::string path = file[0] == '/' ? file : scene.base + "/" + file;
            const std::string name = ZoqWinPath(path);
            TileList list = {};
            if (name.empty() || !TileProjectsAddTileFile(list, name.c_str()))
                return bad(path + ": " + TileProjectsGetLastError());
            const TileRecord* found = nullptr;
            // One record is asked for, so a result other than 1 means that no tile has these keys.
            if (TileProjectsFindTiles(list, static_cast<std::uint32_t>(v[0]), static_cast<std::uint32_t>(v[1]),
                                      static_cast<std::uint32_t>(v[2]), &found, 1) != 1)
                return bad(file + ": no tile " + std::to_string(v[0]) + " " + std::to_string(v[1]) + " " +
                           std::to_string(v[2]));
            // The projects own their records; drawing only fills the record's cache fields.
            GfxTile* view = WorldTilesGetView(const_cast<TileRecord*>(found));
            const auto level = static_cast<std::uint8_t>(v[5]);
            if (v[0] == 0)
                sDrawFloor(view, I(3), I(4), level);
            else
                sDrawWall(scene, view, I(3), I(4), level);
        }
        else
            return bad("unknown statement " + op);
    }
    return true;
}

// A scratch folder for the preferences the front reads, so a picture never depends on the
// user's settings.
void sScratchPreferences()
{
    // The static keeps the folder for the whole process, so a second scene reuses it. When mkdtemp
    // fails it stays empty and the next call tries again.
    static std::string folder;
    if (!folder.empty())
        return;
    char name[] = "/tmp/mx_scene_XXXXXX";
    if (mkdtemp(name))
    {
        folder = name;
        setenv("XDG_CONFIG_HOME", name, 1);
        setenv("XDG_DATA_HOME", name, 1);
    }
}
} // namespace

// Goes through the text twice. The first pass takes the screen size and the palette, which must be
// known before the window opens; sDraw makes the second pass with the window open. The Scene lives
// in the inner block, so it is destroyed after the window but before VrGfxClose.
bool SceneRender(std::string_view text, const std::string& baseFolder, ScenePicture* out, std::string* error)
{
    int mode = 0;
    std::vector<std::uint8_t> rgb(256 * 3);
    for (int i = 0; i < 256; ++i)
        rgb[i * 3] = rgb[i * 3 + 1] = rgb[i * 3 + 2] = static_cast<std::uint8_t>(i);
    {
        std::istringstream lines{std::string(text)};
        std::string line;
        while (std::getline(lines, line))
        {
            std::istringstream in(line);
            std::string op, arg;
            in >> op >> arg;
            if (op == "screen")
            {
                if (arg != "640" && arg != "800")
                    return Scene::Fail(error, "screen 640|800");
                // Mode 1 is the 800 screen and 0 the 640 one. When the statement is repeated, the
                // last one counts.
                mode = arg == "800";
            }
            else if (op == "palette")
            {
                const std::string path = !arg.empty() && arg[0] == '/' ? arg : baseFolder + "/" + arg;
                if (!SpriteReadPalette(path, &rgb, error))
                    return false;
                // A PPM with fewer than 256 pixels gives a shorter list; the rest becomes black,
                // and the copy into the scene's palette can rely on 768 bytes.
                rgb.resize(256 * 3, 0);
            }
        }
    }
    // The last argument 0 keeps a driver the caller has already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // Has to come before VrGfxInit, since the folder must be in place when the preferences are
    // read. The variable lets a caller keep the user's own settings.
    if (!getenv("MX_SCENE_KEEP_PREFERENCES"))
        sScratchPreferences();
    GlContextSetShellHooks([] {}, nullptr);
    if (!VrGfxInit(EmuGetAppInstance(), DefWindowProc, kVideoModeOpenGL, 1))
        return Scene::Fail(error, "no OpenGL renderer");
    bool ok = false;
    if (VrGfxCreateWindow(1, mode))
    {
        Scene scene;
        scene.base = baseFolder.empty() ? "." : baseFolder;
        // Goes from three bytes a colour to four: colour 5 moves from rgb 15 to 17 into palette 20
        // to 22.
        for (int i = 0; i < 256; ++i)
            for (int k = 0; k < 3; ++k)
                scene.palette[i * 4 + k] = rgb[i * 3 + k];
        VrGfxSetPalette(scene.palette.data());
        OpenGLSetFrameSource(nullptr);
        gOgl.renderState->perspectiveOn = 0;
        gOgl.renderState->lightQuality = 0;
        // Tiles from tile files come through the tile cache, as the client draws them.
        TileCacheInit(0, TILE_CACHE_CLIENT_SIZE);
        WorldTilesInstall();
        VrGfxBeginScene(1);
        bool perspective = false;
        ok = sDraw(scene, text, error, &perspective);
        VrGfxEndScene();
        // Pixels are read only after the scene has ended and only when every statement succeeded,
        // so a failed scene leaves out as it was.
        if (ok)
        {
            VrGfxGetScreenSize(&out->width, &out->height);
            out->rgb.assign(static_cast<std::size_t>(out->width) * out->height * 3, 0);
            VrGfxReadPixels(out->rgb.data());
        }
        // A failed scene comes through here too, so the tile cache, the loader and the window are
        // taken down either way.
        TileCacheShutdown(1);
        OpenGLSetTileLoader(nullptr);
        gOgl.renderState->perspectiveOn = 0;
        VrGfxDestroyWindow();
    }
    else
        *error = "no OpenGL window";
    // Pairs with the successful VrGfxInit, so it also runs when no window could be made.
    VrGfxClose();
    return ok;
}

namespace
{
// The renderer open on an 800 x 600 window with a palette, the tile cache joined to it.
class PieceWindow
{
  public:
    // Leaves at the first step that fails. inited_ and window_ record how far it came, and the
    // destructor undoes just those steps; callers must ask ready() before drawing.
    explicit PieceWindow(const std::vector<std::uint8_t>& rgb)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (!getenv("MX_SCENE_KEEP_PREFERENCES"))
            sScratchPreferences();
        GlContextSetShellHooks([] {}, nullptr);
        if (!VrGfxInit(EmuGetAppInstance(), DefWindowProc, kVideoModeOpenGL, 1))
            return;
        inited_ = true;
        if (!VrGfxCreateWindow(1, 1))
            return;
        window_ = true;
        // A palette shorter than 256 colours is filled up with black.
        for (int i = 0; i < 256; ++i)
            for (int k = 0; k < 3; ++k)
                scene.palette[i * 4 + k] = i * 3 + k < int(rgb.size()) ? rgb[i * 3 + k] : 0;
        VrGfxSetPalette(scene.palette.data());
        OpenGLSetFrameSource(nullptr);
        gOgl.renderState->perspectiveOn = 0;
        gOgl.renderState->lightQuality = 0;
        TileCacheInit(0, TILE_CACHE_CLIENT_SIZE);
        WorldTilesInstall();
    }
    // The body takes the window down before the scene member is destroyed, the same order
    // SceneRender keeps.
    ~PieceWindow()
    {
        if (window_)
        {
            TileCacheShutdown(1);
            OpenGLSetTileLoader(nullptr);
            VrGfxDestroyWindow();
        }
        if (inited_)
            VrGfxClose();
    }
    bool ready() const { return window_; }
    Scene scene;

  private:
    bool inited_ = false, window_ = false;
};
} // namespace

// Covers the large picture with window-sized frames, draws into each the pieces that touch it, and
// adds its pixels to one sum per output square. The division waits until all frames are done.
bool SceneRenderPieces(const std::vector<ScenePiece>& floors, const std::vector<ScenePiece>& walls, int width,
                       int height, int shrink, const std::vector<std::uint8_t>& rgb, ScenePicture* out,
                       std::string* error)
{
    // With shrink at most 64 a square holds up to 4096 pixels, so a sum reaches at most 4096 * 255
    // = 1044480 and fits 32 bits easily.
    if (width <= 0 || height <= 0 || shrink < 1 || shrink > 64)
        return Scene::Fail(error, "bad picture size");
    PieceWindow window(rgb);
    if (!window.ready())
        return Scene::Fail(error, "no OpenGL renderer");
    int frameW = 0, frameH = 0;
    VrGfxGetScreenSize(&frameW, &frameH);
    // Rounds up so that a partial square at the edge still gets a pixel: width 1000 with shrink 3
    // gives 334, the last one covering a single column.
    out->width = (width + shrink - 1) / shrink;
    out->height = (height + shrink - 1) / shrink;
    std::vector<std::uint32_t> sum(std::size_t(out->width) * out->height * 3, 0);
    std::vector<std::uint32_t> count(std::size_t(out->width) * out->height, 0);
    std::vector<std::uint8_t> frame(std::size_t(frameW) * frameH * 3);
    // A wall stands up to its tallest art above its point; lower walls reach below it.
    constexpr int kWallAbove = 2048, kWallBelow = 256;
    for (int fy = 0; fy < height; fy += frameH)
        for (int fx = 0; fx < width; fx += frameW)
        {
            VrGfxBeginScene(1);
            // A piece over a frame's edge is drawn in both frames: with frames 800 wide, one at x
            // 790 appears at 790 in the first and at -10 in the second. p.y is the bottom corner,
            // so 80 is taken off for the top that sDrawFloor expects.
            for (const ScenePiece& p : floors)
                if (p.x + 160 > fx && p.x < fx + frameW && p.y > fy && p.y - 80 < fy + frameH)
                    sDrawFloor(WorldTilesGetView(p.tile), p.x - fx, p.y - 80 - fy, 255);
            // Walls pass p.y unchanged, since sDrawWall takes the point the wall stands on. The
            // order of the list is kept, so later walls are drawn over earlier ones.
            for (const ScenePiece& p : walls)
                if (p.x + 160 > fx && p.x < fx + frameW && p.y + kWallBelow > fy && p.y - kWallAbove < fy + frameH)
                    sDrawWall(window.scene, WorldTilesGetView(p.tile), p.x - fx, p.y - fy, 255);
            VrGfxEndScene();
            VrGfxReadPixels(frame.data());
            // Each wall drawn added an array. They are dropped only once the frame is finished and
            // read, when its draw calls no longer need them.
            window.scene.lights.clear();
            for (int y = 0; y < frameH && fy + y < height; ++y)
                for (int x = 0; x < frameW && fx + x < width; ++x)
                {
                    // A square may lie across two frames: with shrink 3 and frames 800 wide,
                    // square 266 takes columns 798 and 799 from one frame and 800 from the next.
                    // Hence the running sum and count.
                    const std::size_t o =
                        std::size_t((fy + y) / shrink) * out->width + std::size_t((fx + x) / shrink);
                    const std::size_t i = (std::size_t(y) * frameW + x) * 3;
                    for (int k = 0; k < 3; ++k)
                        sum[o * 3 + k] += frame[i + k];
                    ++count[o];
                }
        }
    out->rgb.resize(sum.size());
    // Adding half the count rounds to nearest: a sum of 5 over 2 pixels gives 3. Edge squares are
    // divided by the pixels they really received.
    for (std::size_t o = 0; o < count.size(); ++o)
        for (int k = 0; k < 3; ++k)
            out->rgb[o * 3 + k] =
                static_cast<std::uint8_t>(count[o] ? (sum[o * 3 + k] + count[o] / 2) / count[o] : 0);
    return true;
}

// Writes a binary PPM: a text header, then the rows as they lie in rgb.
bool SceneWritePpm(const ScenePicture& p, const std::string& path, std::string* error)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return Scene::Fail(error, path + ": cannot create");
    std::fprintf(f, "P6\n%d %d\n255\n", p.width, p.height);
    const bool wrote = std::fwrite(p.rgb.data(), 1, p.rgb.size(), f) == p.rgb.size();
    // fclose stands first in the condition so that the file is closed even after a short write. It
    // also flushes the buffer, so a full disk may show up only here.
    if (std::fclose(f) != 0 || !wrote)
        return Scene::Fail(error, path + ": write failed");
    return true;
}
