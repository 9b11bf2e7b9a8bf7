// Our writer of animation data files ("AnimData.vr", read by tables/anim/anim_data.h) from a
// small text source, for mxtool, the tests and the sample data.
//
// Source format: one record a line; '#' starts a comment line, empty lines are skipped.
// Fields are separated by blanks or tabs:
//   NAME FRAMES SPEED [FRAME=EVENT ...]
// NAME is the component-file name (at most 8 characters, stored upper case), FRAMES the
// frame count, SPEED the speed (256 is normal), and each FRAME=EVENT puts a non-zero
// event byte on a frame below both the frame count and 144. Records keep the source order
// within their bucket; a name may appear once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// False with "line N: reason" (or the game's check's reason) in error.
bool AnimBuild(std::string_view source, std::vector<std::uint8_t>* image, std::string* error);
