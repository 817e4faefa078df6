# Writes OUT: a C++ source holding the bytes of IN as kBlTextsTsv.
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" hexlen)
math(EXPR size "${hexlen} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUT}.tmp" "// Generated from ${IN}; do not edit.\n#include <cstddef>\n"
  "extern const unsigned char kBlTextsTsv[];\nextern const std::size_t kBlTextsTsvSize;\n"
  "const unsigned char kBlTextsTsv[] = {\n${bytes}0x00};\nconst std::size_t kBlTextsTsvSize = ${size};\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
