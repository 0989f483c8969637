# The native folder backend (fs_native_ops); the context's root is one of these.
target_sources(vennkit PRIVATE ${CMAKE_CURRENT_LIST_DIR}/fs_native.cpp)
target_link_libraries(vennkit PUBLIC shell32)
