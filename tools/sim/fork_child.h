#pragma once
#include <sys/types.h>

#include <string>

namespace bv::sim {

// Forks the process that plays one lineage. A save store's writer thread does not cross
// fork(): a child would inherit a store whose thread stayed in the parent, and its flushes
// would wait for nothing. So the simulator forks only while no writer runs in this process,
// and each child opens a store of its own. Returns the child's id in the parent and 0 in the
// child, as fork() does; -1 with `why` set when it refuses or the fork fails.
pid_t forkLineageChild(std::string& why);

}  // namespace bv::sim
