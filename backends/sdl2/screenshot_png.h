#pragma once
// Screenshots as PNG files, written fast rather than small: zlib's quickest level and no row
// filters, straight from the frame's ARGB8888 pixels. A full screen is cut into horizontal
// strips that are compressed at the same time, one thread each, and joined into one stream, so
// the picture costs about a core's share of its single-threaded time; anything small is one
// strip on the calling thread. The bare start-up program (tools/startup) writes its frame with
// this same code, so both pay the same for a picture.
#include <string>

struct SDL_Surface;

namespace eng {

// Writes `s` (any layout SDL knows; ARGB8888 takes the fast path) to `path`. Returns false
// with the reason in `error` when the file is not written, and then leaves no part of it
// behind. The surface is not changed.
bool writeScreenshotPng(SDL_Surface* s, const std::string& path, std::string& error);

// The single-threaded writer through libpng, with the same settings: what the strips fall back
// on, and what benchmarks weigh them against. Same contract as writeScreenshotPng.
bool writeScreenshotPngOneThread(SDL_Surface* s, const std::string& path, std::string& error);

// How many strips a width x height picture is compressed in: the same on every machine, so one
// picture always gives the same file, and 1 for anything too small to be worth a thread.
int screenshotPngStrips(int width, int height);

}  // namespace eng
