// GetModuleHandle and GetModuleFileName over the handle registry; the process
// handle's record holds the executable's Windows-style path.
#include "platform/module.h"

#include <cstring>
#include <unistd.h>

#include "platform/win32/kernel_object.h"
#include "platform/process.h"

HMODULE GetModuleHandle(const char* name)
{
    HANDLE handle;
    if (!name)
    {
        // The process is looked up by an identity pair made of its id and 0.
        DWORD identity[2] = {static_cast<DWORD>(getpid()), 0};
        handle = FindModuleByProcess(identity);
    }
    else
    {
        handle = FindModuleByPath(name);
    }
    // The finder's reference is not the caller's to keep.
    if (handle)
        KernelObjectDropRef(KernelObjectLookup(handle));
    return handle;
}

DWORD GetModuleFileName(HMODULE module, char* buffer, DWORD size)
{
    // A zero handle, an unknown one or one of another kind all fall back to the process's own
    // record.
    KernelObject* object = module ? KernelObjectLookup(module) : nullptr;
    if (!object || object->kind != KERNEL_OBJECT_MODULE)
        object = KernelObjectLookup(EmuGetProcessHandle());
    if (!object || object->kind != KERNEL_OBJECT_MODULE)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!object->modulePath)
    {
        SetLastError(ERROR_INVALID_HANDLE_STATE);
        return 0;
    }
    std::size_t length = std::strlen(object->modulePath);
    // The terminator needs a byte too, so a path of 10 characters needs a size of at least 11. A
    // shorter buffer gets a cut, terminated copy.
    if (!buffer || length >= size)
    {
        if (buffer && size > 0)
        {
            std::memcpy(buffer, object->modulePath, size - 1);
            buffer[size - 1] = '\0';
        }
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, object->modulePath, length + 1);
    return static_cast<DWORD>(length);
}

int GetProgramFolderRaw(char* buffer, std::size_t size)
{
    if (!buffer || size == 0)
        return 0;
    DWORD n = GetModuleFileName(0, buffer, static_cast<DWORD>(size));
    // A result equal to size means the path was cut. The buffer is emptied so that no partial path
    // is taken for a folder.
    if (n == 0 || n >= size)
    {
        buffer[0] = '\0';
        return 0;
    }
    // Cutting after the last backslash keeps the separator, so a file name can be appended
    // directly.
    if (char* last = std::strrchr(buffer, '\\'))
        last[1] = '\0';
    return 1;
}
