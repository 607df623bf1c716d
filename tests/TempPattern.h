#pragma once

#include <stdlib.h>

#include <string>

// A name pattern for mkstemp or mkdtemp in the temporary folder (TMPDIR,
// else /tmp), where each test program checks that its tests leave nothing.
inline std::string TempPattern(const char* prefix)
{
    const char* outer = getenv("TMPDIR");
    return std::string(outer && *outer ? outer : "/tmp") + "/" + prefix + "XXXXXX";
}
