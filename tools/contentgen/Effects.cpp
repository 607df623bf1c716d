#include "tools/contentgen/Content.h"

namespace cg {

void MakeEffects(const std::string&) {}

}  // namespace cg
