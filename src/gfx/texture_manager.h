// Texture managers of the OpenGL renderer: textures made from 8-bit palette-indexed images,
// kept in numbered slots whose ids their owners hold. Eviction writes 0 into the owner's
// field, so the owner makes the texture again on its next draw. `COGLTextures` makes one
// power-of-two texture per slot within a memory budget; `COGLAGPTextures` lends each slot
// one of 5,184 rectangle textures made once in six size classes over one memory region.
// Main thread only (the GL context's thread).
#pragma once

#include <cstdint>
#include <vector>

inline constexpr std::uint32_t kTextureSlotsInitial = 2048;
inline constexpr std::uint32_t kTextureSlotsGrowth = 1024;
inline constexpr int kTextureStagingSize = 256;
inline constexpr int kTextureClassCount = 6;
inline constexpr int kTextureClassTotal = 5184;

// Who owns a texture, and so which field holds its slot id.
enum TextureOwnerKind : std::uint32_t
{
    kTextureOwnerNone = 0,
    kTextureOwnerFloorTile = 1, // owner points at the tile's 16-bit floor-texture id
    kTextureOwnerWallBlock = 2, // owner points at the block's 16-bit texture id
    kTextureOwnerFrame = 3,     // owner is the frame's render block: 8-byte entries, id in the second word
};

struct RenderBlockEntry
{
    std::uint32_t sizeClass;
    std::uint32_t textureId;
};
static_assert(sizeof(RenderBlockEntry) == 8);

struct ClassTextureRef
{
    std::uint32_t name;
    std::uint8_t* area; // the texture's texels inside the region
};

struct TextureSlot
{
    std::uint32_t id;       // 1-based, position id - 1, never changes
    std::uintptr_t texture; // GL name, or a ClassTextureRef* in the class manager; 0 = none
    std::uint32_t usedThisFrame;
    std::uint32_t usedLastFrame;
    std::int32_t width, height;
    std::uint32_t ownerKind;
    void* owner;
    std::uint32_t ownerIndex;
    std::uintptr_t ownerTag;
    std::uint32_t next, prev; // ids in the slot's list, 0 = none: links survive the array's growth
    // Where the texels sit in a shared page (texture is then the page's name); page -1 when
    // the slot has a texture of its own.
    std::int32_t page = -1, pageNode = -1;
    std::int32_t pageX = 0, pageY = 0;
};

// How coordinates of a slot's own texture (0 to 1 over width and height) become coordinates
// of the bound texture: s' = s0 + s * ss.
struct TextureMapping
{
    float s0, t0, ss, st;
    // A texture of its own keeps its coordinates exactly.
    float S(float s) const { return ss == 1 ? s : s0 + s * ss; }
    float T(float t) const { return st == 1 ? t : t0 + t * st; }
};

struct TextureClass
{
    int width, height, count;
    bool linear;
};
inline constexpr TextureClass kTextureClasses[kTextureClassCount] = {
    {16, 16, 512, false},   // 0
    {32, 32, 2048, false},  // 1
    {64, 64, 2048, false},  // 2
    {128, 128, 256, false}, // 3
    {160, 80, 256, true},   // 4
    {256, 256, 64, false},  // 5
};

class CVrTextures
{
  public:
    CVrTextures(std::int32_t maxWidth, std::int32_t maxHeight, std::int32_t overhead, std::int32_t budget);
    virtual ~CVrTextures();
    CVrTextures(const CVrTextures&) = delete;
    CVrTextures& operator=(const CVrTextures&) = delete;

    void Initialize(std::int32_t bytesPerTexel);
    virtual std::int32_t AllocTexture(const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                                      std::uint32_t ownerKind, void* owner, std::uint32_t ownerIndex,
                                      std::uintptr_t ownerTag);
    virtual void NewFrame();
    virtual std::int32_t GetFreeMemory(bool withReserve);
    // False, binding nothing, for an id that holds no texture.
    bool UseTexture(std::uint32_t id);
    bool IsLive(std::uint32_t id) const { return id >= 1 && id <= SlotCount() && mSlots[id - 1].texture != 0; }
    void FreeTexture(std::uint32_t id);
    void EvictTexture(TextureSlot* slot);
    void FreeAll();

    // Inspection for the drawing code and the tests.
    std::uint32_t SlotCount() const { return static_cast<std::uint32_t>(mSlots.size()); }
    const TextureSlot& Slot(std::uint32_t id) const { return mSlots[id - 1]; }
    std::int32_t Used() const { return mUsed; }
    std::int32_t Reserve() const { return mReserve; }
    std::int32_t BytesPerTexel() const { return mBytesPerTexel; }
    std::uint32_t UsedHead() const { return mUsedHead; }
    std::uint32_t UsedTail() const { return mUsedTail; }
    // The mapping of the slot bound last through UseTexture.
    const TextureMapping& BoundMapping() const { return mBoundMapping; }

  protected:
    virtual bool CreateTexture(TextureSlot* slot, const void* texels) = 0;
    virtual void DeleteTexture(TextureSlot* slot) = 0;
    virtual void BindTexture(TextureSlot* slot) = 0;
    virtual bool IsBound(TextureSlot* slot) = 0;
    virtual void ConvertPixels(std::int32_t pw, std::int32_t ph, std::int32_t width, std::int32_t height,
                               const std::uint8_t* pixels, void* out);

    TextureSlot* SlotAt(std::uint32_t id) { return id ? &mSlots[id - 1] : nullptr; }
    TextureSlot* TakeFreeSlot();
    void SetOwner(TextureSlot* slot, std::uint32_t kind, void* owner, std::uint32_t index, std::uintptr_t tag);
    void AppendUsed(TextureSlot* slot);
    void GrowSlots();

    std::int32_t mReserve = 0;
    std::int32_t mMaxWidth, mMaxHeight;
    std::int32_t mOverhead;
    std::int32_t mBudget;
    std::int32_t mBytesPerTexel = 4;
    std::vector<std::uint8_t> mStagingRaw;
    std::uint8_t* mStaging = nullptr; // 32-byte aligned inside mStagingRaw
    std::int32_t mUsed = 0;
    std::vector<TextureSlot> mSlots;
    std::uint32_t mUsedHead = 0, mUsedTail = 0;
    std::uint32_t mFreeHead = 0, mFreeTail = 0;
    TextureMapping mBoundMapping{0, 0, 1, 1};

  private:
    void ListAppend(std::uint32_t& head, std::uint32_t& tail, TextureSlot* slot);
    void ListRemove(std::uint32_t& head, std::uint32_t& tail, TextureSlot* slot);
    void ClearOwnerField(TextureSlot* slot);
};

// Rectangles of power-of-two sides in a square page of power-of-two side: a free rectangle
// splits in halves until one fits, and halves merge again when both are free.
class TexturePageSpace
{
  public:
    explicit TexturePageSpace(std::int32_t side);
    // The node of a w x h rectangle and its corner, -1 when none fits.
    std::int32_t Take(std::int32_t w, std::int32_t h, std::int32_t* x, std::int32_t* y);
    void Give(std::int32_t node);
    bool Empty() const { return mNodes[0].leaf && !mNodes[0].used; }

  private:
    struct Node
    {
        std::int32_t x, y, w, h;
        std::int32_t parent, first; // first: the first of two children
        bool leaf, used;
    };
    std::int32_t NewNode(const Node& n);
    std::vector<Node> mNodes;
    std::vector<std::int32_t> mSpare; // pairs of freed child nodes
};

// Frames and wall blocks share a few large pages, so that a scene of many small images binds
// few textures: the software rasteriser keeps a copy of its whole sampler state for every
// texture change in a frame. Floor tiles keep their own (they are filtered and clamped).
inline constexpr std::int32_t kTexturePageSide = 1024;

class COGLTextures : public CVrTextures
{
  public:
    explicit COGLTextures(std::int32_t budget);
    ~COGLTextures() override;
    std::size_t PageCount() const;

    // A texture outside the slot pool (a glyph sheet), made from 8-bit indexes through the
    // palette in the pool's own texel format; it goes with the manager. Sides are powers of two
    // and at least 4. The handle is never 0 and never reused, so a handle kept past the
    // manager's life names nothing.
    std::uint32_t CreateSheet(const std::uint8_t* indexes, std::int32_t width, std::int32_t height);
    // The GL name of a sheet of this manager, 0 when it has none by that handle.
    std::uint32_t SheetName(std::uint32_t handle) const;
    void DeleteSheet(std::uint32_t handle);

  protected:
    bool CreateTexture(TextureSlot* slot, const void* texels) override;
    void DeleteTexture(TextureSlot* slot) override;
    void BindTexture(TextureSlot* slot) override;
    bool IsBound(TextureSlot* slot) override;

  private:
    struct Sheet
    {
        std::uint32_t handle, name;
    };
    struct Page
    {
        std::uint32_t name; // 0: the page was let go
        TexturePageSpace space;
    };
    bool CreateInPage(TextureSlot* slot, const void* texels);
    std::uint32_t mBoundName = 0;
    std::uint32_t mBoundSlot = 0;
    bool mPackedPixels = false;
    std::vector<Sheet> mSheets;
    std::vector<Page> mPages;
};

class COGLAGPTextures : public CVrTextures
{
  public:
    COGLAGPTextures();
    ~COGLAGPTextures() override;
    static bool IsSupported();

    std::int32_t AllocTexture(const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                              std::uint32_t ownerKind, void* owner, std::uint32_t ownerIndex,
                              std::uintptr_t ownerTag) override;
    void NewFrame() override;
    std::int32_t GetFreeMemory(bool withReserve) override { return CVrTextures::GetFreeMemory(withReserve); }

    // The class of an image size, -1 when none fits.
    static int ClassFor(std::int32_t width, std::int32_t height);
    // The class texture that holds a slot's texels, and who owns a class texture (-1 free).
    int ClassIndexOf(std::uint32_t slotId) const;
    std::int32_t ClassOwner(int cls, int index) const { return mEntries[cls][index].owner; }
    bool Ready() const { return mRegion != nullptr; }

  protected:
    bool CreateTexture(TextureSlot* slot, const void* texels) override;
    void DeleteTexture(TextureSlot* slot) override;
    void BindTexture(TextureSlot* slot) override;
    bool IsBound(TextureSlot* slot) override;

  private:
    struct ClassTextureEntry
    {
        std::uint32_t name;
        std::int32_t owner; // slot id, -1 when free
    };
    int ChooseClassTexture(int cls);
    int ClassOfSlot(const TextureSlot* slot) const;

    std::uint32_t mBoundName = 0;
    bool mPackedPixels = false;
    std::uint32_t mTarget;
    std::uint8_t* mRegionRaw = nullptr;
    std::uint8_t* mRegion = nullptr;
    std::size_t mRegionLength = 0;
    std::uint8_t* mClassBase[kTextureClassCount] = {};
    std::vector<ClassTextureEntry> mEntries[kTextureClassCount];
    int mCursor[kTextureClassCount] = {};
};

// The reserve held back from a budget of f bytes.
std::int32_t TextureReserveFor(std::int32_t freeBytes);
