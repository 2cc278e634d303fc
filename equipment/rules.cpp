/*
 * Keeps the one current rules context, which install() must set before context() can return it.
 */
#include "equipment/rules.h"

#include <stdexcept>

namespace bv::rules {
namespace {
RulesContext* g_ctx = nullptr;
}
RulesContext& context() {
  if (!g_ctx) throw std::logic_error("no rules context installed (mode and random source)");
  return *g_ctx;
}
// Ownership stays with the caller; null uninstalls.
void install(RulesContext* ctx) {
  g_ctx = ctx;
}
RulesContext* installed() {
  return g_ctx;
}
}  // namespace bv::rules
