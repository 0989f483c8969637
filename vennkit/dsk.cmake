# DSK disk images (standard and extended): reading, writing, creating.
target_sources(vennkit PRIVATE dsk_image.cpp)
