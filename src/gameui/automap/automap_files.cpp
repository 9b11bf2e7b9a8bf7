/*
 * Keeps the map cells a character has revealed on disk, as a small index that ties map seeds to
 * four slots and one data file per slot. Work is done on byte images in memory: a load or save
 * picks the slot, reads its data file, walks or extends one layer's chain in the image, and writes
 * the image back when it has changed. The parsing, chain and append functions touch only such
 * images; the functions after them add paths, disk access and the cell trees. Those share one
 * state, so the character, the map keys and the art frame counts must be set before a layer is
 * loaded or saved.
 */
#include "gameui/automap/automap_files.h"

#include <cstdio>
#include <cstring>

#include "base/atomic_file.h"
#include "gameui/automap/automap_cells.h"
#include "platform/byte_order.h"
#include "platform/path.h"
#include "util/folders.h"
#include "util/log_thread.h"
#include "util/names.h"

namespace
{
// The state shared by the path, load and save functions. While enabled is false no path is built
// and no file is touched.
struct FilesState
{
    std::string name, realm;
    bool enabled = false;
    std::uint32_t mapSeed = 0, objectKey = 0;
    std::uint32_t frames[AUTOMAP_ART_KINDS] = {};
} sFiles;

// A folder's posix form, ending in '/' so names can follow.
std::string sPosixFolder(const std::string& win)
{
    char out[1200];
    if (WinPathToPosixPath(win.c_str(), out, sizeof out) != MAC_NO_ERR || !out[0])
        return std::string();
    std::string s(out);
    if (s.back() != '/')
        s += '/';
    return s;
}

// Reads at most limit + 1 bytes, so an oversize file shows as one; false when it cannot be opened.
bool sReadFile(const std::string& path, std::size_t limit, std::vector<std::uint8_t>* out)
{
    out->clear();
    FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::uint8_t buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && out->size() <= limit)
        out->insert(out->end(), buffer, buffer + n);
    std::fclose(f);
    return true;
}

bool sWriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::string why;
    if (AtomicWriteFile(path, bytes.data(), bytes.size(), &why))
        return true;
    LogMessage("the automap file is not written: %s", why.c_str());
    return false;
}

bool sFits(std::uint64_t end, std::size_t size) { return end <= size; }

// Walks the tree in order, left, node, right, and packs only cells not yet saved, so a record
// holds just what is new. Each cell is cel, x and y as little-endian 16-bit words; an x of -2
// becomes FE FF and comes back as -2 through the int16 cast in AutomapReadLayer.
void sPack(const AutomapCellNode* t, std::vector<std::uint8_t>& out)
{
    if (!t)
        return;
    sPack(t->left, out);
    if (!t->saved)
    {
        std::uint8_t c[6];
        WriteLe16(c, static_cast<std::uint16_t>(t->cel));
        WriteLe16(c + 2, static_cast<std::uint16_t>(t->x));
        WriteLe16(c + 4, static_cast<std::uint16_t>(t->y));
        out.insert(out.end(), c, c + 6);
    }
    sPack(t->right, out);
}

// Called only once the data file has been written. After a failed write the cells stay unsaved and
// go into the next record instead.
void sMarkSaved(AutomapCellNode* t)
{
    if (!t)
        return;
    t->saved = 1;
    sMarkSaved(t->left);
    sMarkSaved(t->right);
}
} // namespace

bool AutomapParseIndex(const std::uint8_t* bytes, std::size_t size, AutomapFileIndex* out, std::string* why)
{
    // Copying into a zeroed buffer lets a short or absent index be read without running past its
    // end; the missing fields read as 0.
    std::uint8_t b[AUTOMAP_INDEX_BYTES] = {};
    if (bytes && size)
        std::memcpy(b, bytes, size < sizeof b ? size : sizeof b);
    out->version = ReadLe32(b);
    out->nextSlot = ReadLe32(b + 4);
    for (int i = 0; i < AUTOMAP_FILE_SLOTS; ++i)
        out->seeds[i] = ReadLe32(b + 8 + 4 * i);
    // The length is tested first, since a short index would otherwise be reported as a version
    // mismatch because of its zero filling.
    const char* reason = size < AUTOMAP_INDEX_BYTES             ? "the index is shorter than 24 bytes"
                         : out->version != AUTOMAP_FILE_VERSION ? "the index is of another version"
                         : out->nextSlot >= AUTOMAP_FILE_SLOTS  ? "the index's next slot is not 0 to 3"
                                                                : nullptr;
    if (why && reason)
        *why = reason;
    return !reason;
}

// The layout AutomapParseIndex reads back: version at 0, next slot at 4, seeds at 8, 12, 16 and
// 20.
void AutomapIndexToBytes(const AutomapFileIndex& index, std::uint8_t out[AUTOMAP_INDEX_BYTES])
{
    WriteLe32(out, index.version);
    WriteLe32(out + 4, index.nextSlot);
    for (int i = 0; i < AUTOMAP_FILE_SLOTS; ++i)
        WriteLe32(out + 8 + 4 * i, index.seeds[i]);
}

// Decides only; the caller deletes the files and writes the index that the result asks for. A
// known seed keeps its slot and changes nothing, so returning to a map does not alter which slot
// is replaced next.
AutomapSlotChoice AutomapChooseSlot(const std::uint8_t* bytes, std::size_t size, std::uint32_t mapSeed)
{
    AutomapSlotChoice c;
    if (!AutomapParseIndex(bytes, size, &c.index, nullptr))
    {
        // With no usable index nothing tells which map a data file belongs to, so all four are
        // marked for deletion (mask 0xF). The current map takes slot 0 and the next new one will
        // take slot 1.
        c.index.version = AUTOMAP_FILE_VERSION;
        c.index.nextSlot = 1;
        c.index.seeds[0] = mapSeed;
        c.slot = 0;
        c.deleteMask = 0xF;
        c.writeIndex = true;
        return c;
    }
    for (int i = 0; i < AUTOMAP_FILE_SLOTS; ++i)
        if (c.index.seeds[i] == mapSeed)
        {
            c.slot = i;
            return c;
        }
    // Slots are reused in turn. With nextSlot 3, a new seed takes slot 3, the mask is 8 so the
    // former map's data goes, and nextSlot wraps to 0.
    c.slot = static_cast<int>(c.index.nextSlot);
    c.index.seeds[c.slot] = mapSeed;
    c.deleteMask = 1u << c.slot;
    c.index.nextSlot = (c.index.nextSlot + 1) % AUTOMAP_FILE_SLOTS;
    c.writeIndex = true;
    return c;
}

AutomapChain AutomapWalkChain(const std::vector<std::uint8_t>& file, std::uint32_t layer)
{
    AutomapChain chain;
    if (layer >= AUTOMAP_FILE_LAYERS || file.size() < AUTOMAP_LAYER_INDEX_BYTES)
        return chain;
    const std::size_t size = file.size();
    // Byte offset of the word that led to the record being looked at: first the layer's index
    // entry (layer 2 is at 8), then the link of the last sound record. Clearing it drops the bad
    // record and keeps those before it.
    std::size_t word = layer * 4;
    // Records are appended, so every link points past the record it is read from: the walk
    // ends within the file however the links were changed.
    std::uint64_t end = AUTOMAP_LAYER_INDEX_BYTES;
    std::uint32_t r = ReadLe32(file.data() + word);
    auto cut = [&](const char* why)
    {
        chain.cut = true;
        chain.cutWord = word;
        chain.why = why;
    };
    while (r)
    {
        // A record at 400 with 12 bytes of lists ends at 444, so a link of 432 from it is refused.
        // Since each accepted record starts at or after the end of the last, the chain cannot
        // loop.
        if (r < end || !sFits(std::uint64_t(r) + AUTOMAP_RECORD_HEADER_BYTES, size))
        {
            cut(r < end ? "a link points back into an earlier record or the index"
                        : "a link points past the file's end");
            break;
        }
        const std::uint8_t* h = file.data() + r;
        AutomapRecordInfo info;
        info.offset = r;
        info.link = ReadLe32(h);
        info.layer = ReadLe32(h + 4);
        info.artKind = ReadLe32(h + 8);
        info.objectKey = ReadLe32(h + 12);
        // Four 32-bit sizes can add up to more than 32 bits hold; a wrapped total could pass the
        // end check below.
        std::uint64_t total = 0;
        bool multiple = true;
        for (int i = 0; i < 4; ++i)
        {
            info.sizes[i] = ReadLe32(h + 16 + 4 * i);
            total += info.sizes[i];
            multiple = multiple && info.sizes[i] % AUTOMAP_CELL_BYTES == 0;
        }
        if (info.layer != layer)
        {
            cut("a record of another layer is in the chain");
            break;
        }
        if (!multiple)
        {
            cut("a list size is not a multiple of 6");
            break;
        }
        end = std::uint64_t(r) + AUTOMAP_RECORD_HEADER_BYTES + total;
        if (!sFits(end, size))
        {
            cut("a list runs past the file's end");
            break;
        }
        chain.records.push_back(info);
        // Moves on only after every check has passed. The link is a record's first word, so the
        // record's offset is also the link's.
        word = r;
        r = info.link;
    }
    return chain;
}

// Only the link is cleared. The records behind it keep their bytes in the file but can no longer
// be reached, and the file does not shrink.
void AutomapCutChain(std::vector<std::uint8_t>& file, std::size_t word)
{
    if (word + 4 <= file.size())
        WriteLe32(file.data() + word, 0);
}

bool AutomapReadLayer(std::vector<std::uint8_t>& file, std::uint32_t layer, std::uint32_t objectKey,
                      const std::uint32_t frames[4], std::vector<AutomapFileCell> out[4], std::string* why)
{
    AutomapChain chain = AutomapWalkChain(file, layer);
    bool changed = false;
    if (chain.cut)
    {
        AutomapCutChain(file, chain.cutWord);
        changed = true;
        if (why && why->empty())
            *why = chain.why;
    }
    for (const AutomapRecordInfo& rec : chain.records)
    {
        std::size_t at = rec.offset + AUTOMAP_RECORD_HEADER_BYTES;
        for (int list = 0; list < 4; ++list)
        {
            const std::size_t n = rec.sizes[list] / AUTOMAP_CELL_BYTES;
            const std::size_t start = at;
            // Advanced before the list can be skipped or abandoned, so the next list still starts
            // at the right byte.
            at += rec.sizes[list];
            if (list == AUTOMAP_TREE_UNITS && rec.objectKey != objectKey)
                continue;
            // Only the town list is checked against the record's own art kind; the other three are
            // checked against kind 0.
            const std::uint32_t kind = list == AUTOMAP_TREE_TOWN ? rec.artKind : 0;
            // An art that is not there (no file) checks nothing: its cels are kept, never drawn.
            const bool known = kind < std::uint32_t(AUTOMAP_ART_KINDS);
            const std::uint32_t limit = known ? frames[kind] : 0;
            // An unknown art kind leaves limit at 0 with the check on, so its first cel is
            // refused. A known kind with 0 frames turns the check off, and with 100 frames cels 0
            // to 99 pass.
            const bool check = !known || limit > 0;
            for (std::size_t i = 0; i < n; ++i)
            {
                const std::uint8_t* c = file.data() + start + i * AUTOMAP_CELL_BYTES;
                const auto cel = static_cast<std::int16_t>(ReadLe16(c));
                if (check && (cel < 0 || static_cast<std::uint32_t>(cel) >= limit))
                {
                    // A record that already ends the chain has nothing to cut, so the image is not
                    // reported as changed and the caller does not rewrite the file for it.
                    if (ReadLe32(file.data() + rec.offset))
                    {
                        AutomapCutChain(file, rec.offset);
                        changed = true;
                    }
                    if (why && why->empty())
                        *why = "a cel has no frame in its art";
                    break;
                }
                out[list].push_back(
                    {cel, static_cast<std::int16_t>(ReadLe16(c + 2)), static_cast<std::int16_t>(ReadLe16(c + 4))});
            }
        }
    }
    return changed;
}

// For layer 2 and an empty image, a first record with 18 bytes of cells goes to 400, the word at 8
// becomes 400 and the image grows to 450. A second one with 6 bytes goes to 450, the word at 400
// becomes 450 and the image grows to 488.
bool AutomapAppendRecord(std::vector<std::uint8_t>& file, std::uint32_t layer, std::uint32_t artKind,
                         std::uint32_t objectKey, const std::vector<std::uint8_t> lists[4])
{
    if (layer >= AUTOMAP_FILE_LAYERS || file.size() > AUTOMAP_DATA_FILE_MAX)
        return false;
    // A short file has no index worth keeping; its bytes would lie under the new index.
    if (file.size() < AUTOMAP_LAYER_INDEX_BYTES)
        file.assign(AUTOMAP_LAYER_INDEX_BYTES, 0);
    const AutomapChain chain = AutomapWalkChain(file, layer);
    if (chain.cut)
        AutomapCutChain(file, chain.cutWord);
    const std::size_t e = file.size();
    if (e > 0xFFFFFFFFu - AUTOMAP_RECORD_HEADER_BYTES)
        return false;
    // The new record starts at the old end of the image, which is what keeps links pointing
    // forward as AutomapWalkChain demands. Its own link stays 0 from the zeroed header and so ends
    // the chain.
    WriteLe32(file.data() + (chain.records.empty() ? layer * 4 : chain.records.back().offset),
              static_cast<std::uint32_t>(e));
    std::uint8_t h[AUTOMAP_RECORD_HEADER_BYTES] = {};
    WriteLe32(h + 4, layer);
    WriteLe32(h + 8, artKind);
    WriteLe32(h + 12, objectKey);
    for (int i = 0; i < 4; ++i)
        WriteLe32(h + 16 + 4 * i, static_cast<std::uint32_t>(lists[i].size()));
    file.insert(file.end(), h, h + sizeof h);
    for (int i = 0; i < 4; ++i)
        file.insert(file.end(), lists[i].begin(), lists[i].end());
    return true;
}

void AutomapSetCharacter(const char* name, const char* realm)
{
    sFiles.name = name ? name : "";
    sFiles.realm = realm ? realm : "";
    // Both come from the launch settings, which a front end or a realm fills.
    sFiles.enabled = name && CharNameIsValid(name) && (sFiles.realm.empty() || PathComponentIsSafe(realm));
    // A null or empty name turns the files off without a message.
    if (name && name[0] && !sFiles.enabled)
        LogMessage("the automap of this game is not kept: the character or realm name cannot be a file name");
}

// The map seed picks the slot; the object key is stored in each record and decides on loading
// whether its unit cells still apply.
void AutomapSetMapKeys(std::uint32_t mapSeed, std::uint32_t objectKey)
{
    sFiles.mapSeed = mapSeed;
    sFiles.objectKey = objectKey;
}

std::uint32_t AutomapGetObjectKey() { return sFiles.objectKey; }

void AutomapSetArtFrames(int artKind, std::uint32_t frames)
{
    if (artKind >= 0 && artKind < AUTOMAP_ART_KINDS)
        sFiles.frames[artKind] = frames;
}

bool AutomapFilesEnabled() { return sFiles.enabled; }

std::string AutomapFileFolder()
{
    if (!sFiles.enabled)
        return std::string();
    char folder[1024];
    if (!GetSaveFolder(folder, sizeof folder))
        return std::string();
    const std::string base = sPosixFolder(folder);
    if (!sFiles.realm.empty())
    {
        // The realm is joined on without a separator, so the save folder's path has to end in one.
        const std::string sub = std::string(folder) + sFiles.realm + "\\";
        PathCreateDirectories(sub.c_str());
        // Append mode creates a missing index but leaves the bytes of an existing one alone. An
        // index created empty here fails AutomapParseIndex as too short and is then started
        // afresh.
        const std::string posix = sPosixFolder(sub);
        // The index must open there, or both files go to the save folder itself.
        if (!posix.empty())
            if (FILE* f = std::fopen((posix + sFiles.name + ".map").c_str(), "ab"))
            {
                std::fclose(f);
                return posix;
            }
    }
    return base;
}

// Slot 2 gives the character's name followed by ".ma2". The folder is worked out again on each
// call; an empty result means there are no files.
std::string AutomapDataPath(int slot)
{
    const std::string folder = AutomapFileFolder();
    return folder.empty() ? folder : folder + sFiles.name + ".ma" + std::to_string(slot);
}

int AutomapOpenFile()
{
    const std::string folder = AutomapFileFolder();
    if (folder.empty())
        return -1;
    const std::string indexPath = folder + sFiles.name + ".map";
    std::vector<std::uint8_t> bytes;
    // The result can be ignored: a missing index leaves the bytes empty, which AutomapChooseSlot
    // treats like a bad one.
    sReadFile(indexPath, AUTOMAP_INDEX_BYTES, &bytes);
    const AutomapSlotChoice c = AutomapChooseSlot(bytes.data(), bytes.size(), sFiles.mapSeed);
    // The old data goes before the index names the new seed. If the program stops in between, the
    // index names a map without data, rather than the new map with another map's cells.
    for (int i = 0; i < AUTOMAP_FILE_SLOTS; ++i)
        if (c.deleteMask & (1u << i))
            std::remove((folder + sFiles.name + ".ma" + std::to_string(i)).c_str());
    if (c.writeIndex)
    {
        std::vector<std::uint8_t> out(AUTOMAP_INDEX_BYTES);
        AutomapIndexToBytes(c.index, out.data());
        // Without its seed in the index the slot could not be found again, so the caller gets no
        // slot to write to.
        if (!sWriteFile(indexPath, out))
            return -1;
    }
    return c.slot;
}

void AutomapSaveLayer()
{
    AutomapLayer* layer = AutomapGetCurrentLayer();
    if (!layer || layer->layer >= AUTOMAP_FILE_LAYERS || !sFiles.enabled)
        return;
    // Packed before a slot is asked for, so a stay that revealed nothing does not replace another
    // map's slot.
    std::vector<std::uint8_t> lists[4];
    bool any = false;
    for (int i = 0; i < 4; ++i)
    {
        sPack(layer->trees[i], lists[i]);
        any = any || !lists[i].empty();
    }
    if (!any)
        return;
    const int slot = AutomapOpenFile();
    if (slot < 0)
        return;
    const std::string path = AutomapDataPath(slot);
    std::vector<std::uint8_t> file;
    // A data file that does not exist yet gives an empty image, to which AutomapAppendRecord adds
    // the layer index.
    sReadFile(path, AUTOMAP_DATA_FILE_MAX, &file);
    if (!AutomapAppendRecord(file, layer->layer, layer->artKind, sFiles.objectKey, lists))
        return LogMessage("the automap file %s is too large to add to", path.c_str());
    if (sWriteFile(path, file))
        for (auto* t : layer->trees)
            sMarkSaved(t);
}

void AutomapLoadLayer(AutomapLayer* layer)
{
    if (!layer || layer->layer >= AUTOMAP_FILE_LAYERS || !sFiles.enabled)
        return;
    const int slot = AutomapOpenFile();
    if (slot < 0)
        return;
    const std::string path = AutomapDataPath(slot);
    std::vector<std::uint8_t> file;
    // No data file is the normal case for a map played for the first time, so it passes without a
    // message.
    if (!sReadFile(path, AUTOMAP_DATA_FILE_MAX, &file))
        return;
    if (file.size() > AUTOMAP_DATA_FILE_MAX)
        return LogMessage("the automap file %s is too large to read", path.c_str());
    std::vector<AutomapFileCell> cells[4];
    std::string why;
    // The cut image is written back so that the same bad record is not met on the next load. The
    // cells read before the cut are used even if that write fails.
    if (AutomapReadLayer(file, layer->layer, sFiles.objectKey, sFiles.frames, cells, &why))
    {
        LogMessage("the automap file %s is cut short: %s", path.c_str(), why.c_str());
        sWriteFile(path, file);
    }
    // Loaded cells must count as saved, or the next AutomapSaveLayer would append them to the file
    // a second time.
    for (int i = 0; i < 4; ++i)
        for (const AutomapFileCell& c : cells[i])
            AutomapAddCell(&layer->trees[i], c.cel, c.x, c.y, 1);
}

// Takes the difference of two counts for each tree; the test of l in the loop condition makes the
// result 0 when there is no current layer.
int AutomapSavedCellCount()
{
    const AutomapLayer* l = AutomapGetCurrentLayer();
    int n = 0;
    for (int i = 0; l && i < 4; ++i)
        n += AutomapCountCells(l->trees[i], false) - AutomapCountCells(l->trees[i], true);
    return n;
}
