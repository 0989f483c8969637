# The game database (records, table cursors over dbkit, sorting, the empty table template).
add_library(tarnbox_gamedb STATIC gamedb.cpp)
target_include_directories(tarnbox_gamedb PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tarnbox_gamedb PUBLIC afx dbkit vennkit)
tarnbox_warnings(tarnbox_gamedb)
set_property(GLOBAL APPEND PROPERTY TARNBOX_FRONTEND_LIBS tarnbox_gamedb)

# The zip archive that the program carries as its "zip" resource 1051, holding the empty
# database TARNBOX.DBF; its path is in the global property TARNBOX_GAMEDB_TEMPLATE_ZIP for the
# program's resource script.
set(_gdb_template_zip ${CMAKE_CURRENT_BINARY_DIR}/tarnbox_dbf.zip)
add_custom_command(
  OUTPUT ${_gdb_template_zip}
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/gamedb_template.py ${_gdb_template_zip}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gamedb_template.py
  VERBATIM)
add_custom_target(gamedb_template_zip ALL DEPENDS ${_gdb_template_zip})
set_property(GLOBAL PROPERTY TARNBOX_GAMEDB_TEMPLATE_ZIP ${_gdb_template_zip})

# Tables made by an independent dBase writer (python dbf) at build time.
set(_gdb_fixtures ${CMAKE_CURRENT_BINARY_DIR}/gamedb_fixtures)
add_custom_command(
  OUTPUT ${_gdb_fixtures}/foreign.dbf ${_gdb_fixtures}/foreign.dbt ${_gdb_fixtures}/memo.dbf
         ${_gdb_fixtures}/memo.dbt
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/gamedb_fixtures.py ${_gdb_fixtures}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gamedb_fixtures.py
  VERBATIM)
add_custom_target(gamedb_fixtures DEPENDS ${_gdb_fixtures}/foreign.dbf ${_gdb_fixtures}/memo.dbf)

# The test program also writes converted.dbf and template.dbf into its output folder, which
# gamedb_check.py then reads with dbfread and dbview.
set(_gdb_out ${CMAKE_CURRENT_BINARY_DIR}/gamedb_out)
file(MAKE_DIRECTORY ${_gdb_out})
tarnbox_add_test(frontend_gamedb_test SOURCES gamedb_test.cpp LIBS tarnbox_gamedb)
add_dependencies(frontend_gamedb_test gamedb_fixtures gamedb_template_zip)
target_include_directories(frontend_gamedb_test PRIVATE ${PROJECT_SOURCE_DIR}/platform/dbase)
target_compile_definitions(frontend_gamedb_test PRIVATE
  GAMEDB_FIXTURES="${_gdb_fixtures}" GAMEDB_OUT="${_gdb_out}"
  GAMEDB_TEMPLATE_ZIP="${_gdb_template_zip}")
set_tests_properties(frontend_gamedb_test PROPERTIES FIXTURES_SETUP gamedb_written)
add_test(NAME frontend_gamedb_check
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/gamedb_check.py ${_gdb_out})
set_tests_properties(frontend_gamedb_check PROPERTIES LABELS quick FIXTURES_REQUIRED gamedb_written)

# Benchmark (not a timed test): a 10,000-game collection opened through a memory file system,
# walked into the record list and sorted by title, in alternated rounds beside dbfread and
# Python's sort (gamedb_bench.sh); prints minimum and median.
add_executable(gamedb_bench gamedb_bench.cpp)
tarnbox_test_program(gamedb_bench)
tarnbox_warnings(gamedb_bench)
target_link_libraries(gamedb_bench PRIVATE tarnbox_gamedb)
add_test(NAME frontend_gamedb_bench
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/gamedb_bench.sh $<TARGET_FILE:gamedb_bench>)
set_tests_properties(frontend_gamedb_bench PROPERTIES LABELS "bench;long")
