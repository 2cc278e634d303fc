#pragma once
// Screenshots as PNG files, written fast rather than small: libpng at zlib's quickest level
// and with no row filters, straight from the frame's ARGB8888 pixels (any other layout goes
// through SDL_image). The bare start-up program (tools/startup) writes its frame with this same
// code, so both pay the same for a picture.
#include <string>

struct SDL_Surface;

namespace eng {

// Writes `s` (any layout SDL knows; ARGB8888 takes the fast path) to `path`. Returns false
// with the reason in `error` when the file is not written, and then leaves no part of it
// behind. The surface is not changed.
bool writeScreenshotPng(SDL_Surface* s, const std::string& path, std::string& error);

}  // namespace eng
