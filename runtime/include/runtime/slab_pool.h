#pragma once
// Memory for components and objects: blocks of one size class sit side by
// side in large slabs, so the frame loops walk memory that is close together.
// Main thread only, like everything that creates objects.

#include <cstddef>

namespace rt::slab {

/// A block of at least `size` bytes, aligned to 16 bytes.
void* allocate(std::size_t size);
void release(void* block, std::size_t size) noexcept;

}  // namespace rt::slab
