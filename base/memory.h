// The library's one allocation seam, and text copies made through it.
#pragma once

#include <cstddef>

namespace camdb {

// Every allocation the library makes goes through these two, so that one place
// decides how memory is obtained (and tests can make it fail). allocate returns
// null when memory runs out; it never throws.
void* allocate(std::size_t bytes) noexcept;
void deallocate(void* block) noexcept;

// A new zero-terminated copy of text in an allocation of at least capacity bytes
// (the text's own size when larger); the rest of the allocation is zero. Null when
// memory runs out.
char* copyText(const char* text, std::size_t capacity = 0) noexcept;

}  // namespace camdb
