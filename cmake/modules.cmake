# Each folder under backend/ is one library, reached as "<folder>/<header>.h". A library's include
# root holds a link to its own folder alone, so a target sees a module's headers only when it links
# that module: an include across a boundary that is not declared fails to compile.
#
#   tavolux_module(NAME SOURCES file... [PUBLIC target...] [PRIVATE target...])
function(tavolux_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;PUBLIC;PRIVATE")
  set(root "${CMAKE_BINARY_DIR}/include-roots/${name}")
  file(MAKE_DIRECTORY "${root}")
  file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}" "${root}/${name}" SYMBOLIC)
  add_library(tavolux_${name} STATIC ${arg_SOURCES})
  target_include_directories(tavolux_${name} PUBLIC "${root}")
  target_link_libraries(tavolux_${name} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
  tavolux_module_code(tavolux_${name})
endfunction()

# Every library may end up in the image module, a shared library: its code must be position
# independent. Nothing interposes our own functions, so calls among them stay direct.
function(tavolux_module_code target)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_options(${target} PRIVATE -Wall -Wextra -fno-semantic-interposition)
endfunction()
