# ulo_target_warnings(target): the project's warning set, errors when asked for.
add_library(ulo_warnings INTERFACE)
target_compile_options(ulo_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Woverloaded-virtual -Wconversion -Wno-sign-conversion -Wno-missing-field-initializers -Wimplicit-fallthrough)
if(ULO_WARNINGS_AS_ERRORS)
  target_compile_options(ulo_warnings INTERFACE -Werror)
endif()

if(ULO_SANITIZE)
  # "undefined" leaves out float casts out of range and float division by zero in gcc and clang.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow,float-divide-by-zero -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow,float-divide-by-zero)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow,float-divide-by-zero)
endif()

# The fuzz preset: coverage for libFuzzer over every layer, so it steers into the readers' code.
if(ULO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ULO_FUZZ needs clang (libFuzzer); the fuzz preset chooses it")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
