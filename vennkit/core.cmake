# vennkit's core: records, context, chains and full paths, stream tables, listings, times.
# The stream tables and the listings call no platform: they and their tests also build in
# the native sanitizer build.
target_sources(vennkit PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/fs_stream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fs_find.cpp)
tarnbox_add_test(vennkit_core_portable_test SOURCES core_portable_test.cpp LIBS vennkit)
if(TARNBOX_NATIVE)
  return()
endif()
target_sources(vennkit PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/fs_core.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fs_time.cpp)
tarnbox_add_test(vennkit_core_test SOURCES core_test.cpp LIBS vennkit tb_minizip)
