// libFuzzer entry for the save loader past its checksum: the input is framed as the entries of
// a file with a matching checksum, so the fuzzer reaches the checks of every value.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tools/fuzz/save_load_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bool accepted = false;
  const std::string file =
      bv::SaveStore::frame(std::string_view(reinterpret_cast<const char*>(data), size));
  std::string failure = bv::fuzz::checkSaveBytes(file, accepted);
  if (!failure.empty()) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
