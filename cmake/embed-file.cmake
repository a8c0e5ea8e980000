# Writes a C++ source from a template whose @EMBEDDED_BYTES@ becomes the bytes of a file, as the
# elements of an array: plain C++, so every compiler and processor builds it.
# Run with -DINPUT=file -DTEMPLATE=source.cpp.in -DOUTPUT=source.cpp -P embed-file.cmake

cmake_minimum_required(VERSION 3.25)

file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," EMBEDDED_BYTES "${hex}")
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
