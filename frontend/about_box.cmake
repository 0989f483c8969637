# The about box: a one-page sheet with the version lines, the home link and the
# acknowledgements.  The test points the prefix's http protocol at the stand-in emulator for
# its run, so a clicked link starts no browser and is seen in the stand-in's report.
add_library(tarnbox_about STATIC about_box.cpp)
target_include_directories(tarnbox_about PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tarnbox_about PUBLIC tarnbox_owner_lists uilib afx tb_minizip tb_png tb_zlib)
tarnbox_warnings(tarnbox_about)
set_property(GLOBAL APPEND PROPERTY TARNBOX_FRONTEND_LIBS tarnbox_about)

tarnbox_add_test(frontend_about_box_test GUI
  SOURCES about_box_test.cpp
          $<TARGET_OBJECTS:tarnbox_resources>
  LIBS afx_test_util tarnbox_about)
target_include_directories(frontend_about_box_test PRIVATE ${PROJECT_SOURCE_DIR}/platform/afx)
target_compile_definitions(frontend_about_box_test PRIVATE FAKE_EMU="$<TARGET_FILE:fake_emu>")
add_dependencies(frontend_about_box_test fake_emu)
