# The Dunmere browser: its document (grouping a collection by type and subtype), the frame with
# its tree, list and picture panes, and the application's start of it.  It is part of the
# application library, since the application object starts it and it reads the application's
# settings; its resources are in resources/ (tarnbox.rc).
target_sources(tarnbox_app PRIVATE dunmere_doc.cpp dunmere_frame.cpp dunmere_list.cpp dunmere_picture.cpp)
target_link_libraries(tarnbox_app PUBLIC tarnbox_png tarnbox_about comdlg32)

# Collections, folders and pictures made at build time by dunmere_fixtures.py (python dbf,
# zipfile, Pillow; the database read back with dbfread).
set(TARNBOX_DUNMERE_FIXTURES ${CMAKE_CURRENT_BINARY_DIR}/dunmere_fixtures CACHE INTERNAL "")
add_custom_command(
  OUTPUT ${TARNBOX_DUNMERE_FIXTURES}/games.zip
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/dunmere_fixtures.py ${TARNBOX_DUNMERE_FIXTURES}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/dunmere_fixtures.py
  VERBATIM)
add_custom_target(dunmere_fixtures ALL DEPENDS ${TARNBOX_DUNMERE_FIXTURES}/games.zip)

# The document and its grouping without windows.
tarnbox_add_test(frontend_dunmere_doc_test SOURCES dunmere_doc_test.cpp $<TARGET_OBJECTS:tarnbox_resources>
  LIBS tarnbox_app)
target_compile_definitions(frontend_dunmere_doc_test PRIVATE DUNMERE_FIXTURES="${TARNBOX_DUNMERE_FIXTURES}")
add_dependencies(frontend_dunmere_doc_test dunmere_fixtures)

# The browser in real windows, hosted in the test program (the display and the focus are shared:
# it runs alone).  Screenshots are kept in dunmere_shots/.
set(_dunmere_shots ${CMAKE_CURRENT_BINARY_DIR}/dunmere_shots)
file(MAKE_DIRECTORY ${_dunmere_shots})
tarnbox_add_test(frontend_dunmere_test GUI
  SOURCES dunmere_test.cpp ${PROJECT_SOURCE_DIR}/platform/afx/afx_test_util.cpp $<TARGET_OBJECTS:tarnbox_resources>
  LIBS tarnbox_app)
target_include_directories(frontend_dunmere_test PRIVATE ${PROJECT_SOURCE_DIR}/platform/afx)
target_compile_definitions(frontend_dunmere_test PRIVATE DUNMERE_FIXTURES="${TARNBOX_DUNMERE_FIXTURES}"
  DUNMERE_SHOTS="${_dunmere_shots}")
add_dependencies(frontend_dunmere_test dunmere_fixtures)
set_tests_properties(frontend_dunmere_test PROPERTIES RUN_SERIAL TRUE)

# Benchmark (labels bench and long, not a timed test): a 10,000-game collection opened until the
# list holds "All", the grouping alone, and their ratios to dbfread reading the same table.
add_custom_command(
  OUTPUT ${TARNBOX_DUNMERE_FIXTURES}/big.zip
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/dunmere_fixtures.py ${TARNBOX_DUNMERE_FIXTURES} big
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/dunmere_fixtures.py
  VERBATIM)
add_custom_target(dunmere_bench_fixture DEPENDS ${TARNBOX_DUNMERE_FIXTURES}/big.zip)
add_executable(dunmere_bench WIN32 dunmere_bench.cpp $<TARGET_OBJECTS:tarnbox_resources>)
set_target_properties(dunmere_bench PROPERTIES WIN32_EXECUTABLE FALSE)
tarnbox_warnings(dunmere_bench)
target_link_libraries(dunmere_bench PRIVATE tarnbox_app)
add_dependencies(dunmere_bench dunmere_bench_fixture)
add_test(NAME frontend_dunmere_bench
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/dunmere_bench.sh ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:dunmere_bench>
          ${TARNBOX_DUNMERE_FIXTURES})
set_tests_properties(frontend_dunmere_bench PROPERTIES LABELS "bench;long" RESOURCE_LOCK tarnbox_display TIMEOUT 600)
