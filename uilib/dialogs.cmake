# The library's dialogs (modal and modeless base, text list, file and folder dialogs, about
# box) with their templates 30114 and 30115 in dialogs.rc.  Programs link that script's
# object (UILIB_DIALOGS_RC_OBJ); the library's users are linked with a time stamp so the
# about box can show the link time.
target_sources(uilib PRIVATE ${CMAKE_CURRENT_LIST_DIR}/dialogs.cpp)
target_link_libraries(uilib PUBLIC shell32 ole32 version)
target_link_options(uilib INTERFACE -Wl,--insert-timestamp)

set(UILIB_DIALOGS_RC_OBJ ${CMAKE_CURRENT_BINARY_DIR}/uilib_dialogs_rc.o CACHE INTERNAL "")
add_custom_command(OUTPUT ${UILIB_DIALOGS_RC_OBJ}
  COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${CMAKE_CURRENT_LIST_DIR}/dialogs.rc -o ${UILIB_DIALOGS_RC_OBJ}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/dialogs.rc
  COMMENT "Dialog templates of the UI library")
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/uilib_dialogs_test_rc.o
  COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${CMAKE_CURRENT_LIST_DIR}/dialogs_test.rc
          -o ${CMAKE_CURRENT_BINARY_DIR}/uilib_dialogs_test_rc.o
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/dialogs_test.rc
  COMMENT "Resources of the dialogs test")
tarnbox_add_test(uilib_dialogs_test GUI TIMEOUT 120
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dialogs_test.cpp ${PROJECT_SOURCE_DIR}/platform/afx/afx_test_util.cpp
          ${UILIB_DIALOGS_RC_OBJ} ${CMAKE_CURRENT_BINARY_DIR}/uilib_dialogs_test_rc.o
  LIBS uilib)
