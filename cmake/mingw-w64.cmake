# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (posix threads, so std::thread works).
# Qt, ICU and GoogleTest for Windows come from the folder scripts/windows-toolchain.sh builds; pass
# it as CMAKE_PREFIX_PATH:
#   cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
#         -DCMAKE_PREFIX_PATH=<the folder the script printed>
# Programs built here (tests included) run under Wine, which finds the DLLs they need in that
# folder's bin/ (Qt, ICU and the compiler's runtime lie there together), with Wine's debug output
# off and without its offer to install .NET and Gecko; the Wine folder is the one WINEPREFIX names.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(NAMFEX_MINGW_TARGET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${NAMFEX_MINGW_TARGET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NAMFEX_MINGW_TARGET}-g++-posix)
set(CMAKE_RC_COMPILER ${NAMFEX_MINGW_TARGET}-windres)

# Libraries, headers and CMake packages come only from the Windows side: the mingw-w64 runtime and
# the prefix folders given; programs (the build tools) come from this machine.
set(CMAKE_FIND_ROOT_PATH /usr/${NAMFEX_MINGW_TARGET} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt's code generators (moc, rcc, uic) run on this machine: the system's Qt of the same version.
set(QT_HOST_PATH /usr CACHE PATH "Qt installation whose tools the cross build runs")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "CMake packages of the host Qt")

find_program(NAMFEX_WINE wine)
if(NAMFEX_WINE AND CMAKE_PREFIX_PATH)
  list(GET CMAKE_PREFIX_PATH 0 namfex_windows_prefix)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env WINEPATH=${namfex_windows_prefix}/bin WINEDEBUG=-all
                                    WINEDLLOVERRIDES=mscoree,mshtml= ${NAMFEX_WINE})
endif()
