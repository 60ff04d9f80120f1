# What every benchmark project shares. Each one is configured on its own, outside the
# presets, so none inherits the top-level settings: the same language level as the program,
# and an optimised build unless a type is asked for, as figures from a debug build mislead.
macro(anchorform_bench_defaults)
  set(CMAKE_CXX_STANDARD 20)
  set(CMAKE_CXX_STANDARD_REQUIRED ON)
  set(CMAKE_CXX_EXTENSIONS OFF)
  if(NOT CMAKE_BUILD_TYPE)
    set(CMAKE_BUILD_TYPE Release)
  endif()
endmacro()
