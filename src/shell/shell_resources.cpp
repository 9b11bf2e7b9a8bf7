/*
 * Keeps one checked copy of a resource image in memory, from which every later string lookup
 * reads.
 */
#include "shell/shell_resources.h"

#include <vector>

#include "platform/module.h"
#include "platform/resources.h"

namespace
{
std::vector<BYTE> sImage;

void sIgnore(const EmuResourceEntry&, void*) {}
} // namespace

bool ShellSetResources(const void* image, std::size_t size)
{
    // Dropped before the checks, so a refused image also leaves the earlier one's strings gone.
    sImage.clear();
    if (!image || size == 0 || size > EMU_RESOURCE_IMAGE_MAX)
        return false;
    const auto* bytes = static_cast<const BYTE*>(image);
    // Walks the entries only for the verdict, hence the callback that does nothing.
    if (!EmuEnumResourcesInImage(bytes, static_cast<DWORD>(size), sIgnore, nullptr))
        return false;
    sImage.assign(bytes, bytes + size);
    return true;
}

bool ShellHasResources() { return !sImage.empty(); }

int GetIndString(char* out, std::size_t size, int list, int index)
{
    if (!out || size == 0)
        return 0;
    out[0] = '\0';
    // Past 99 an item would run into the next list: list 2, item 101 would be 301, list 3's item
    // 1.
    if (sImage.empty() || list < 1 || index < 1 || index > 99 || list > 655)
        return 0;
    const int n = static_cast<int>(size > 0x7FFFFFFF ? 0x7FFFFFFF : size);
    return EmuLoadStringFromImage(sImage.data(), static_cast<DWORD>(sImage.size()),
                                  static_cast<UINT>(list * 100 + index), out, n);
}

std::string ShellIndString(int list, int index)
{
    char text[1024];
    GetIndString(text, sizeof text, list, index);
    return text;
}
