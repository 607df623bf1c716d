# cmake -DIN=list -DOUT=source.cpp -P LeakSuppressions.cmake
# Writes a C++ source that gives the leak checker the list IN (in its own
# format) as the program's default suppressions, so a sanitizer-built program
# started by hand, without LSAN_OPTIONS, ignores the same system libraries as
# the tests do. The text is written as bytes, so nothing in it needs quoting.
file(READ ${IN} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUT}
  "// Generated from ${IN}; do not edit.\n"
  "extern \"C\" const char* __lsan_default_suppressions();\n"
  "extern \"C\" const char* __lsan_default_suppressions()\n"
  "{\n"
  "    static const unsigned char list[] = {\n${bytes}\n0x00};\n"
  "    return reinterpret_cast<const char*>(list);\n"
  "}\n")
