# PNG pictures: reading into DIB sections, writing through png_save_bitmap, the clipboard copy.
add_library(tarnbox_png STATIC png_picture.cpp)
target_include_directories(tarnbox_png PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tarnbox_png PUBLIC vennkit tb_png gdi32 user32)
tarnbox_warnings(tarnbox_png)
set_property(GLOBAL APPEND PROPERTY TARNBOX_FRONTEND_LIBS tarnbox_png)

# Reader fixtures made at build time by Pillow and ImageMagick; the writer's files are checked
# afterwards by pngcheck in a native step.
set(_png_fixtures ${CMAKE_CURRENT_BINARY_DIR}/png_fixtures)
set(_png_written ${CMAKE_CURRENT_BINARY_DIR}/png_written)
add_custom_command(OUTPUT ${_png_fixtures}/manifest.txt
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/png_fixtures.py ${_png_fixtures}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/png_fixtures.py
  COMMENT "Making PNG fixtures with Pillow and ImageMagick")
add_custom_target(frontend_png_fixtures DEPENDS ${_png_fixtures}/manifest.txt)
tarnbox_add_test(frontend_png_test SOURCES png_picture_test.cpp LIBS tarnbox_png GUI)
add_dependencies(frontend_png_test frontend_png_fixtures)
target_compile_definitions(frontend_png_test PRIVATE
  PNG_FIXTURES="${_png_fixtures}" PNG_WRITTEN="${_png_written}")
set_tests_properties(frontend_png_test PROPERTIES FIXTURES_SETUP frontend_png_written)
add_test(NAME frontend_png_pngcheck
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/png_check.sh ${_png_written})
set_tests_properties(frontend_png_pngcheck PROPERTIES
  FIXTURES_REQUIRED frontend_png_written LABELS quick TIMEOUT 60)
