# 64-bit Windows: the product and the hook library that run beside a 64-bit shell, and the
# test programs that must share their architecture. The main build makes this tree itself
# (see the top CMakeLists.txt).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/MinGWToolchain.cmake)
