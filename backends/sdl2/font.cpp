/*
 * Picks the font file for the game's Chinese, Japanese and Latin text, keeps one face of it open,
 * and measures and wraps text with it. A name from the caller wins, then BV_FONT, both taken
 * without a coverage check; fontconfig, where built in, is searched last. The resulting FontFile
 * goes into a FontSet, whose constructor opens the face through at(). Later at() calls resize that
 * same face, so its size is state shared by all who hold the pointer.
 */
#include "backends/sdl2/font.h"

#include "engine/line_break.h"

#ifndef BV_NO_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <cstdlib>

#include "backends/sdl2/sdl_files.h"

namespace eng {

namespace {

constexpr int kFirstSize = 28;  // the size a FontSet opens its face at

#ifndef BV_NO_FONTCONFIG
// Characters a face must have to serve both languages and the numbers.
const FcChar32 kProbe[] = {0x52C7 /*勇*/, 0x5251 /*剑*/, 0x306E /*の*/, 0x30A2 /*ア*/, 'L', '1'};

bool coversProbe(FcPattern* font) {
  FcCharSet* cs = nullptr;
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &cs) != FcResultMatch) return false;
  for (FcChar32 c : kProbe)
    if (!FcCharSetHasChar(cs, c)) return false;
  return true;
}

// The path is copied because fontconfig's string belongs to the pattern and goes with it. A
// pattern without a file gives an unfound FontFile.
FontFile fileOf(FcPattern* font) {
  FontFile f;
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return f;
  FcPatternGetInteger(font, FC_INDEX, 0, &index);
  f.path = reinterpret_cast<const char*>(file);
  f.index = index;
  return f;
}

#endif

}  // namespace

uint32_t nextCodepoint(const std::string& s, size_t& i) {
  return decodeUtf8(s, i);
}

FontFile parseFontFile(const std::string& v) {
  FontFile f{v, 0};
  size_t colon = v.rfind(':');
  // Only digits after the last colon count as a face index: "a.ttc:2" gives "a.ttc" and 2, while
  // "C:/a.ttf" and "a.ttc:" stay whole with index 0.
  if (colon != std::string::npos && colon + 1 < v.size() &&
      v.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
    f.path = v.substr(0, colon);
    f.index = std::atoi(v.c_str() + colon + 1);
  }
  return f;
}

FontFile findCjkFont(const std::string& preferred) {
  if (!preferred.empty()) return parseFontFile(preferred);
  if (const char* env = std::getenv("BV_FONT"); env && *env) return parseFontFile(env);
#ifdef BV_NO_FONTCONFIG
  // The phones have no fontconfig: the font comes with the app's assets and is named there.
  return {};
#else
  FontFile result;
  if (!FcInit()) return result;
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>("Noto Sans CJK SC:lang=zh-cn"));
  // Matching and sorting expect a pattern that has been through both substitutions, the
  // configuration's before the defaults.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  if (FcPattern* m = FcFontMatch(nullptr, pat, &res)) {
    if (coversProbe(m)) result = fileOf(m);
    FcPatternDestroy(m);
  }
  // The best match may lack kana or another probe character; then the first candidate in
  // fontconfig's order that has them all is taken.
  if (!result.found()) {
    if (FcFontSet* set = FcFontSort(nullptr, pat, FcFalse, nullptr, &res)) {
      for (int i = 0; i < set->nfont && !result.found(); ++i)
        if (coversProbe(set->fonts[i])) result = fileOf(set->fonts[i]);
      FcFontSetDestroy(set);
    }
  }
  FcPatternDestroy(pat);
  return result;
#endif
}

std::unique_ptr<FontSet> openCjkFont(const std::string& preferred) {
  return std::make_unique<FontSet>(findCjkFont(preferred));
}

FontSet::FontSet(FontFile file) : file_(std::move(file)) {
  if (!TTF_WasInit() && TTF_Init() != 0) error_ = TTF_GetError();
  if (file_.path.empty()) error_ = "no font covering Chinese and Japanese was found";
  if (error_.empty() && !at(kFirstSize))
    error_ = "cannot open " + file_.path + ": " + TTF_GetError();
}

FontSet::~FontSet() {
  if (face_) TTF_CloseFont(face_);
}

TTF_Font* FontSet::at(int pixels) {
  if (file_.path.empty() || failed_) return nullptr;
  // Clamped before the comparison with size_, so asking for 500 and then 600 means 400 both times
  // and resizes once.
  pixels = std::clamp(pixels, 4, 400);
  if (!face_) {
    // Through SDL's file layer, so a font packed in an APK opens where it lies; the font keeps
    // the reader open while it lives.
    face_ = TTF_OpenFontIndexRW(openFile(file_.path), 1, pixels, file_.index);
    if (!face_) {
      // A failed open is remembered, so later calls return null without trying the file again.
      failed_ = true;
      return nullptr;
    }
    TTF_SetFontHinting(face_, TTF_HINTING_LIGHT);
    size_ = pixels;
  } else if (pixels != size_ && TTF_SetFontSize(face_, pixels) == 0) {
    size_ = pixels;
  }
  return face_;
}

bool FontSet::covers(const std::string& utf8) {
  // This sets the shared face to 28 pixels; a caller drawing at another size must call at() again
  // afterwards.
  TTF_Font* f = at(28);
  if (!f) return false;
  for (size_t i = 0; i < utf8.size();) {
    uint32_t c = nextCodepoint(utf8, i);
    if (c == '\n' || c == ' ') continue;
    if (!TTF_GlyphIsProvided32(f, c)) return false;
  }
  return true;
}

int FontSet::width(TTF_Font* font, const std::string& utf8) {
  int w = 0, h = 0;
  if (!font || utf8.empty() || TTF_SizeUTF8(font, utf8.c_str(), &w, &h) != 0) return 0;
  return w;
}

std::vector<std::string> FontSet::wrap(TTF_Font* font, const std::string& text, int maxWidth) {
  // Lines are measured at the face's current size, so the wanted size must be set through at()
  // first.
  return breakLines(text, static_cast<float>(maxWidth),
                    [&](const std::string& line) { return static_cast<float>(width(font, line)); });
}

}  // namespace eng
