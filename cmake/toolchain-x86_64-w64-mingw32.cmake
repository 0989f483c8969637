# Cross build for x86_64 Windows with the posix thread-model mingw-w64 compilers.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TARNBOX_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${TARNBOX_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARNBOX_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER  ${TARNBOX_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${TARNBOX_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Test programs run under wine64 through the harness wrapper.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run.sh)
