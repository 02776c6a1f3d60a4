# Third-party libraries, as targets named deps::NAME on both systems. On Linux they are Debian's;
# for Windows they come from the folder that windows_libraries/ fills.

# Declares deps::NAME from a header and, unless it has headers only, its LIBRARIES in link order.
function(nimbrale_dependency name header)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "LIBRARIES;DEFINITIONS")
  add_library(deps::${name} INTERFACE IMPORTED)
  find_path(${name}_INCLUDE_DIR ${header} PATH_SUFFIXES include REQUIRED)
  target_include_directories(deps::${name} INTERFACE ${${name}_INCLUDE_DIR})
  target_compile_definitions(deps::${name} INTERFACE ${arg_DEFINITIONS})
  foreach(library IN LISTS arg_LIBRARIES)
    find_library(${library}_LIBRARY ${library} PATH_SUFFIXES lib REQUIRED)
    target_link_libraries(deps::${name} INTERFACE ${${library}_LIBRARY})
  endforeach()
endfunction()

# Declares deps::NAME from pkg-config modules. They may be missing, so that the service builds without
# this long download; only what links them then fails.
function(nimbrale_desktop_dependency name)
  add_library(deps::${name} INTERFACE IMPORTED)
  pkg_check_modules(${name} IMPORTED_TARGET ${ARGN})
  if(${name}_FOUND)
    target_link_libraries(deps::${name} INTERFACE PkgConfig::${name})
  endif()
endfunction()

nimbrale_dependency(boost boost/version.hpp DEFINITIONS BOOST_ALL_NO_LIB)
nimbrale_dependency(brotli brotli/decode.h LIBRARIES brotlidec brotlicommon)
nimbrale_dependency(expat expat.h LIBRARIES expat DEFINITIONS XML_STATIC)
nimbrale_dependency(expected tl/expected.hpp)
nimbrale_dependency(fmt fmt/format.h LIBRARIES fmt)
nimbrale_dependency(gtest gmock/gmock.h LIBRARIES gmock gtest)
nimbrale_dependency(gtest_main gmock/gmock.h LIBRARIES gmock_main gmock gtest)
nimbrale_dependency(json nlohmann/json.hpp)
nimbrale_dependency(sqlite sqlite3.h LIBRARIES sqlite3)
nimbrale_dependency(utf8proc utf8proc.h LIBRARIES utf8proc DEFINITIONS UTF8PROC_STATIC)

find_package(Threads REQUIRED)
add_library(deps::threads ALIAS Threads::Threads)

if(WIN32)
  # Asio's sockets.
  target_link_libraries(deps::boost INTERFACE ws2_32 mswsock)
else()
  nimbrale_dependency(curl curl/curl.h LIBRARIES curl)
  nimbrale_dependency(openssl openssl/evp.h LIBRARIES ssl crypto)

  find_package(PkgConfig REQUIRED)
  nimbrale_desktop_dependency(webkitgtk gtk+-3.0 webkit2gtk-4.1)
  nimbrale_desktop_dependency(atspi atspi-2 gobject-2.0)
endif()
