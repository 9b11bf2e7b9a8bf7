#include "support/program_folder.h"

#include "platform/path.h"

ProgramFolderScope::ProgramFolderScope()
{
    char folder[EMU_POSIX_PATH_SIZE];
    if (EmuGetFolderPosixPath(EMU_FOLDER_PROGRAM, FALSE, folder, sizeof folder) == MAC_NO_ERR)
        saved_ = folder;
}

ProgramFolderScope::~ProgramFolderScope()
{
    if (moved_ && !saved_.empty())
        EmuSetProgramFolder(saved_.c_str());
}

bool ProgramFolderScope::moveTo(const std::string& folder)
{
    if (!EmuSetProgramFolder(folder.c_str()))
        return false;
    moved_ = true;
    return true;
}
