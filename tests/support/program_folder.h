// Moves the program folder to a test's staging folder and back again at the end, so that a
// later test of the same process finds the program folder where the process had it.
#pragma once

#include <string>

class ProgramFolderScope
{
  public:
    ProgramFolderScope();
    ~ProgramFolderScope();
    ProgramFolderScope(const ProgramFolderScope&) = delete;
    ProgramFolderScope& operator=(const ProgramFolderScope&) = delete;

    // False, nothing changed, as EmuSetProgramFolder refuses.
    bool moveTo(const std::string& folder);

  private:
    std::string saved_;
    bool moved_ = false;
};
