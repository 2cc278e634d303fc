#pragma once
// The game's one CJK font: found through fontconfig, opened once and sized per use, and the line
// breaking of texts inside their rectangles.
#include <SDL_ttf.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

// Where the font file is: a path and the face index inside a collection (.ttc).
struct FontFile {
  std::string path;
  int index = 0;
  bool found() const { return !path.empty(); }
};

// Looks for a face covering Chinese, Japanese and Latin: the BV_FONT environment variable
// first ("path" or "path:index"), then "Noto Sans CJK SC", then any font fontconfig offers
// for Chinese that also has kana.
// `preferred` ("path" or "path:index"), when not empty, is taken as it is: the phones name
// the font their app carries.
FontFile findCjkFont(const std::string& preferred = "");
FontFile parseFontFile(const std::string& pathAndIndex);
class FontSet;
// The face findCjkFont(preferred) names, opened. Call from one thread at a time, with nothing
// else using the font library.
std::unique_ptr<FontSet> openCjkFont(const std::string& preferred = "");

// The opened font at every size asked for, and text measurement.
class FontSet {
 public:
  explicit FontSet(FontFile file);
  ~FontSet();
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  const FontFile& file() const { return file_; }
  bool ok() const { return !file_.path.empty() && error_.empty(); }
  const std::string& error() const { return error_; }
  // The font at `pixels` (clamped to 4..400); null when it cannot be opened. There is one
  // face, resized on demand (a CJK face costs megabytes of tables each time it is opened): the
  // pointer is the same for every size and has the size asked for until the next call.
  TTF_Font* at(int pixels);
  int currentSize() const { return size_; }
  // Whether every character of the UTF-8 text has a glyph in the font.
  bool covers(const std::string& utf8);

  // Splits a text into lines no wider than `maxWidth` pixels (0: only at line breaks), at the
  // places eng::breakLines allows: whole Latin and Japanese words, any two Chinese characters.
  std::vector<std::string> wrap(TTF_Font* font, const std::string& utf8, int maxWidth);
  int width(TTF_Font* font, const std::string& utf8);

 private:
  FontFile file_;
  std::string error_;
  TTF_Font* face_ = nullptr;
  int size_ = 0;
  bool failed_ = false;
};

// Decodes one UTF-8 character at s[i], advancing i; malformed bytes read as U+FFFD.
uint32_t nextCodepoint(const std::string& s, size_t& i);

}  // namespace eng
