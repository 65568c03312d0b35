// The bytes the process's heap holds at the moment, as its allocator counts them (the
// sanitizers' allocator in the sanitized build, the C library's otherwise): for tests that show
// a long run keeps its memory bounded.
#pragma once
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count (its header does not come with every compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
inline size_t HeapBytesInUse() { return __sanitizer_get_current_allocated_bytes(); }
#else
#include <malloc.h>
inline size_t HeapBytesInUse() { return mallinfo2().uordblks; }
#endif
