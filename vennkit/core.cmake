# vennkit's core: records, context, chains and full paths, stream tables, listings, times.
target_sources(vennkit PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/fs_core.cpp)
