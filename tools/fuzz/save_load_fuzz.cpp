// libFuzzer entry for the save loader: any bytes, as if they were the save file on disk.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tools/fuzz/save_load_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bool accepted = false;
  std::string failure = bv::fuzz::checkSaveBytes(
      std::string_view(reinterpret_cast<const char*>(data), size), accepted);
  if (!failure.empty()) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
