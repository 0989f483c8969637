# Packages and collections: package kinds, the package reader, ExtractDisks, "file_id.diz" and
# collections opened from a memory copy of their database.
add_library(tarnbox_packages STATIC packages.cpp)
target_include_directories(tarnbox_packages PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tarnbox_packages PUBLIC tarnbox_gamedb afx vennkit)
tarnbox_warnings(tarnbox_packages)
set_property(GLOBAL APPEND PROPERTY TARNBOX_FRONTEND_LIBS tarnbox_packages)

# Packages of every kind made at build time by cpmtools/libdsk, zip and python (zipfile, dbf).
set(_pkg_fixtures ${CMAKE_CURRENT_BINARY_DIR}/packages_fixtures)
add_custom_command(
  OUTPUT ${_pkg_fixtures}/pk/coll.zip
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/packages_fixtures.sh make ${_pkg_fixtures}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/packages_fixtures.sh ${PROJECT_SOURCE_DIR}/tools/cpc-diskdefs.sh
  VERBATIM)
add_custom_target(packages_fixtures ALL DEPENDS ${_pkg_fixtures}/pk/coll.zip)

# The test extracts images into packages_fixtures/out and lists them in out/written.txt; the
# check then reads them with cpmls, fsck.cpm and cpmcp.
tarnbox_add_test(frontend_packages_test SOURCES packages_test.cpp LIBS tarnbox_packages)
add_dependencies(frontend_packages_test packages_fixtures)
target_include_directories(frontend_packages_test PRIVATE ${PROJECT_SOURCE_DIR}/platform/dbase)
target_compile_definitions(frontend_packages_test PRIVATE PACKAGES_FIXTURES="${_pkg_fixtures}")
add_test(NAME frontend_packages_clean
  COMMAND bash -c "rm -rf '${_pkg_fixtures}/out' && mkdir -p '${_pkg_fixtures}/out'")
set_tests_properties(frontend_packages_clean PROPERTIES LABELS quick
  FIXTURES_SETUP packages_out_clean)
set_tests_properties(frontend_packages_test PROPERTIES FIXTURES_SETUP packages_out
  FIXTURES_REQUIRED packages_out_clean)
add_test(NAME frontend_packages_check
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/packages_fixtures.sh check ${_pkg_fixtures})
set_tests_properties(frontend_packages_check PROPERTIES LABELS quick
  FIXTURES_REQUIRED packages_out)

# Benchmark (not a timed test): a collection zip of 500 generated games classified, opened with
# its database and one game extracted; prints the time of each step.
set(_pkg_bench_zip ${CMAKE_CURRENT_BINARY_DIR}/packages_bench/coll500.zip)
add_custom_command(
  OUTPUT ${_pkg_bench_zip}
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/packages_bench_fixture.py ${_pkg_bench_zip} 500
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/packages_bench_fixture.py
  VERBATIM)
add_custom_target(packages_bench_zip DEPENDS ${_pkg_bench_zip})
add_executable(packages_bench packages_bench.cpp)
tarnbox_test_program(packages_bench)
tarnbox_warnings(packages_bench)
target_link_libraries(packages_bench PRIVATE tarnbox_packages)
target_include_directories(packages_bench PRIVATE ${PROJECT_SOURCE_DIR}/platform/dbase)
target_compile_definitions(packages_bench PRIVATE PACKAGES_BENCH_ZIP="${_pkg_bench_zip}")
add_dependencies(packages_bench packages_bench_zip)
add_test(NAME frontend_packages_bench COMMAND packages_bench)
set_tests_properties(frontend_packages_bench PROPERTIES LABELS "bench;long")
