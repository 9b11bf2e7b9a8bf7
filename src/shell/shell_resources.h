// The user-interface resource image the shell loads from the archives at start: the texts of its
// alerts and messages. String list L item i is string resource L * 100 + i of the image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr const char* SHELL_RESOURCE_PATH_FORMAT = "Data\\Local\\MacUI\\%s\\VrResources.rsrc";

// Keeps a copy of the image; false (and nothing kept) when it is empty or damaged. Null forgets it.
bool ShellSetResources(const void* image, std::size_t size);
bool ShellHasResources();

// Item `index` of string list `list`, cut to `size` and terminated; "" when the image or the string
// is missing. The length written is returned.
int GetIndString(char* out, std::size_t size, int list, int index);
std::string ShellIndString(int list, int index);
