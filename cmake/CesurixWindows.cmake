# The Windows build's own copies of what Debian packages only for Linux, made from the sources
# Debian ships: GoogleTest and GoogleMock (googletest), Duktape (duktape-dev), and
# nlohmann-json, header-only, through a folder that holds it alone. simdjson and ICU are not
# used on Windows. Included before the project's warning flags, which these sources need not meet.

enable_language(RC)
# Every source may include <windows.h>: keep its min and max macros out of std::min and std::max.
add_compile_definitions(NOMINMAX)

set(CESURIX_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources (the googletest package)")
set(CESURIX_DUKTAPE_SOURCE /usr/share/duktape CACHE PATH "Folder of duktape.c, duktape.h, duk_config.h (duktape-dev)")
set(CESURIX_NLOHMANN_INCLUDE /usr/include/nlohmann CACHE PATH "nlohmann-json's header folder (nlohmann-json3-dev)")

if(CESURIX_TESTS)
  if(NOT EXISTS ${CESURIX_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "No GoogleTest sources in ${CESURIX_GOOGLETEST_SOURCE} (install googletest)")
  endif()
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${CESURIX_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()

foreach(f duktape.c duktape.h duk_config.h)
  if(NOT EXISTS ${CESURIX_DUKTAPE_SOURCE}/${f})
    message(FATAL_ERROR "No ${f} in ${CESURIX_DUKTAPE_SOURCE} (install duktape-dev)")
  endif()
endforeach()
add_library(cesurix_duktape STATIC ${CESURIX_DUKTAPE_SOURCE}/duktape.c)
target_include_directories(cesurix_duktape SYSTEM PUBLIC ${CESURIX_DUKTAPE_SOURCE})
target_compile_options(cesurix_duktape PRIVATE -w)
# Not the project's own: no include root of the project's making (cmake/CesurixTargets.cmake).
set_target_properties(cesurix_duktape PROPERTIES CESURIX_INCLUDE_ROOT ${CESURIX_DUKTAPE_SOURCE})

if(NOT EXISTS ${CESURIX_NLOHMANN_INCLUDE}/json.hpp)
  message(FATAL_ERROR "No json.hpp in ${CESURIX_NLOHMANN_INCLUDE} (install nlohmann-json3-dev)")
endif()
set(nlohmann_root ${CMAKE_BINARY_DIR}/third_party/nlohmann-json)
file(MAKE_DIRECTORY ${nlohmann_root})
file(CREATE_LINK ${CESURIX_NLOHMANN_INCLUDE} ${nlohmann_root}/nlohmann SYMBOLIC)
add_library(nlohmann_json INTERFACE)
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${nlohmann_root})
set_target_properties(nlohmann_json PROPERTIES CESURIX_INCLUDE_ROOT ${nlohmann_root})
