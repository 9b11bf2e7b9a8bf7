// The user's data and settings folders pointed at fresh temporary ones for a test's life, with
// a new process-wide ignore list made there: chat tests must never read or write the user's
// own "ignorelist".
#pragma once

#include <cstdlib>
#include <string>

#include "support/temp_dir.h"
#include "tables/ignore_list.h"

class PrivateUserFolders
{
  public:
    PrivateUserFolders()
    {
        Swap("XDG_DATA_HOME", data_.path().string(), oldData_, hadData_);
        Swap("XDG_CONFIG_HOME", config_.path().string(), oldConfig_, hadConfig_);
        IgnoreListCreate();
    }
    ~PrivateUserFolders()
    {
        IgnoreListDestroyInstance();
        Restore("XDG_DATA_HOME", oldData_, hadData_);
        Restore("XDG_CONFIG_HOME", oldConfig_, hadConfig_);
    }
    PrivateUserFolders(const PrivateUserFolders&) = delete;
    PrivateUserFolders& operator=(const PrivateUserFolders&) = delete;

  private:
    static void Swap(const char* name, const std::string& value, std::string& old, bool& had)
    {
        const char* v = std::getenv(name);
        had = v != nullptr;
        if (v)
            old = v;
        setenv(name, value.c_str(), 1);
    }
    static void Restore(const char* name, const std::string& old, bool had)
    {
        if (had)
            setenv(name, old.c_str(), 1);
        else
            unsetenv(name);
    }
    TempDir data_, config_;
    std::string oldData_, oldConfig_;
    bool hadData_ = false, hadConfig_ = false;
};
