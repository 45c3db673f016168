# The web build's libraries: SDL2, SDL2_ttf (over FreeType), SDL2_mixer and SQLite built for
# Emscripten by scripts/web-deps into VOLANDRA_WEB_PREFIX, Bullet by scripts/bullet-build as for
# every build (cmake/PortableBullet.cmake); OpenGL ES 3 (WebGL 2) and the
# browser's fetch come with Emscripten itself. The header-only libraries (glm, nlohmann_json)
# are Debian's, seen through a folder of their own so that the rest of /usr/include (the
# host's C library) stays out of the wasm build.
if(NOT VOLANDRA_WEB_PREFIX)
  message(FATAL_ERROR "the web build needs VOLANDRA_WEB_PREFIX (scripts/web sets it from "
                      "scripts/web-deps)")
endif()
set(prefix "${VOLANDRA_WEB_PREFIX}")

# Desktop-only sources that the Emscripten build leaves out (cmake/VolandraModules.cmake).
set(VOLANDRA_DESKTOP_ONLY_SOURCES
    "/(CurlHttpClient|XdgOpen|DesktopShareSheet|PngFile|LinuxOperatingSystem|DesktopServices)\\.cpp$|/common/Md5\\.cpp$")

# Exceptions are thrown and caught in the engine (malformed files, settings): without this flag
# a throw aborts the page. WebAssembly's own exceptions, which every browser with WebGL 2 in
# WebAssembly has, and which need none of the JavaScript wrappers around each call that might
# throw that emulated ones do.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# Built for size: the page is downloaded on a phone's link before the first frame, and the
# browser's compiler inlines what runs hot. WebAssembly's floating point is IEEE's on every
# level (no contraction into fused multiply-adds), so play is the same as at -O3.
set(CMAKE_C_FLAGS_RELEASE "-Os -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG")
add_link_options(-Os)

set(header_only "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${header_only}")
foreach(folder nlohmann glm)
  if(NOT EXISTS "${header_only}/${folder}")
    file(CREATE_LINK "/usr/include/${folder}" "${header_only}/${folder}" SYMBOLIC)
  endif()
endforeach()

function(volandra_web_library target)
  cmake_parse_arguments(ARG "" "" "LIBS;INCLUDES;LINK" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(libs "")
  foreach(lib IN LISTS ARG_LIBS)
    list(APPEND libs "${prefix}/lib/lib${lib}.a")
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${libs};${ARG_LINK}"
                                             INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDES}")
endfunction()

find_package(Threads REQUIRED)
volandra_web_library(glm::glm INCLUDES "${header_only}")
volandra_web_library(nlohmann_json::nlohmann_json INCLUDES "${header_only}")
volandra_web_library(SDL2::SDL2 LIBS SDL2 INCLUDES "${prefix}/include/SDL2")
volandra_web_library(SDL2_mixer::SDL2_mixer LIBS SDL2_mixer LINK SDL2::SDL2)
volandra_web_library(SDL2_ttf::SDL2_ttf LIBS SDL2_ttf freetype LINK SDL2::SDL2)
include(cmake/PortableBullet.cmake)
volandra_web_library(SQLite::SQLite3 LIBS sqlite3 INCLUDES "${prefix}/include")
# The MD5 helper's OpenSSL has no place in the browser: common/ carries its own digest there.
volandra_web_library(OpenSSL::Crypto)
# WebGL 2 through Emscripten's OpenGL ES 3 headers; the link flags are the program's.
volandra_web_library(epoxy::epoxy)
volandra_web_library(CURL::libcurl)
volandra_web_library(PNG::PNG)
