/*
 * Writes the script to a temporary file, runs python3 on it and collects its standard output
 * through a pipe.
 */
#include "support/python_oracle.h"

#include <cstdio>
#include <fstream>

#include "support/temp_dir.h"

std::string RunPython(const std::string& script, bool* ok)
{
    TempDir dir;
    std::string path = dir.file("oracle.py");
    {
        // The inner scope closes the file, flushing the script before python3 reads it.
        std::ofstream out(path);
        out << script;
    }
    std::string command = "python3 '" + path + "'";
    std::string output;
    *ok = false;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        output.append(chunk, got);
    *ok = pclose(pipe) == 0;
    return output;
}
