# Shared target settings: include root, warnings, sanitizers.

if(TARVOSE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Fuzzing builds instrument every library for coverage; only the targets link the fuzzer.
if(TARVOSE_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

function(tarvose_target_options target)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# tarvose_library(NAME src1.cpp src2.cpp ... [DEPS lib...]): one static library per source folder.
function(tarvose_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  tarvose_target_options(${name})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()
