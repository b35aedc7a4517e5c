# cmake -DINPUT=file -DOUTPUT=file.cpp -DFUNCTION=Name -P embed_bytes.cmake
# Writes a C++ source that defines `std::span<const std::uint8_t> signmaker::Name()`
# returning the bytes of INPUT.
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/SignmakerHexBytes.cmake)
signmaker_hex_bytes("${INPUT}" bytes)
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}; do not edit.\n"
  "#include \"resources/skin_blocks.h\"\n\n"
  "namespace signmaker {\n"
  "namespace {\n"
  "alignas(16) const std::uint8_t Block[] = {\n${bytes}\n};\n"
  "}  // namespace\n\n"
  "std::span<const std::uint8_t> ${FUNCTION}() { return Block; }\n\n"
  "}  // namespace signmaker\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
