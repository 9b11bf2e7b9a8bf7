// The texture managers: the slot pool with its used and free lists, the budget and the
// eviction policy, and the two GL managers. Palette lookups happen here on the CPU (no
// palettised textures): each index becomes a texel through the renderer's palette tables.
#include "gfx/texture_manager.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <algorithm>

#include <cstdlib>
#include <cstring>

#include "gfx/gl/gl_state.h"
#include "platform/fatal.h"
#include "util/error_manager.h"

namespace
{
// Up to this much free memory TextureReserveFor keeps back a tenth; above it, half of each further
// byte.
constexpr std::int32_t kReserveKnee = 7340032; // 7 MiB
// IsSupported asks for strictly more than this, so 268435456 (2 to the 28th) is the least that
// passes.
constexpr std::uint32_t kPhysicalMemoryNeeded = 268435455;

// The process-wide turn of the class textures 0 to 3 when a whole class was in use.
struct TextureClassTurn
{
    int next;
};
// Shared by all classes and by each manager made in the process. ChooseClassTexture uses it only
// when it finds nothing free and nothing idle.
TextureClassTurn sClassTurn{0};

// Looks for name as a whole word in GL's space-separated list, so "GL_EXT_texture" is not found
// inside "GL_EXT_texture_rectangle". It needs a current GL context: without one the list is null
// and the answer is false.
bool sHasExtension(const char* name)
{
    const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!all)
        return false;
    std::size_t n = std::strlen(name);
    // A hit inside a longer name does not end the search; it goes on one character later, as the
    // whole word may still follow.
    for (const char* p = std::strstr(all, name); p; p = std::strstr(p + 1, name))
        if ((p == all || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0'))
            return true;
    return false;
}

// The bytes of one texture of class c. It is also the distance between neighbouring textures in
// the class's area, so indexes and addresses are turned into each other with it.
std::size_t sClassBytes(int c, int bytesPerTexel)
{
    return static_cast<std::size_t>(kTextureClasses[c].width) * kTextureClasses[c].height * bytesPerTexel;
}
} // namespace

// The part of the free memory that AllocTexture leaves untouched before it starts to evict.
// Initialize asks for it once, while nothing is in use.
std::int32_t TextureReserveFor(std::int32_t f)
{
    if (f <= kReserveKnee)
        return f / 10;
    // Done in 64 bits because 5 * f can pass the 32-bit range. 36700160 is 5 times the knee and
    // 734003 a tenth of it, so the two formulas meet there. For f = 17340032 the result is
    // 50000000 / 10 + 734003 = 5734003.
    std::int64_t r = (5 * static_cast<std::int64_t>(f) - 36700160) / 10 + 734003;
    return static_cast<std::int32_t>(r);
}

// Sets up the shared state only. The derived constructor must call Initialize once it knows its
// texel size.
CVrTextures::CVrTextures(std::int32_t maxWidth, std::int32_t maxHeight, std::int32_t overhead, std::int32_t budget)
    : mMaxWidth(maxWidth), mMaxHeight(maxHeight), mOverhead(overhead), mBudget(budget < 0 ? 0 : budget)
{
    // A budget below 0 (no renderer accepted, a larger frame than memory) holds nothing back:
    // each texture then evicts the rest.
    mSlots.resize(kTextureSlotsInitial);
    for (std::uint32_t i = 0; i < kTextureSlotsInitial; ++i)
    {
        mSlots[i] = TextureSlot{};
        // Ids start at 1 because 0 means "no slot" in the list links and "no texture" in the
        // owners' fields. The slot with id n is mSlots[n - 1].
        mSlots[i].id = i + 1;
        ListAppend(mFreeHead, mFreeTail, &mSlots[i]);
    }
    // Both globals are reset for each new manager; the COGLAGPTextures constructor sets them again
    // after this one has run.
    gAGPTextures = 0;
    gRectTextures = 0;
}

CVrTextures::~CVrTextures() = default;

// Sets the texel size, the staging buffer and the reserve. The AGP manager must set gAGPTextures
// before calling this: it converts straight into its own region and needs no staging.
void CVrTextures::Initialize(std::int32_t bytesPerTexel)
{
    mBytesPerTexel = bytesPerTexel;
    if (!gAGPTextures)
    {
        // The 31 spare bytes leave room to move the start up to a multiple of 32. A base that is 8
        // past such a multiple is moved on by 24, and one already on it by 0.
        mStagingRaw.assign(static_cast<std::size_t>(mMaxWidth) * mMaxHeight * bytesPerTexel + 31, 0);
        auto base = reinterpret_cast<std::uintptr_t>(mStagingRaw.data());
        mStaging = mStagingRaw.data() + ((32 - (base & 31)) & 31);
    }
    mReserve = TextureReserveFor(GetFreeMemory(false));
}

// Adds at the tail. The links hold slot ids and not pointers, and 0 ends the list in both
// directions.
void CVrTextures::ListAppend(std::uint32_t& head, std::uint32_t& tail, TextureSlot* slot)
{
    slot->next = 0;
    slot->prev = tail;
    if (tail)
        SlotAt(tail)->next = slot->id;
    else
        head = slot->id;
    tail = slot->id;
}

// Unlinks a slot that must be on the list given. A slot without a neighbour on one side must be
// that list's head or tail, and the checks catch one taken from the wrong list.
void CVrTextures::ListRemove(std::uint32_t& head, std::uint32_t& tail, TextureSlot* slot)
{
    if (slot->prev)
        SlotAt(slot->prev)->next = slot->next;
    else
    {
        MX_CHECK(head == slot->id);
        head = slot->next;
    }
    if (slot->next)
        SlotAt(slot->next)->prev = slot->prev;
    else
    {
        MX_CHECK(tail == slot->id);
        tail = slot->prev;
    }
    slot->next = slot->prev = 0;
}

// The used list runs from the least to the most recently used slot, because new and freshly bound
// textures are put at its tail. EvictTexture relies on that order.
void CVrTextures::AppendUsed(TextureSlot* slot) { ListAppend(mUsedHead, mUsedTail, slot); }

// Called when the free list is empty. The new ids continue after the old ones, so ids already
// stored in owners keep their meaning.
void CVrTextures::GrowSlots()
{
    std::uint32_t old = SlotCount();
    mSlots.resize(old + kTextureSlotsGrowth);
    for (std::uint32_t i = old; i < old + kTextureSlotsGrowth; ++i)
    {
        mSlots[i] = TextureSlot{};
        mSlots[i].id = i + 1;
        ListAppend(mFreeHead, mFreeTail, &mSlots[i]);
    }
}

// The slot returned is on neither list until the caller appends it to the used one, so an eviction
// in between cannot pick it.
TextureSlot* CVrTextures::TakeFreeSlot()
{
    if (!mFreeHead)
        GrowSlots();
    TextureSlot* slot = SlotAt(mFreeHead);
    MX_CHECK(slot != nullptr);
    ListRemove(mFreeHead, mFreeTail, slot);
    return slot;
}

// Links slot and owner both ways: the slot remembers where the owner keeps its texture id, and the
// id is written there. Eviction can then clear the owner's field. The owner's memory must stay
// valid as long as the texture lives.
void CVrTextures::SetOwner(TextureSlot* slot, std::uint32_t kind, void* owner, std::uint32_t index,
                           std::uintptr_t tag)
{
    slot->ownerKind = kind;
    if (kind == kTextureOwnerNone)
    {
        // A texture without an owner has no field to clear, and the null owner makes
        // ClearOwnerField return at once.
        slot->owner = nullptr;
        return;
    }
    if (kind == kTextureOwnerFloorTile || kind == kTextureOwnerWallBlock)
    {
        auto* field = static_cast<std::uint16_t*>(owner);
        // A field that is not 0 still names another texture. Overwriting it would leave that slot
        // pointing at a field that is no longer its own, and evicting it would wipe the new id.
        MX_CHECK(*field == 0);
        slot->owner = owner;
        *field = static_cast<std::uint16_t>(slot->id);
    }
    else if (kind == kTextureOwnerFrame)
    {
        auto* entries = static_cast<RenderBlockEntry*>(owner);
        MX_CHECK(entries[index].textureId == 0);
        slot->owner = owner;
        slot->ownerIndex = index;
        slot->ownerTag = tag;
        entries[index].textureId = slot->id;
    }
}

// Sets the owner's id back to 0, so that the owner sees its texture is gone. The kind decides
// whether the owner is a 16-bit field or an array of entries with an index.
void CVrTextures::ClearOwnerField(TextureSlot* slot)
{
    if (!slot->owner)
        return;
    if (slot->ownerKind == kTextureOwnerFloorTile || slot->ownerKind == kTextureOwnerWallBlock)
        *static_cast<std::uint16_t*>(slot->owner) = 0;
    else if (slot->ownerKind == kTextureOwnerFrame)
        static_cast<RenderBlockEntry*>(slot->owner)[slot->ownerIndex].textureId = 0;
    slot->owner = nullptr;
}

// Turns palette indexes into texels, 16-bit or 32-bit by mBytesPerTexel. The image goes to the
// bottom left of a pw x ph area; only width x height texels are written and the rest of the area
// keeps its contents.
void CVrTextures::ConvertPixels(std::int32_t pw, std::int32_t ph, std::int32_t width, std::int32_t height,
                                const std::uint8_t* pixels, void* out)
{
    MX_CHECK(pw % 4 == 0 && width % 4 == 0);
    // The image ends on the area's last row: 20 rows in an area of 32 fill rows 12 to 31. Code
    // that draws the texture has to allow for this offset.
    const std::int32_t firstRow = ph - height;
    if (mBytesPerTexel == 2)
    {
        const std::uint16_t* table = gOgl.palette16;
        auto* dst = static_cast<std::uint16_t*>(out);
        for (std::int32_t r = 0; r < height; ++r)
        {
            const std::uint8_t* s = pixels + static_cast<std::size_t>(r) * width;
            std::uint16_t* d = dst + static_cast<std::size_t>(firstRow + r) * pw;
            for (std::int32_t x = 0; x < width; ++x)
                d[x] = table[s[x]];
        }
        return;
    }
    const std::uint32_t* table = gOgl.palette32;
    auto* dst = static_cast<std::uint32_t*>(out);
    for (std::int32_t r = 0; r < height; ++r)
    {
        const std::uint8_t* s = pixels + static_cast<std::size_t>(r) * width;
        std::uint32_t* d = dst + static_cast<std::size_t>(firstRow + r) * pw;
        for (std::int32_t x = 0; x < width; ++x)
            d[x] = table[s[x]];
    }
}

// Rounds the size up to powers of two, evicts until the budget allows it, then takes a slot,
// converts the pixels, links the owner and creates the texture. Returns the slot's id.
std::int32_t CVrTextures::AllocTexture(const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                                       std::uint32_t ownerKind, void* owner, std::uint32_t ownerIndex,
                                       std::uintptr_t ownerTag)
{
    // An image of 40 x 20 gets 64 x 32. A width of 0 would leave pw at 2, which the multiple-of-4
    // check in ConvertPixels does not accept.
    std::int32_t pw = 2, ph = 1;
    while (pw < width)
        pw *= 2;
    while (ph < height)
        ph *= 2;
    MX_CHECK(pw <= mMaxWidth && ph <= mMaxHeight);
    std::int32_t need = pw * ph * mBytesPerTexel + mOverhead;
    // Evicts while the free memory, less the reserve, is too small. The loop also ends when
    // nothing is left to evict, so one texture larger than the budget is still made.
    while (GetFreeMemory(true) < need && mUsedHead)
        EvictTexture(nullptr);
    TextureSlot* slot = TakeFreeSlot();
    slot->page = -1;
    slot->width = pw;
    slot->height = ph;
    const void* texels = pixels;
    // Pixels without an owner go to GL as they are: they must already be texels in the manager's
    // format and cover the full pw x ph. The others are palette indexes and pass through the
    // staging buffer.
    if (ownerKind != kTextureOwnerNone)
    {
        ConvertPixels(pw, ph, width, height, pixels, mStaging);
        texels = mStaging;
    }
    SetOwner(slot, ownerKind, owner, ownerIndex, ownerTag);
    // A failed creation gives up one more texture and tries again. The new slot joins the used
    // list only after success, so it cannot be evicted here.
    while (!CreateTexture(slot, texels))
    {
        MX_CHECK(mUsedHead != 0);
        EvictTexture(nullptr);
    }
    // EvictTexture subtracts the same sum, worked out from the slot's rounded width and height, so
    // those must not change while the texture lives.
    mUsed += need;
    AppendUsed(slot);
    return static_cast<std::int32_t>(slot->id);
}

// Call once per frame. This frame's marks become last frame's, which is what EvictTexture and
// ChooseClassTexture look at when they choose a victim.
void CVrTextures::NewFrame()
{
    for (std::uint32_t id = mUsedHead; id; id = SlotAt(id)->next)
    {
        TextureSlot* s = SlotAt(id);
        s->usedLastFrame = s->usedThisFrame;
        s->usedThisFrame = 0;
    }
}

std::int32_t CVrTextures::GetFreeMemory(bool withReserve)
{
    // The budget is not a hard limit, so the result can be negative once the reserve is taken off
    // or a large texture was let in.
    std::int64_t f = static_cast<std::int64_t>(mBudget) - mUsed;
    if (withReserve)
        f -= mReserve;
    return static_cast<std::int32_t>(f);
}

// Binds the texture and moves it to the tail of the used list, which keeps that list in order of
// use. Returns false for an id that is no longer live, and then nothing is bound.
bool CVrTextures::UseTexture(std::uint32_t id)
{
    if (!IsLive(id))
        return false;
    TextureSlot* slot = SlotAt(id);
    BindTexture(slot);
    slot->usedThisFrame = 1;
    ListRemove(mUsedHead, mUsedTail, slot);
    AppendUsed(slot);
    return true;
}

void CVrTextures::FreeTexture(std::uint32_t id)
{
    // Ids of 0 or past the last slot are ignored. So is the id of a slot already freed, because
    // EvictTexture returns when the slot has no texture.
    if (id >= 1 && id <= SlotCount())
        EvictTexture(SlotAt(id));
}

// Frees the given slot, or with null one of its own choice: normally the oldest. The slot moves
// from the used to the free list and its owner's id becomes 0.
void CVrTextures::EvictTexture(TextureSlot* victim)
{
    if (!mUsedHead)
        return;
    if (!victim)
    {
        victim = SlotAt(mUsedHead);
        // Every texture was drawn last frame: evicting the oldest would evict them all in turn.
        if (victim->usedLastFrame)
        {
            // With every texture in use each frame, taking the newest sacrifices one texture again
            // and again and leaves the rest in place. The bound one is passed over for its
            // neighbour.
            victim = SlotAt(mUsedTail);
            if (IsBound(victim))
                victim = SlotAt(victim->prev);
        }
    }
    if (!victim || !victim->texture)
        return;
    // The order counts: DeleteTexture needs the slot's page or class data, and the size must still
    // be in the slot when mUsed is lowered.
    DeleteTexture(victim);
    ClearOwnerField(victim);
    mUsed -= victim->width * victim->height * mBytesPerTexel + mOverhead;
    ListRemove(mUsedHead, mUsedTail, victim);
    ListAppend(mFreeHead, mFreeTail, victim);
}

void CVrTextures::FreeAll()
{
    // Goes through the ids and not the used list, because each eviction moves the slot to the free
    // list and changes the links a list walk would follow.
    for (std::uint32_t id = 1; id <= SlotCount(); ++id)
        if (SlotAt(id)->texture)
            EvictTexture(SlotAt(id));
}

// Passes an overhead of 0 and the staging size as the largest width and height, so a texture of
// any accepted size fits the staging buffer.
COGLTextures::COGLTextures(std::int32_t budget) : CVrTextures(kTextureStagingSize, kTextureStagingSize, 0, budget)
{
    mPackedPixels = sHasExtension("GL_APPLE_packed_pixel");
    // Two bytes per texel for the packed 1-5-5-5 form, else four for RGBA. ConvertPixels picks its
    // palette table by this number, so it must agree with the format given to GL.
    Initialize(mPackedPixels ? 2 : 4);
}

COGLTextures::~COGLTextures()
{
    // Must run here and not in the base destructor: evicting ends in this class's DeleteTexture,
    // which uses mPages. What is left afterwards are pages and sheets, which no slot owns.
    FreeAll();
    for (const Page& page : mPages)
        if (page.name)
            glDeleteTextures(1, &page.name);
    for (const Sheet& sheet : mSheets)
        glDeleteTextures(1, &sheet.name);
}

// Makes a texture outside the slot pool: it counts against no budget, is never evicted and lives
// until DeleteSheet or the destructor. The width must be a multiple of 4 for ConvertPixels.
// Returns a handle from 1 on, or 0 when GL gives no name.
std::uint32_t COGLTextures::CreateSheet(const std::uint8_t* indexes, std::int32_t width, std::int32_t height)
{
    // The counter is static, so a handle from an earlier manager does not match a sheet of a later
    // one.
    static std::uint32_t sLastHandle = 0;
    std::vector<std::uint8_t> texels(static_cast<std::size_t>(width) * height * mBytesPerTexel);
    ConvertPixels(width, height, width, height, indexes, texels.data());
    GLuint name = 0;
    glGenTextures(1, &name);
    if (!name)
        return 0;
    // The bind below replaces the current texture, so the remembered name no longer holds.
    mBoundName = 0;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    if (mPackedPixels)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV,
                     texels.data());
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB5_A1, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    mSheets.push_back({++sLastHandle, name});
    return sLastHandle;
}

// Gives the GL name for a handle, or 0 for a handle that is unknown or already deleted.
std::uint32_t COGLTextures::SheetName(std::uint32_t handle) const
{
    for (const Sheet& sheet : mSheets)
        if (sheet.handle == handle)
            return sheet.name;
    return 0;
}

void COGLTextures::DeleteSheet(std::uint32_t handle)
{
    for (std::size_t i = 0; i < mSheets.size(); ++i)
        if (mSheets[i].handle == handle)
        {
            // GL drops the binding of a deleted texture and may give its name out again, so the
            // remembered name must not outlive it.
            if (mBoundName == mSheets[i].name)
                mBoundName = 0;
            glDeleteTextures(1, &mSheets[i].name);
            mSheets.erase(mSheets.begin() + static_cast<std::ptrdiff_t>(i));
            // Handles are unique, and the erase has shifted the later sheets down, so the loop
            // stops here.
            return;
        }
}

// Divides a square page into rectangles by halving. The nodes form a binary tree in one array: a
// leaf is free or used, any other node has its two halves at first and first + 1. The root starts
// as one free leaf with parent -1. The side must be a power of two for the halves to fit exactly.
TexturePageSpace::TexturePageSpace(std::int32_t side)
{
    mNodes.push_back({0, 0, side, side, -1, -1, true, false});
}

std::int32_t TexturePageSpace::NewNode(const Node& n)
{
    mNodes.push_back(n);
    return static_cast<std::int32_t>(mNodes.size() - 1);
}

// Finds a place of w x h, both powers of two no larger than the page, and writes its corner to x
// and y. Returns the node, which the caller keeps for Give, or -1 when no free leaf is large
// enough.
std::int32_t TexturePageSpace::Take(std::int32_t w, std::int32_t h, std::int32_t* x, std::int32_t* y)
{
    // The smallest free leaf that holds it, so that large rectangles stay whole for large images.
    std::int32_t best = -1;
    for (std::size_t i = 0; i < mNodes.size(); ++i)
    {
        const Node& n = mNodes[i];
        // Nodes of a merged pair still look like free leaves, so their parent of -2 is what keeps
        // them out. Among leaves of equal area the lowest index wins.
        if (n.leaf && !n.used && n.parent != -2 && n.w >= w && n.h >= h &&
            (best < 0 ||
             n.w * n.h < mNodes[static_cast<std::size_t>(best)].w * mNodes[static_cast<std::size_t>(best)].h))
            best = static_cast<std::int32_t>(i);
    }
    if (best < 0)
        return -1;
    // Each turn halves the leaf and goes on with its first half; the second stays free. A 64 x 32
    // request in a 256 x 256 leaf goes through 256 x 128, 128 x 128, 128 x 64 and 64 x 64 to 64 x
    // 32.
    while (mNodes[static_cast<std::size_t>(best)].w > w || mNodes[static_cast<std::size_t>(best)].h > h)
    {
        // A copy and not a reference, because NewNode below appends to the array this node is in.
        const Node n = mNodes[static_cast<std::size_t>(best)];
        // Cuts the side that is further from its goal, counted as a ratio, and never one that
        // already fits. For 256 x 128 against 64 x 32 both ratios are 4, and a tie cuts the width.
        const bool cutWidth = n.w > w && (n.h == h || n.w / w >= n.h / h);
        Node a{n.x, n.y, cutWidth ? n.w / 2 : n.w, cutWidth ? n.h : n.h / 2, best, -1, true, false};
        Node b = a;
        if (cutWidth)
            b.x += a.w;
        else
            b.y += a.h;
        std::int32_t first;
        if (!mSpare.empty())
        {
            // mSpare holds the first index of merged pairs. Reusing them keeps the two halves next
            // to each other and the array from growing; writing the whole node also replaces the
            // -2 mark.
            first = mSpare.back();
            mSpare.pop_back();
            mNodes[static_cast<std::size_t>(first)] = a;
            mNodes[static_cast<std::size_t>(first) + 1] = b;
        }
        else
        {
            first = NewNode(a);
            NewNode(b);
        }
        mNodes[static_cast<std::size_t>(best)].leaf = false;
        mNodes[static_cast<std::size_t>(best)].first = first;
        best = first;
    }
    mNodes[static_cast<std::size_t>(best)].used = true;
    *x = mNodes[static_cast<std::size_t>(best)].x;
    *y = mNodes[static_cast<std::size_t>(best)].y;
    return best;
}

// Frees a rectangle and joins free halves as far up as possible. A node out of range or not in use
// is ignored, so giving one back twice in a row has no effect.
void TexturePageSpace::Give(std::int32_t node)
{
    if (node < 0 || static_cast<std::size_t>(node) >= mNodes.size() ||
        !mNodes[static_cast<std::size_t>(node)].used)
        return;
    mNodes[static_cast<std::size_t>(node)].used = false;
    for (std::int32_t p = mNodes[static_cast<std::size_t>(node)].parent; p >= 0;
         p = mNodes[static_cast<std::size_t>(p)].parent)
    {
        Node& parent = mNodes[static_cast<std::size_t>(p)];
        const Node& a = mNodes[static_cast<std::size_t>(parent.first)];
        const Node& b = mNodes[static_cast<std::size_t>(parent.first) + 1];
        // If one half is split or used the parent stays split, so no ancestor above it can be
        // joined either. When the last rectangle comes back, the joins reach the root and the page
        // is one free leaf again.
        if (!a.leaf || a.used || !b.leaf || b.used)
            break;
        // parent -2 marks the pair as spare, out of every search
        mNodes[static_cast<std::size_t>(parent.first)].parent = -2;
        mNodes[static_cast<std::size_t>(parent.first) + 1].parent = -2;
        mSpare.push_back(parent.first);
        parent.leaf = true;
        parent.first = -1;
    }
}

// Counts the live pages. A page that was let go keeps its place in mPages with name 0 and is left
// out.
std::size_t COGLTextures::PageCount() const
{
    std::size_t n = 0;
    for (const Page& p : mPages)
        n += p.name != 0;
    return n;
}

// Puts the image into the first page with room, or into a new page when none has any. Returns
// false only when GL gives no name for a new page, and AllocTexture then evicts and tries again.
bool COGLTextures::CreateInPage(TextureSlot* slot, const void* texels)
{
    std::int32_t x = 0, y = 0, node = -1;
    std::size_t index = 0;
    for (; index < mPages.size(); ++index)
        if (mPages[index].name && (node = mPages[index].space.Take(slot->width, slot->height, &x, &y)) >= 0)
            break;
    if (node < 0)
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        if (!name)
            return false;
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        // Only the storage is made here, without texels. Images are written into their own
        // rectangles later.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB5_A1, kTexturePageSide, kTexturePageSide, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        // A page let go leaves its place for the next one.
        index = static_cast<std::size_t>(
            std::find_if(mPages.begin(), mPages.end(), [](const Page& p) { return !p.name; }) - mPages.begin());
        // Slots keep their page as an index into mPages, so entries are never erased, only emptied
        // and filled again. Erasing one would make other slots point at the wrong page.
        if (index == mPages.size())
            mPages.push_back({name, TexturePageSpace(kTexturePageSide)});
        else
            mPages[index] = {name, TexturePageSpace(kTexturePageSide)};
        node = mPages[index].space.Take(slot->width, slot->height, &x, &y);
        // A new page is one free leaf, and CreateTexture sends only images no larger than a page
        // here, so the first Take has to succeed.
        MX_CHECK(node >= 0);
    }
    // The page's GL name is shared by all images in it. DeleteTexture and IsBound therefore look
    // at slot->page before they treat this name as the slot's own.
    slot->texture = mPages[index].name;
    slot->page = static_cast<std::int32_t>(index);
    slot->pageNode = node;
    slot->pageX = x;
    slot->pageY = y;
    glBindTexture(GL_TEXTURE_2D, mPages[index].name);
    if (mPackedPixels)
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, slot->width, slot->height, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV,
                        texels);
    else
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, slot->width, slot->height, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    return true;
}

// Frames and wall blocks that fit share pages; floor tiles, ownerless textures and larger images
// get a GL texture each. AllocTexture has set slot->page to -1, and it stays so for the second
// group.
bool COGLTextures::CreateTexture(TextureSlot* slot, const void* texels)
{
    if ((slot->ownerKind == kTextureOwnerFrame || slot->ownerKind == kTextureOwnerWallBlock) &&
        slot->width <= kTexturePageSide && slot->height <= kTexturePageSide)
        return CreateInPage(slot, texels);
    GLuint name = 0;
    glGenTextures(1, &name);
    if (!name)
        return false;
    slot->texture = name;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    if (mPackedPixels)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, slot->width, slot->height, 0, GL_BGRA,
                     GL_UNSIGNED_SHORT_1_5_5_5_REV, texels);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB5_A1, slot->width, slot->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texels);
    return true;
}

// For an image in a page only its rectangle is given back, since deleting the GL texture would
// take its neighbours too. A texture of its own is deleted at once.
void COGLTextures::DeleteTexture(TextureSlot* slot)
{
    if (slot->texture && slot->page >= 0)
    {
        Page& page = mPages[static_cast<std::size_t>(slot->page)];
        page.space.Give(slot->pageNode);
        // The last page stays for the next image rather than being made again.
        if (page.space.Empty() && PageCount() > 1)
        {
            if (mBoundName == page.name)
                mBoundName = 0;
            glDeleteTextures(1, &page.name);
            page.name = 0;
        }
        slot->texture = 0;
        slot->page = -1;
        return;
    }
    if (slot->texture)
    {
        GLuint name = static_cast<GLuint>(slot->texture);
        glDeleteTextures(1, &name);
        slot->texture = 0;
    }
}

// Records what is bound for IsBound and EvictTexture, and sets the mapping that drawing must apply
// to its texture coordinates.
void COGLTextures::BindTexture(TextureSlot* slot)
{
    mBoundName = static_cast<std::uint32_t>(slot->texture);
    mBoundSlot = slot->id;
    if (slot->page >= 0)
    {
        constexpr float kPage = kTexturePageSide;
        // Corner and size as fractions of the page: with a side of 512, an image 64 wide at pageX
        // 128 starts at 0.25 and spans 0.125. A texture of its own uses the full 0 to 1.
        mBoundMapping = {static_cast<float>(slot->pageX) / kPage, static_cast<float>(slot->pageY) / kPage,
                         static_cast<float>(slot->width) / kPage, static_cast<float>(slot->height) / kPage};
    }
    else
        mBoundMapping = {0, 0, 1, 1};
    glBindTexture(GL_TEXTURE_2D, mBoundName);
}

// Images in one page have the same GL name, so there only the slot id tells which one was bound
// last.
bool COGLTextures::IsBound(TextureSlot* slot)
{
    return slot->page >= 0 ? mBoundSlot == slot->id : mBoundName == slot->texture;
}

// Tells whether COGLAGPTextures can be used: three extensions and enough physical memory. It needs
// a current GL context. Missing system information counts as not supported.
bool COGLAGPTextures::IsSupported()
{
    glGetString(GL_RENDERER);
    if (!sHasExtension("GL_APPLE_client_storage") || !sHasExtension("GL_APPLE_texture_range") ||
        !sHasExtension("GL_EXT_texture_rectangle"))
        return false;
    const SystemInfo* info = ErrorManagerGetSystemInfo();
    return info && info->physicalMemory > kPhysicalMemoryNeeded;
}

// Returns the first class in table order that holds the size in both directions, or -1 when none
// does. The order of kTextureClasses therefore decides which class an image gets.
int COGLAGPTextures::ClassFor(std::int32_t width, std::int32_t height)
{
    for (int c = 0; c < kTextureClassCount; ++c)
        if (kTextureClasses[c].width >= width && kTextureClasses[c].height >= height)
            return c;
    return -1;
}

// Makes every texture up front, in classes of fixed size, each tied to its own piece of one memory
// region. Later allocations only lend these out. The budget is 0 because space is found by
// evicting within a class and not by counting bytes.
COGLAGPTextures::COGLAGPTextures() : CVrTextures(kTextureStagingSize, kTextureStagingSize, 0, 0)
{
    mPackedPixels = sHasExtension("GL_APPLE_packed_pixel");
    // Must come before Initialize, which makes no staging buffer when this is set, and after the
    // base constructor, which clears it.
    gAGPTextures = 1;
    gRectTextures = 1;
    mTarget = GL_TEXTURE_RECTANGLE;
    Initialize(mPackedPixels ? 2 : 4);
    std::size_t sizes[kTextureClassCount];
    std::size_t total = 0;
    for (int c = 0; c < kTextureClassCount; ++c)
    {
        // Rounds up to whole blocks of 4096 with at least 32 bytes to spare, as 4127 is 4095 + 32.
        // A class of 4064 bytes takes 4096, one of exactly 4096 takes 8192.
        sizes[c] = (sClassBytes(c, mBytesPerTexel) * kTextureClasses[c].count + 4127) / 4096 * 4096;
        total += sizes[c];
    }
    mRegionLength = total + 4096;
    // Moving the start to a multiple of 4096 uses up at most 4095 bytes, so the 8192 extra ones
    // still leave more than mRegionLength after it.
    mRegionRaw = static_cast<std::uint8_t*>(std::calloc(total + 8192, 1));
    // Without the region the manager has no texels to lend: every allocation is refused.
    if (!mRegionRaw)
        return;
    auto base = reinterpret_cast<std::uintptr_t>(mRegionRaw);
    mRegion = mRegionRaw + ((4096 - (base & 4095)) & 4095);
    std::size_t offset = 0;
    for (int c = 0; c < kTextureClassCount; ++c)
    {
        // Since mRegion and all sizes are multiples of 4096, each class starts on such a boundary
        // too.
        mClassBase[c] = mRegion + offset;
        offset += sizes[c];
    }
    // One batch of names is handed out in class order through next. kTextureClassTotal must be the
    // sum of all class counts, or the loop below would run past the names.
    std::vector<GLuint> names(kTextureClassTotal);
    glGenTextures(kTextureClassTotal, names.data());
    std::size_t next = 0;
    GLenum format = mPackedPixels ? GL_BGRA : GL_RGBA;
    GLenum type = mPackedPixels ? GL_UNSIGNED_SHORT_1_5_5_5_REV : GL_UNSIGNED_BYTE;
    for (int c = 0; c < kTextureClassCount; ++c)
    {
        const TextureClass& k = kTextureClasses[c];
        mEntries[c].resize(static_cast<std::size_t>(k.count));
        for (int j = 0; j < k.count; ++j)
        {
            ClassTextureEntry& e = mEntries[c][static_cast<std::size_t>(j)];
            e.name = names[next++];
            // An owner of -1 means free; otherwise it is the id of the slot that has the texture.
            e.owner = -1;
            glBindTexture(mTarget, e.name);
            GLint filter = k.linear ? GL_LINEAR : GL_NEAREST;
            glTexParameteri(mTarget, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(mTarget, GL_TEXTURE_MAG_FILTER, filter);
            glTexParameteri(mTarget, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(mTarget, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            // Texture j of a class belongs to piece j of the class's area for good. CreateTexture
            // later replaces only the texels, never the size or format.
            glTexImage2D(mTarget, 0, GL_RGB5_A1, k.width, k.height, 0, format, type,
                         mClassBase[c] + static_cast<std::size_t>(j) * sClassBytes(c, mBytesPerTexel));
        }
    }
}

COGLAGPTextures::~COGLAGPTextures()
{
    // Evicting frees the ClassTextureRef of each used slot and needs mEntries, so it comes first.
    // The region goes last, after the textures that were made from it. Without a region the lists
    // are empty and free gets a null pointer, which it ignores.
    FreeAll();
    for (auto& entries : mEntries)
        for (auto& e : entries)
            glDeleteTextures(1, &e.name);
    glFlush();
    std::free(mRegionRaw);
}

// Picks a texture of class c and evicts its present owner, so the index returned is free. It
// prefers a free texture, then the first one found that was not drawn last frame, and last one by
// turn.
int COGLAGPTextures::ChooseClassTexture(int c)
{
    const int n = kTextureClasses[c].count;
    int remembered = -1;
    int chosen = -1;
    for (int probe = 0; probe < n; ++probe)
    {
        // The search starts after the last choice and goes once round: with 8 textures and the
        // cursor at 6 it looks at 7, 0, 1 and so on up to 6.
        mCursor[c] = (mCursor[c] + 1) % n;
        const ClassTextureEntry& e = mEntries[c][static_cast<std::size_t>(mCursor[c])];
        if (e.owner == -1)
        {
            chosen = mCursor[c];
            break;
        }
        if (remembered < 0 && !SlotAt(static_cast<std::uint32_t>(e.owner))->usedLastFrame)
            remembered = mCursor[c];
    }
    bool wholeClassBusy = false;
    if (chosen < 0)
        chosen = remembered;
    if (chosen < 0)
    {
        // The turn goes through 0 to 3 whatever the class, so each class must have at least 4
        // textures.
        chosen = sClassTurn.next;
        sClassTurn.next = (sClassTurn.next + 1) % 4;
        wholeClassBusy = true;
    }
    mCursor[c] = chosen;
    ClassTextureEntry& e = mEntries[c][static_cast<std::size_t>(chosen)];
    if (e.owner != -1)
    {
        // The texture was drawn last frame: the GPU may still read the texels we overwrite.
        if (wholeClassBusy)
            glFinish();
        EvictTexture(SlotAt(static_cast<std::uint32_t>(e.owner)));
    }
    return chosen;
}

// Replaces the base version: no staging and no budget loop, as the class decides what is evicted.
// The image must fit a class and must have an owner, and its pixels are palette indexes.
std::int32_t COGLAGPTextures::AllocTexture(const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                                           std::uint32_t ownerKind, void* owner, std::uint32_t ownerIndex,
                                           std::uintptr_t ownerTag)
{
    MX_CHECK(mRegion != nullptr);
    int c = ClassFor(width, height);
    MX_CHECK(c >= 0);
    MX_CHECK(ownerKind != kTextureOwnerNone);
    const TextureClass& k = kTextureClasses[c];
    // Chosen before a slot is taken, so that a slot freed by the eviction is already back on the
    // free list.
    int index = ChooseClassTexture(c);
    TextureSlot* slot = TakeFreeSlot();
    SetOwner(slot, ownerKind, owner, ownerIndex, ownerTag);
    // The slot gets the size of the class and not of the image. ClassOfSlot finds the class again
    // from it, and EvictTexture subtracts the same number of bytes that is added below.
    slot->width = k.width;
    slot->height = k.height;
    std::uint8_t* area = mClassBase[c] + static_cast<std::size_t>(index) * sClassBytes(c, mBytesPerTexel);
    auto* ref = new ClassTextureRef{mEntries[c][static_cast<std::size_t>(index)].name, area};
    // In this manager slot->texture is a pointer to a heap record with the GL name and the area,
    // not a GL name. DeleteTexture frees the record.
    slot->texture = reinterpret_cast<std::uintptr_t>(ref);
    // Writes straight into the texture's area. The image is placed at the bottom left of the
    // class-sized texture, so an image smaller than the class does not start at row 0.
    ConvertPixels(k.width, k.height, width, height, pixels, area);
    CreateTexture(slot, area);
    mUsed += k.width * k.height * mBytesPerTexel + mOverhead;
    AppendUsed(slot);
    return static_cast<std::int32_t>(slot->id);
}

// Uploads the area into the lent texture and marks the texture as taken. AllocTexture must have
// set the slot's size and record before this call; nothing is created in GL.
bool COGLAGPTextures::CreateTexture(TextureSlot* slot, const void* texels)
{
    auto* ref = reinterpret_cast<ClassTextureRef*>(slot->texture);
    int c = ClassOfSlot(slot);
    glBindTexture(mTarget, ref->name);
    glTexSubImage2D(mTarget, 0, 0, 0, slot->width, slot->height, mPackedPixels ? GL_BGRA : GL_RGBA,
                    mPackedPixels ? GL_UNSIGNED_SHORT_1_5_5_5_REV : GL_UNSIGNED_BYTE, texels);
    // The index follows from the distance to the class's start: with 65536 bytes per texture, an
    // area 196608 bytes in is number 3.
    auto index = static_cast<std::size_t>((ref->area - mClassBase[c]) /
                                          static_cast<std::ptrdiff_t>(sClassBytes(c, mBytesPerTexel)));
    mEntries[c][index].owner = static_cast<std::int32_t>(slot->id);
    return true;
}

// Works because the slot has the size of its class. An earlier class that could hold this size
// would also have held the image and been chosen for it, so ClassFor gives the same class again.
int COGLAGPTextures::ClassOfSlot(const TextureSlot* slot) const
{
    int c = ClassFor(slot->width, slot->height);
    MX_CHECK(c >= 0);
    return c;
}

// Gives the texture's index within its class, or -1 for a slot without a texture. Indexes of
// different classes overlap, so it means something only together with the class.
int COGLAGPTextures::ClassIndexOf(std::uint32_t slotId) const
{
    const TextureSlot& slot = Slot(slotId);
    if (!slot.texture)
        return -1;
    auto* ref = reinterpret_cast<const ClassTextureRef*>(slot.texture);
    int c = ClassOfSlot(&slot);
    return static_cast<int>((ref->area - mClassBase[c]) /
                            static_cast<std::ptrdiff_t>(sClassBytes(c, mBytesPerTexel)));
}

void COGLAGPTextures::DeleteTexture(TextureSlot* slot)
{
    MX_CHECK(slot && slot->texture);
    auto* ref = reinterpret_cast<ClassTextureRef*>(slot->texture);
    int c = ClassOfSlot(slot);
    std::ptrdiff_t index =
        (ref->area - mClassBase[c]) / static_cast<std::ptrdiff_t>(sClassBytes(c, mBytesPerTexel));
    MX_CHECK(index >= 0 && index < kTextureClasses[c].count);
    // Marking the entry as free is all that happens on the GL side: the texture stays and is lent
    // out again by ChooseClassTexture.
    mEntries[c][static_cast<std::size_t>(index)].owner = -1;
    delete ref;
    slot->texture = 0;
}

void COGLAGPTextures::BindTexture(TextureSlot* slot)
{
    mBoundName = reinterpret_cast<ClassTextureRef*>(slot->texture)->name;
    glBindTexture(mTarget, mBoundName);
}

// Each class texture has one slot at a time, so comparing names is enough here. A slot without a
// texture is never bound, and the test also keeps the null record from being read.
bool COGLAGPTextures::IsBound(TextureSlot* slot)
{
    return slot->texture && mBoundName == reinterpret_cast<ClassTextureRef*>(slot->texture)->name;
}

void COGLAGPTextures::NewFrame()
{
    // After the marks have moved on, each slot on the used list must still have its record,
    // because BindTexture reads the GL name through it.
    CVrTextures::NewFrame();
    for (std::uint32_t id = mUsedHead; id; id = SlotAt(id)->next)
        MX_CHECK(SlotAt(id)->texture != 0);
}
