# signmaker_hex_bytes(PATH OUT): sets OUT to the bytes of the file PATH as the body of a
# C++ array initializer ("0x89,0x50,...", 24 a line). A file that is empty or missing
# stops the build: an embedded block is never empty.
function(signmaker_hex_bytes path out)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  if(hex_length EQUAL 0)
    message(FATAL_ERROR "${path} is empty")
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
  set(${out} "${bytes}" PARENT_SCOPE)
endfunction()
