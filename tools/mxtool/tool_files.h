// File helpers the mxtool commands share: a whole file in, a whole image out, and
// the "build SOURCE OUT" step of the writers that turn a text source into an image.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

bool MxReadFile(const char* path, std::string* out);
// False when the file cannot be created or written whole.
bool MxWriteFile(const char* path, const std::vector<std::uint8_t>& bytes);

using MxBuildImageFn = bool (*)(std::string_view source, std::vector<std::uint8_t>* image, std::string* error);
// Reads SOURCE, builds it, writes OUT; one line on stderr ("mxtool TOOL: ...") and 1 on failure.
int MxBuildImageFile(const char* tool, const char* sourcePath, const char* outPath, MxBuildImageFn build);
