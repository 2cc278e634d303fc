#pragma once
// Where the game keeps its save file. The app fills it in before the scene loads; tests
// point it at a folder of their own.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace bv {

// Settings of this run of the program that are not player settings.
struct AppSettings {
  // The folder the save store opens when the persistent-data object is created.
  static std::filesystem::path saveFolder;
  // Whether that store's writer waits for the disk at every write (see
  // SaveStore::setDurable). Only headless tools playing into throw-away folders turn it off.
  static bool durableSaves;

  // The save folder a desktop app uses: "--save-dir <folder>" or "--save-dir=<folder>" on the
  // command line, else the environment variable BV_SAVE_DIR when set and not empty, else
  // `fallback` (the platform's per-user folder).
  static std::filesystem::path chooseSaveFolder(int argc, const char* const* argv,
                                                const std::filesystem::path& fallback);
  // The same, asking for the fallback only when neither the flag nor the variable names a
  // folder (finding the per-user folder creates it).
  static std::filesystem::path chooseSaveFolder(
      int argc, const char* const* argv, const std::function<std::filesystem::path()>& fallback);
};

}  // namespace bv
