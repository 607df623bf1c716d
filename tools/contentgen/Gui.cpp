#include "tools/contentgen/Content.h"

namespace cg {

void MakeGui(const std::string&) {}

}  // namespace cg
