# The library's dialogs (modal and modeless base, text list, file and folder dialogs, about
# box).  The preview template 30114 (dialogs.rc) is compiled into each program that links
# uilib; programs are linked with a time stamp so the about box can show the link time.
target_sources(uilib PRIVATE ${CMAKE_CURRENT_LIST_DIR}/dialogs.cpp)
target_sources(uilib INTERFACE ${CMAKE_CURRENT_LIST_DIR}/dialogs.rc)
target_link_libraries(uilib PUBLIC shell32 ole32 version)
target_link_options(uilib INTERFACE -Wl,--insert-timestamp)

tarnbox_add_test(uilib_dialogs_test GUI TIMEOUT 120
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dialogs_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/dialogs_test.rc
  LIBS afx_test_util uilib)
