#include "support/program_folder.h"

#include "base/archive/archive.h"
#include "platform/path.h"
#include "util/folders.h"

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
    // A library start in the moved folder made it the archive unit's base and looked for the
    // expansion there: both follow the program folder again, so a later test finds only what
    // it was given.
    if (moved_)
    {
        ZFileSetBasePath("");
        ForgetExpansionLookup();
    }
}

bool ProgramFolderScope::moveTo(const std::string& folder)
{
    if (!EmuSetProgramFolder(folder.c_str()))
        return false;
    moved_ = true;
    return true;
}
