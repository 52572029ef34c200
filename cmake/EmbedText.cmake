# Turns one text file into a C++ source holding its exact bytes, so shader
# text reaches the compiler unchanged (no escaping rules, no trimming).
# Called as: cmake -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=name -P EmbedText.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR byteCount "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
string(REGEX REPLACE "(('\\\\x[0-9a-f][0-9a-f]',){16})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${INPUT}; edit the text file, not this one.\n"
"#include \"EmbeddedText.h\"\n"
"namespace vyx::text {\n"
"static const char bytes_${SYMBOL}[] = {\n    ${bytes}'\\0'};\n"
"extern const std::string_view ${SYMBOL}(bytes_${SYMBOL}, ${byteCount});\n"
"}\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
