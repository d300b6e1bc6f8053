# Shared target settings: include root, warnings, sanitizers, the invariant checks.

if(TARVOSE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(TARVOSE_ASSERTS)
  add_compile_definitions(TARVOSE_ASSERTS=1)
endif()
if(TARVOSE_FUZZ)
  # Coverage for the fuzzers in every library; each fuzz target links the fuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link)
  # The other programs link the coverage runtime without the fuzzer's main.
  add_link_options(-fsanitize=fuzzer-no-link)
endif()

function(tarvose_target_options target)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# tarvose_library(NAME src1.cpp src2.cpp ... [DEPS lib...]): one static library per source folder,
# linked to exactly the libraries it uses. Outside the sanitizer and fuzz builds each one also
# gets a shared copy, NAME_layer, linked with -z defs against the shared copies of its DEPS
# only: a call into a library it does not declare (one above it) fails that link.
function(tarvose_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  tarvose_target_options(${name})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  # Calls inside the engine stay direct, as in a static link.
  target_compile_options(${name} PRIVATE -fno-semantic-interposition)
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
  if(TARVOSE_LAYER_CHECK)
    set(layer_deps)
    foreach(dep IN LISTS ARG_DEPS)
      if(dep MATCHES "^tarvose_")
        list(APPEND layer_deps ${dep}_layer)
      else()
        list(APPEND layer_deps ${dep})
      endif()
    endforeach()
    add_library(${name}_layer SHARED $<TARGET_OBJECTS:${name}>)
    target_link_libraries(${name}_layer PUBLIC ${layer_deps})
    target_link_options(${name}_layer PRIVATE -Wl,-z,defs)
    set_target_properties(${name}_layer PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/layer-check)
  endif()
endfunction()
