# One interface target carries the warnings and definitions of every target.
option(LUMETTA_WERROR "Treat compiler warnings as errors" OFF)
add_library(lumetta_options INTERFACE)
target_compile_options(lumetta_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
if(LUMETTA_WERROR)
  target_compile_options(lumetta_options INTERFACE -Werror)
endif()
target_compile_definitions(lumetta_options INTERFACE
  QT_USE_QSTRINGBUILDER
  QT_NO_FOREACH
  QT_NO_CAST_FROM_ASCII
  QT_NO_CONTEXTLESS_CONNECT)

# A compiler cache shared by every build folder of this machine, when one is installed.
find_program(LUMETTA_CCACHE ccache)
if(LUMETTA_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${LUMETTA_CCACHE})
endif()
