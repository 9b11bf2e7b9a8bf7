// Screenshot files. The names are ours and the folder is the user's data folder (or the
// one a tool sets): nothing from outside chooses where a file is written.
#include "ui/ui_screenshot.h"

#include <jpeglib.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>

#include "gfx/gfx_front.h"
#include "platform/byte_order.h"
#include "platform/clock.h"
#include "platform/path.h"
#include "ui/ui_control_state.h"
#include "util/log_thread.h"

namespace
{
// Reads the current frame back as RGB bytes, writes it as JPEG or PNG, and names the numbered
// screenshots. VrWinScreenshotToFile runs the full path: spacing test, read-back, choice of
// target, JPEG write, then the record of the result. VrWinWritePng takes the same UiFrame but
// touches no shared state. Folder, last file and count live in sShots, the number and time in gUi,
// so VrWinScreenshotReset restarts the numbering and keeps the folder and count.
struct ScreenshotState
{
    std::string folder;
    std::string last;
    int written;
};
ScreenshotState sShots{};

std::string sFolder()
{
    // A folder that was set is returned as it is; only the default one is created here.
    if (!sShots.folder.empty())
        return sShots.folder;
    char base[1024] = {};
    if (EmuGetFolderPosixPath(EMU_FOLDER_APP_SUPPORT, TRUE, base, sizeof base) != MAC_NO_ERR)
        return {};
    std::string folder = std::string(base) + "/Screenshots";
    ::mkdir(folder.c_str(), 0700);
    return folder;
}

bool sExists(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0;
}

void sPut32Be(std::vector<std::uint8_t>* out, std::uint32_t v)
{
    // Most significant byte first, as PNG requires: 1920 becomes 00 00 07 80.
    for (int s = 24; s >= 0; s -= 8)
        out->push_back(static_cast<std::uint8_t>(v >> s));
}

void sChunk(std::vector<std::uint8_t>* out, const char* type, const std::vector<std::uint8_t>& data)
{
    sPut32Be(out, static_cast<std::uint32_t>(data.size()));
    // Taken after the length field, because the CRC covers type and data but not the length, which
    // counts the data alone.
    const std::size_t start = out->size();
    out->insert(out->end(), type, type + 4);
    out->insert(out->end(), data.begin(), data.end());
    sPut32Be(out,
             static_cast<std::uint32_t>(crc32(0, out->data() + start, static_cast<uInt>(out->size() - start))));
}
} // namespace

bool VrWinReadFrame(UiFrame* frame)
{
    VrGfxGetScreenSize(&frame->width, &frame->height);
    // Tested before the cast, which would turn a negative size into a huge one.
    if (frame->width <= 0 || frame->height <= 0)
        return false;
    frame->rgb.assign(static_cast<std::size_t>(frame->width) * frame->height * 3, 0);
    return VrGfxReadPixels(frame->rgb.data()) != 0;
}

bool VrWinWriteJpeg(const std::string& path, const UiFrame& frame, std::string* error)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
    {
        *error = path + ": cannot be written";
        return false;
    }
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    // The error handler must be in place before jpeg_create_compress, which can already report
    // through it.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = static_cast<JDIMENSION>(frame.width);
    cinfo.image_height = static_cast<JDIMENSION>(frame.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; they also reset the
    // quality, so that follows.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, SCREENSHOT_JPEG_QUALITY, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // jpeg_write_scanlines advances next_scanline itself, which ends the loop.
    while (cinfo.next_scanline < cinfo.image_height)
    {
        JSAMPROW row = const_cast<JSAMPROW>(frame.rgb.data() +
                                            static_cast<std::size_t>(cinfo.next_scanline) * frame.width * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Buffered bytes may reach the disk only at the close, so its result decides success.
    const bool ok = std::fclose(out) == 0;
    if (!ok)
        *error = path + ": cannot be written";
    return ok;
}

bool VrWinWritePng(const std::string& path, const UiFrame& frame, std::string* error)
{
    std::vector<std::uint8_t> raw;
    const std::size_t stride = static_cast<std::size_t>(frame.width) * 3;
    // One filter byte goes before each row: 800 x 600 needs 2401 x 600 = 1,440,600 bytes.
    raw.reserve((stride + 1) * frame.height);
    for (int y = 0; y < frame.height; ++y)
    {
        raw.push_back(0); // no filter
        raw.insert(raw.end(), frame.rgb.begin() + y * stride, frame.rgb.begin() + (y + 1) * stride);
    }
    // This is the upper limit for the packed size; compress2 replaces it with the real length, to
    // which the buffer is then cut.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
    {
        *error = "the picture cannot be compressed";
        return false;
    }
    packed.resize(packedSize);
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    sPut32Be(&header, static_cast<std::uint32_t>(frame.width));
    sPut32Be(&header, static_cast<std::uint32_t>(frame.height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB
    sChunk(&png, "IHDR", header);
    sChunk(&png, "IDAT", packed);
    sChunk(&png, "IEND", {});
    FILE* out = std::fopen(path.c_str(), "wb");
    const bool ok = out && std::fwrite(png.data(), 1, png.size(), out) == png.size();
    if (out && std::fclose(out) != 0)
        return *error = path + ": cannot be written", false;
    if (!ok)
        *error = path + ": cannot be written";
    return ok;
}

// A given path skips the spacing test. Without one, a request 999 ms after the last is refused and
// one at 1000 ms goes through.
std::string VrWinScreenshotToFile(const char* path)
{
    // Differences of ticks, so that a clock past its wrap still allows a screenshot.
    if (!path && gUi.screenshotTaken && GetTickCount() - gUi.lastScreenshot <= SCREENSHOT_MIN_SPACING_MS)
        return {};
    std::string written;
    UiFrame frame;
    if (VrWinReadFrame(&frame))
    {
        std::string target;
        if (path)
        {
            // A named file uses up a number too: from 1 the counter goes to 2.
            ++gUi.screenshotCounter;
            target = path;
        }
        else
        {
            const std::string folder = sFolder();
            for (;;)
            {
                char name[32];
                // The counter moves on with each try: from 1, with 001 and 002 present, 003 is
                // taken and the counter ends at 4.
                std::snprintf(name, sizeof name, SCREENSHOT_NAME_FORMAT, gUi.screenshotCounter++);
                target = folder + "/" + name;
                if (!sExists(target))
                    break;
            }
        }
        std::string error;
        if (VrWinWriteJpeg(target, frame, &error))
        {
            written = target;
            sShots.last = target;
            ++sShots.written;
        }
        else
            LogMessage("Screenshot not written: %s", error.c_str());
    }
    // Set after the work, and also when it failed, so a failed attempt delays the next numbered
    // one as well.
    gUi.lastScreenshot = GetTickCount();
    gUi.screenshotTaken = true;
    return written;
}

const std::string& VrWinGetLastScreenshot() { return sShots.last; }
int VrWinGetScreenshotCount() { return sShots.written; }
void VrWinScreenshot() { VrWinScreenshotToFile(nullptr); }
void VrWinSetScreenshotFolder(const std::string& folder) { sShots.folder = folder; }
// Can create the default folder as a side effect.
std::string VrWinGetScreenshotFolder() { return sFolder(); }

void VrWinScreenshotReset()
{
    gUi.screenshotCounter = 1;
    gUi.screenshotTaken = false;
    gUi.lastScreenshot = 0;
}
