#include "tools/contentgen/Content.h"

namespace cg {

void MakeBuildings(const std::string&) {}

}  // namespace cg
