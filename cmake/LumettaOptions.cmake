# One interface target carries the warnings and definitions of every target.
add_library(lumetta_options INTERFACE)
target_compile_options(lumetta_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
target_compile_definitions(lumetta_options INTERFACE
  QT_USE_QSTRINGBUILDER
  QT_NO_FOREACH)
