#pragma once
// Where a text may break into lines: whole Latin words, whole Japanese words (a katakana word
// such as "エンチャント" never splits, kana endings stay with their word), and any two
// Chinese characters; closing punctuation never starts a line.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng {

// The width of one line of text, in whatever unit the caller's limit is in.
using LineWidth = std::function<float(const std::string& utf8)>;

// Splits a text into lines no wider than `maxWidth` (0 or less: only at line breaks). A word
// wider than a whole line is broken between its characters, as little as it must be.
std::vector<std::string> breakLines(const std::string& utf8, float maxWidth,
                                    const LineWidth& width);

// The pieces of one paragraph that are never broken inside, in order; spaces stay at the end
// of the piece before them.
std::vector<std::string> unbreakablePieces(const std::string& paragraph);

// Decodes one UTF-8 character at s[i], advancing i; malformed bytes read as U+FFFD.
uint32_t decodeUtf8(const std::string& s, size_t& i);

}  // namespace eng
