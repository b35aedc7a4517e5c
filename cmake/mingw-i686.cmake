# Toolchain for the 32-bit Windows tree: Debian's mingw-w64 cross compiler for i686
# with posix threads (std::thread and std::mutex), everything linked statically so
# that an .exe needs no DLL beside it but the system's. Test programs run under Wine
# in a prefix of the build tree's own, without a display.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(mingw_prefix i686-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_prefix}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Every program CTest (or the build) starts runs through this: wine (by way of
# wine_run.sh, which stands up to Wine's own crashes at process end) with the tree's
# own prefix (made at the first configuration), no debug output, no installers of the
# .NET and browser parts, no display, and none of the proxy variables of the
# environment, which Wine would take for the system's proxy settings.
set(SIGNMAKER_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "The Wine prefix of this tree")
set(SIGNMAKER_WINE_ENV env -u http_proxy -u https_proxy -u HTTP_PROXY -u HTTPS_PROXY -u no_proxy
    WINEPREFIX=${SIGNMAKER_WINEPREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= DISPLAY=)
set(CMAKE_CROSSCOMPILING_EMULATOR ${SIGNMAKER_WINE_ENV} ${CMAKE_CURRENT_LIST_DIR}/wine_run.sh)
