# Cross-builds the Windows programs with mingw-w64 (the -posix compiler: the -win32 one has no
# std::thread or std::mutex). Everything links statically, so no DLL ships beside the programs.
# Tests and other built programs run under wine, in a wine prefix of the build folder's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CESURIX_MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${CESURIX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CESURIX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${CESURIX_MINGW_TRIPLE}-windres)
find_program(CESURIX_WIDL NAMES ${CESURIX_MINGW_TRIPLE}-widl widl)

set(CMAKE_FIND_ROOT_PATH /usr/${CESURIX_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${CMAKE_BINARY_DIR}/wine-prefix)
