# cmake -DIN=file -DOUT=source.cpp -DNAME=symbol -P EmbedFile.cmake
# Writes a C++ source that holds the bytes of IN as `NAME` and its length as
# `NAME_size`. A zero byte follows the bytes (not counted in the length), so
# a text file embedded so reads as a C string too.
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUT}
  "// Generated from ${IN}; do not edit.\n"
  "extern \"C\" const unsigned char ${NAME}[] = {\n${bytes}\n0x00};\n"
  "extern \"C\" const unsigned long ${NAME}_size = ${size}UL;\n")
