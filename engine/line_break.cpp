/*
 * Splits text into lines in two stages. Each paragraph that is too wide is decoded into
 * characters, each character gets a kind, and the kinds of two neighbours decide whether a piece
 * ends between them. The pieces are then packed greedily into lines with the caller's width
 * function, and a piece too wide for a line of its own is split between characters. No state is
 * kept between calls.
 */
#include "engine/line_break.h"

namespace eng {

namespace {

enum class Kind { Space, Latin, Han, Hiragana, Katakana, Closing, Opening, Other };

bool closing(uint32_t c) {
  switch (c) {
    case 0x3001:
    case 0x3002:
    case 0xFF0C:
    case 0xFF0E:
    case 0xFF01:
    case 0xFF1F:
    case 0xFF09:
    case 0x300D:
    case 0x300F:
    case 0x3011:
    case 0x300B:
    case 0xFF1A:
    case 0xFF1B:
    case 0x2026:
    case 0x201D:
    case 0x30FD:
    case 0x30FE:
    case 0x309D:
    case 0x309E:
    case 0x3005:
    case ',':
    case '.':
    case '!':
    case '?':
    case ')':
    case ':':
    case ';':
    case ']':
      return true;
    default:
      return false;
  }
}

bool opening(uint32_t c) {
  switch (c) {
    case 0xFF08:
    case 0x300C:
    case 0x300E:
    case 0x3010:
    case 0x300A:
    case 0x201C:
    case '(':
    case '[':
      return true;
    default:
      return false;
  }
}

Kind kindOf(uint32_t c) {
  if (c == ' ' || c == 0x3000) return Kind::Space;
  // Punctuation is tested before the ranges below, which would otherwise claim it: ',' is under
  // 0x80 and U+30FD lies among the katakana, yet both must count as Closing.
  if (closing(c)) return Kind::Closing;
  if (opening(c)) return Kind::Opening;
  if (c < 0x80) return Kind::Latin;
  if (c >= 0xFF10 && c <= 0xFF5A) return Kind::Latin;  // full-width letters and digits
  if (c >= 0x3041 && c <= 0x309F) return Kind::Hiragana;
  // Katakana with the long-vowel mark and the middle dot, and the half-width forms.
  if ((c >= 0x30A0 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F))
    return Kind::Katakana;
  if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF))
    return Kind::Han;
  return Kind::Other;
}

// Whether a line may end between a character of kind `a` and the next of kind `b`.
bool mayBreak(Kind a, Kind b, bool japanese) {
  // The tests before the switch hold for every kind on the other side, and their order matters. In
  // "a b" there is no break before the space but one after it, which gives the pieces "a " and
  // "b".
  if (b == Kind::Closing || b == Kind::Space) return false;
  if (a == Kind::Opening) return false;
  if (a == Kind::Space) return true;
  switch (b) {
    case Kind::Latin:
      // Letters and digits written onto a word ("Lv1", "+5") belong to it.
      return a != Kind::Latin && a != Kind::Katakana && a != Kind::Han && a != Kind::Other;
    case Kind::Katakana:
      return a != Kind::Katakana;
    case Kind::Hiragana:
      // Kana endings and particles stay with the word they follow.
      return a == Kind::Closing || a == Kind::Other;
    case Kind::Han:
      // A Japanese word of several kanji stays whole; Chinese breaks between any two.
      return a != Kind::Han || !japanese;
    default:
      return true;
  }
}

bool hasKana(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const Kind k = kindOf(decodeUtf8(s, i));
    if (k == Kind::Hiragana || k == Kind::Katakana) return true;
  }
  return false;
}

void trimSpaces(std::string& s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  // U+3000, the ideographic space, is three bytes.
  while (s.size() >= 3 && s.compare(s.size() - 3, 3, "\xE3\x80\x80") == 0) s.resize(s.size() - 3);
}

void trimLeadingSpaces(std::string& s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  s.erase(0, i);
}

// Breaks a piece wider than a line between its characters (never before closing punctuation).
void breakInside(const std::string& piece, float maxWidth, const LineWidth& width,
                 std::vector<std::string>& lines, std::string& line) {
  for (size_t i = 0; i < piece.size();) {
    const size_t at = i;
    const uint32_t cp = decodeUtf8(piece, i);
    std::string ch = piece.substr(at, i - at);
    // A line that is still empty takes its character whatever the width, so a limit narrower than
    // one character cannot produce empty lines. With a width of 1 per character and a limit of 3,
    // "abcdef." gives "abc" and leaves "def." in line: the full stop may overflow. The caller
    // pushes what is left.
    if (!line.empty() && !closing(cp) && cp != ' ' && width(line + ch) > maxWidth) {
      trimSpaces(line);
      lines.push_back(line);
      line.clear();
    }
    line += ch;
  }
}

}  // namespace

uint32_t decodeUtf8(const std::string& s, size_t& i) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  // The top bits of the lead byte tell how many bytes follow: 0xE3 >> 4 is 14, so two follow. A
  // stray continuation byte or an invalid lead gives -1.
  int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  // The mask keeps the lead byte's payload. With two bytes to follow it is 0x0F, so E3 80 80
  // starts at 3 and ends as 0x3000.
  uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) {
      // Only one byte is skipped, so decoding resumes at the byte after the bad lead. Every call
      // advances i, which the loops of the callers need to end.
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

std::vector<std::string> unbreakablePieces(const std::string& para) {
  std::vector<std::string> pieces;
  // One kana anywhere decides for the whole paragraph; a paragraph of kanji alone breaks by the
  // Chinese rule.
  const bool japanese = hasKana(para);
  std::string cur;
  bool first = true;
  Kind prev = Kind::Other;
  for (size_t i = 0; i < para.size();) {
    const size_t at = i;
    const Kind k = kindOf(decodeUtf8(para, i));
    // prev holds no real character at the start; without first, an opening Han character would
    // push an empty piece.
    if (!first && mayBreak(prev, k, japanese)) {
      pieces.push_back(std::move(cur));
      cur.clear();
    }
    cur.append(para, at, i - at);
    prev = k;
    first = false;
  }
  if (!cur.empty()) pieces.push_back(std::move(cur));
  return pieces;
}

std::vector<std::string> breakLines(const std::string& text, float maxWidth,
                                    const LineWidth& width) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    const size_t nl = text.find('\n', start);
    const std::string para =
        text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (maxWidth <= 0 || width(para) <= maxWidth) {
      lines.push_back(para);
    } else {
      std::string line;
      for (std::string& piece : unbreakablePieces(para)) {
        // Widths are measured without trailing spaces, since those are dropped if the line ends
        // here. With a width of 1 per character and a limit of 5, "ab cd ef" gives "ab cd" and
        // "ef".
        std::string trimmed = piece;
        trimSpaces(trimmed);
        if (line.empty()) trimLeadingSpaces(piece);
        if (!line.empty() && width(line + trimmed) > maxWidth) {
          trimSpaces(line);
          lines.push_back(line);
          line.clear();
          trimLeadingSpaces(piece);
          trimmed = piece;
          trimSpaces(trimmed);
        }
        if (line.empty() && width(trimmed) > maxWidth)
          breakInside(piece, maxWidth, width, lines, line);
        else
          line += piece;
      }
      trimSpaces(line);
      lines.push_back(line);
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

}  // namespace eng
