# Where the tests' and the inspector's third-party libraries come from: the system
# packages natively; for the MinGW build, Debian's sources and header-only
# libraries, used with the cross compiler. The library itself uses none of them.
include_guard(GLOBAL)

# GTest::gtest, GTest::gmock and GTest::gtest_main; natively also gtest_discover_tests.
# A macro: the GoogleTest module leaves a variable in the caller's scope that
# gtest_discover_tests reads later.
macro(camdb_find_googletest)
  if(CAMDB_WINDOWS)
    # Debian ships GoogleTest as sources; build them with the cross compiler.
    set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
    if(NOT TARGET GTest::gtest)
      add_library(GTest::gtest ALIAS gtest)
      add_library(GTest::gmock ALIAS gmock)
      add_library(GTest::gtest_main ALIAS gtest_main)
    endif()
  else()
    find_package(GTest REQUIRED)
    include(GoogleTest)
  endif()
endmacro()

# camdb_cli_deps: CLI11, nlohmann-json and fmt, for the inspector and its tests.
function(camdb_add_inspector_deps)
  add_library(camdb_cli_deps INTERFACE)
  if(CAMDB_WINDOWS)
    # Debian's header-only libraries for the cross compiler, through a directory of
    # links, so that /usr/include itself stays off the MinGW include path; fmt is
    # used header-only there.
    set(thirdparty ${CMAKE_CURRENT_BINARY_DIR}/thirdparty)
    file(MAKE_DIRECTORY ${thirdparty})
    foreach(dir CLI nlohmann fmt)
      if(NOT EXISTS /usr/include/${dir})
        message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/install-deps.sh")
      endif()
      file(CREATE_LINK /usr/include/${dir} ${thirdparty}/${dir} SYMBOLIC)
    endforeach()
    target_include_directories(camdb_cli_deps SYSTEM INTERFACE ${thirdparty})
    target_compile_definitions(camdb_cli_deps INTERFACE FMT_HEADER_ONLY)
  else()
    find_package(CLI11 REQUIRED)
    find_package(nlohmann_json 3 REQUIRED)
    find_package(fmt REQUIRED)
    target_link_libraries(camdb_cli_deps INTERFACE CLI11::CLI11 nlohmann_json::nlohmann_json fmt::fmt)
  endif()
endfunction()
