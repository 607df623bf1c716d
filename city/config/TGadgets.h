#pragma once

#include <string>

#include "platform/Object.h"

// Reads and writes the ten panel placements (Config().textFieldToolConfig and
// the others) in folder + "/gadgets.cfg".
class TGadgets : public platform::Object {
public:
    // 1, or 0 when the file cannot be read (the placements then stay as they are).
    static int ReadIn(const std::string& folder);
    // 1, or 0 when the file cannot be written (nothing is written then, and
    // the reason goes to the log). A file there that could not be read as a
    // layout is first kept as "gadgets.cfg.bak", or, when that name is taken
    // by one kept before, as "gadgets.cfg.bak.1", ".bak.2" and so on: a kept
    // file is never replaced.
    static int Save(const std::string& folder);
};
