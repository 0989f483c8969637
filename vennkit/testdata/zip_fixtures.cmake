# The zip fixtures, made once per build folder by make_zip_fixtures.sh (Info-ZIP zip/unzip).
if(NOT TARGET vennkit_zip_fixtures)
  set(VENNKIT_ZIP_FIXTURES ${CMAKE_CURRENT_BINARY_DIR}/zipfix)
  add_custom_command(OUTPUT ${VENNKIT_ZIP_FIXTURES}/.done
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/make_zip_fixtures.sh ${VENNKIT_ZIP_FIXTURES}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/make_zip_fixtures.sh
    COMMENT "Zip test fixtures")
  add_custom_target(vennkit_zip_fixtures ALL DEPENDS ${VENNKIT_ZIP_FIXTURES}/.done)
else()
  set(VENNKIT_ZIP_FIXTURES ${CMAKE_CURRENT_BINARY_DIR}/zipfix)
endif()
