# cmake -DINPUT=icon.ico -DOUTPUT=IconData.cpp -DSYMBOL=name -P EmbedIcon.cmake
# Turns an .ico file into a byte array the program links in.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" length)
math(EXPR size "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n    "
       bytes "${bytes}")
file(WRITE "${OUTPUT}" "// Made from ${INPUT} at build time.\n#include <cstdint>\n\n"
     "extern const uint8_t ${SYMBOL}[${size}] = {\n    ${bytes}\n};\n"
     "extern const uint32_t ${SYMBOL}Size = ${size};\n")
