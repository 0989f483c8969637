# The native folder backend (fs_native_ops); the context's root is one of these.
target_sources(vennkit PRIVATE ${CMAKE_CURRENT_LIST_DIR}/fs_native.cpp)
target_link_libraries(vennkit PUBLIC shell32)
tarnbox_add_test(vennkit_native_test SOURCES native_test.cpp LIBS vennkit)
