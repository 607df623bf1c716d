#include "tools/contentgen/Content.h"

namespace cg {

void MakeConstruction(const std::string&) {}

}  // namespace cg
