// The art step: draws the game's pictures from the icon set into the build's art folder, at
// the resource paths the game loads (a PNG of the same path under assets/ still wins).
//
//   bv_art --icons ICONS.json --tables assets/art --out DIR [--stamp FILE] [--sheet FILE]
//   bv_art --svg FILE.svg --size N --out FILE.png
//
// The first form writes every picture twice: PATH.png at the size the layouts draw it and
// PATH@2x.png for dense screens. The second draws one SVG file as it is.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "backends/sdl2/image_files.h"
#include "tools/art/app_icon.h"
#include "tools/art/art_plan.h"
#include "tools/art/compose.h"
#include "tools/art/icon_set.h"

namespace fs = std::filesystem;
using namespace bv::art;

namespace {

// Returns 2 so that main can pass it on as the exit status, which keeps a wrong command line apart
// from failed work, where the status is 1.
int usage() {
  std::fprintf(stderr,
               "usage: bv_art --icons ICONS.json --tables DIR --out DIR [--stamp FILE] "
               "[--sheet FILE]\n"
               "       bv_art --svg FILE.svg --size N --out FILE.png\n");
  return 2;
}

// Rasterizes into a square of `size` by `size` pixels. Rendering and writing share one error text,
// so a failed write is also reported under the input's name. Returns the process's exit status.
int drawOneSvg(const std::string& in, int size, const std::string& out) {
  std::ifstream f(in, std::ios::binary);
  if (!f) {
    std::fprintf(stderr, "bv_art: cannot read %s\n", in.c_str());
    return 1;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  eng::RgbaImage img;
  std::string err = eng::rasterizeSvg(ss.str(), size, size, img);
  if (err.empty()) err = eng::writePng(out, img);
  if (!err.empty()) {
    std::fprintf(stderr, "bv_art: %s: %s\n", in.c_str(), err.c_str());
    return 1;
  }
  return 0;
}

// The icon's silhouette at `side` pixels; empty when the set lacks it.
std::string silhouette(const IconSet& set, const std::string& icon, int side, eng::RgbaImage& out) {
  // The white fill is arbitrary, since compose uses only the silhouette's alpha and takes the
  // colour from the job's tint.
  auto svg = set.svg(icon, "#ffffff");
  if (!svg) return "the icon set has no \"" + icon + "\"";
  return eng::rasterizeSvg(*svg, side, side, out);
}

// Draws the job at `side` rather than at job.size, because main calls it once for the 1x picture
// and once for the 2x. Returns an error text, empty on success; `out` is set only on success.
std::string drawJob(const IconSet& set, const Plan& plan, const Job& job, int side,
                    eng::RgbaImage& out) {
  eng::RgbaImage icon, crown;
  // Must stay the same rounding that compose expects of its icon, round(size * iconShare(style)).
  int iconSide = static_cast<int>(std::lround(static_cast<float>(side) * iconShare(job.style)));
  std::string err = silhouette(set, job.icon, iconSide, icon);
  if (!err.empty()) return err;
  // An empty crownIcon is allowed: bosses are then drawn with a null crown.
  bool wantsCrown = job.style == Style::Boss && !plan.crownIcon.empty();
  if (wantsCrown) {
    // The 0.3 is part of compose's contract for the crown: a side of 100 gives a crown of 30
    // pixels, a side of 200 one of 60.
    err = silhouette(set, plan.crownIcon, static_cast<int>(std::lround(side * 0.3f)), crown);
    if (!err.empty()) return err;
  }
  out = compose(job.style, side, icon, job.tint, job.background, wantsCrown ? &crown : nullptr,
                job.bold);
  return {};
}

// Lays the pictures out in a grid on an opaque dark ground for viewing at a glance. A failed write
// is only printed and does not change the exit status.
void writeSheet(const std::string& path, const std::vector<eng::RgbaImage>& pictures) {
  const int cell = 104, perRow = 12;
  // Rounds up, so 12 pictures take one row and 13 take (13 + 11) / 12 = 2.
  int rows = (static_cast<int>(pictures.size()) + perRow - 1) / perRow;
  eng::RgbaImage sheet;
  sheet.w = cell * perRow;
  // At least one row, so an empty list still gives a picture with a height.
  sheet.h = std::max(1, rows) * cell;
  sheet.px.assign(static_cast<size_t>(sheet.w) * sheet.h * 4, 0);
  for (size_t y = 0; y < static_cast<size_t>(sheet.h); ++y)
    for (size_t x = 0; x < static_cast<size_t>(sheet.w); ++x) {
      uint8_t* p = sheet.at(static_cast<int>(x), static_cast<int>(y));
      p[0] = 40, p[1] = 38, p[2] = 44, p[3] = 255;
    }
  for (size_t i = 0; i < pictures.size(); ++i) {
    const eng::RgbaImage& pic = pictures[i];
    // The 4 pixels are the gap left of and above each picture. Picture 13 falls in column 1 of row
    // 1, so it starts at (108, 108).
    int ox = static_cast<int>(i % perRow) * cell + 4, oy = static_cast<int>(i / perRow) * cell + 4;
    // Anything beyond 100 pixels is cropped, which keeps a larger picture from running into the
    // next cell or off the sheet.
    for (int y = 0; y < std::min(pic.h, cell - 4); ++y)
      for (int x = 0; x < std::min(pic.w, cell - 4); ++x) {
        const uint8_t* s = pic.at(x, y);
        uint8_t* d = sheet.at(ox + x, oy + y);
        float a = s[3] / 255.0f;
        // Blends by the picture's alpha over the ground; the sheet's own alpha stays 255.
        for (int k = 0; k < 3; ++k)
          d[k] = static_cast<uint8_t>(static_cast<float>(s[k]) * a +
                                      static_cast<float>(d[k]) * (1 - a));
      }
  }
  std::string err = eng::writePng(path, sheet);
  if (!err.empty()) std::fprintf(stderr, "bv_art: %s\n", err.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::string icons, tables, out, stamp, svg, sheet;
  int size = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Every option takes a value, so a name in last place is an error. The increment below
    // consumes the value, and the loop then moves on to the next name.
    if (i + 1 >= argc) return usage();
    std::string v = argv[++i];
    if (a == "--icons")
      icons = v;
    else if (a == "--tables")
      tables = v;
    else if (a == "--out")
      out = v;
    else if (a == "--stamp")
      stamp = v;
    else if (a == "--sheet")
      sheet = v;
    else if (a == "--svg")
      svg = v;
    else if (a == "--size")
      size = std::atoi(v.c_str());
    else
      return usage();
  }
  // --svg selects the second form whatever else was given; the other form's options are then
  // ignored.
  if (!svg.empty()) {
    // atoi gives 0 for text that is no number, so a missing and an unreadable --size are both
    // refused here.
    if (size <= 0 || size > 4096 || out.empty()) return usage();
    return drawOneSvg(svg, size, out);
  }
  if (icons.empty() || tables.empty() || out.empty()) return usage();

  IconSet set;
  if (std::string err = set.load(icons); !err.empty()) {
    std::fprintf(stderr, "bv_art: %s\n", err.c_str());
    return 1;
  }
  Plan plan = planPictures(tables);
  // Everything the tables name must be in the set before anything is drawn, so a broken table
  // costs no time and leaves the art folder as it was.
  for (const Job& job : plan.jobs)
    if (!set.has(job.icon))
      plan.errors.push_back(job.what + ": the icon set has no \"" + job.icon + "\"");
  // Added to the errors planPictures found itself, so one run reports all of them together.
  if (plan.hasAppIcon && !set.has(plan.appIcon.icon))
    plan.errors.push_back("the icon set has no \"" + plan.appIcon.icon + "\" for the app's icon");
  if (!plan.crownIcon.empty() && !set.has(plan.crownIcon))
    plan.errors.push_back("the icon set has no \"" + plan.crownIcon + "\" for the bosses' crown");
  for (const std::string& e : plan.errors) std::fprintf(stderr, "bv_art: %s\n", e.c_str());
  if (!plan.errors.empty()) {
    std::fprintf(stderr, "bv_art: %zu problem(s) in the tables; no pictures drawn\n",
                 plan.errors.size());
    return 1;
  }
  int failures = 0;
  std::set<std::string> distinct;
  std::vector<eng::RgbaImage> shown;
  int written = 0;
  for (const Job& job : plan.jobs) {
    // The 1x picture goes first, and a failure leaves this loop, so the 2x is not tried and the
    // job counts as one failure.
    for (int scale : {1, 2}) {
      eng::RgbaImage pic;
      std::string err = drawJob(set, plan, job, job.size * scale, pic);
      fs::path file = fs::path(out) / (job.path + (scale == 2 ? "@2x.png" : ".png"));
      std::error_code ec;
      // With an error_code this does not throw; a folder that could not be made shows up as a
      // failed write below.
      fs::create_directories(file.parent_path(), ec);
      if (err.empty()) err = eng::writePng(file.string(), pic);
      if (!err.empty()) {
        std::fprintf(stderr, "bv_art: %s (%s): %s\n", job.path.c_str(), job.what.c_str(),
                     err.c_str());
        ++failures;
        break;
      }
      ++written;
      // Moves the pixels away, so it has to come after writePng. Only 1x pictures are kept, as
      // they fit the sheet's cells.
      if (scale == 1 && !sheet.empty()) shown.push_back(std::move(pic));
    }
    // Counts names as the tables give them, so an alias and its target count as two.
    distinct.insert(job.icon);
  }
  if (plan.hasAppIcon) {
    // These files do not depend on each other, so one that fails is counted and the rest are still
    // drawn.
    for (const AppIconFile& f : appIconFiles()) {
      eng::RgbaImage icon, pic;
      const int iconSide =
          static_cast<int>(std::lround(static_cast<float>(f.side) * appIconShare(f.kind)));
      std::string err = silhouette(set, plan.appIcon.icon, iconSide, icon);
      fs::path file = fs::path(out) / f.path;
      std::error_code ec;
      fs::create_directories(file.parent_path(), ec);
      if (err.empty()) {
        pic = drawAppIcon(f.kind, f.side, icon, plan.appIcon.tint, plan.appIcon.background);
        err = eng::writePng(file.string(), pic);
      }
      if (!err.empty()) {
        std::fprintf(stderr, "bv_art: %s: %s\n", f.path.c_str(), err.c_str());
        ++failures;
        continue;
      }
      ++written;
    }
  }
  // Comes before the failure check, so a run with failures still yields a sheet of the pictures
  // that worked.
  if (!sheet.empty()) writeSheet(sheet, shown);
  if (failures) {
    std::fprintf(stderr, "bv_art: %d problem(s); the pictures are incomplete\n", failures);
    return 1;
  }
  // Reached only when no picture failed; otherwise a stamp from an earlier run stays as it was.
  if (!stamp.empty()) std::ofstream(stamp) << written << " pictures\n";
  // The file count includes both scales and the app icon's files, while the picture count covers
  // the plan's jobs alone.
  std::printf("Pictures: %d files for %zu pictures from %zu distinct icons, in %s\n", written,
              plan.jobs.size(), distinct.size(), out.c_str());
  return 0;
}
