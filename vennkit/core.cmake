# vennkit's core: records, context, chains and full paths, stream tables, listings, times.
target_sources(vennkit PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/fs_core.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fs_stream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fs_find.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fs_time.cpp)
tarnbox_add_test(vennkit_core_test SOURCES core_test.cpp LIBS vennkit tb_minizip)
