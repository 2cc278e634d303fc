#include "tools/sim/fork_child.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/save_files.h"
#include "core/save_writer.h"

namespace bv::sim {

pid_t forkLineageChild(std::string& why) {
  if (const int writers = SaveWriter::running(); writers > 0) {
    why = "a save writer thread runs in this process (" + std::to_string(writers) +
          "): a child would inherit a store without its writer";
    return -1;
  }
  // Output buffered before the fork would be written by both processes.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) why = "fork: " + save_files::errorText(errno);
  return pid;
}

}  // namespace bv::sim
