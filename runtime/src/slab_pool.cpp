#include "runtime/slab_pool.h"

#include <array>
#include <new>
#include <vector>

namespace rt::slab {
namespace {

// 16-byte steps keep small components dense; slabs start on a cache line
constexpr std::size_t kLine = 64;
constexpr std::size_t kStep = 16;
constexpr std::size_t kClasses = 64;  // 16 .. 1024 bytes
constexpr std::size_t kSlabBytes = 64 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

struct SizeClass {
  FreeBlock* free = nullptr;
  std::vector<void*> slabs;
};

struct Pools {
  std::array<SizeClass, kClasses> classes;
  ~Pools() {
    for (auto& c : classes) {
      for (void* s : c.slabs) ::operator delete(s, std::align_val_t{kLine});
    }
  }
};

Pools& pools() {
  static Pools p;
  return p;
}

std::size_t classOf(std::size_t size) { return (size + kStep - 1) / kStep - 1; }

void refill(SizeClass& c, std::size_t blockBytes) {
  auto* slab = static_cast<unsigned char*>(::operator new(kSlabBytes, std::align_val_t{kLine}));
  c.slabs.push_back(slab);
  // thread the free list front to back, so blocks are handed out in address order
  std::size_t count = kSlabBytes / blockBytes;
  for (std::size_t i = count; i-- > 0;) {
    auto* b = reinterpret_cast<FreeBlock*>(slab + i * blockBytes);
    b->next = c.free;
    c.free = b;
  }
}

}  // namespace

void* allocate(std::size_t size) {
  if (size == 0) size = 1;
  std::size_t k = classOf(size);
  if (k >= kClasses) return ::operator new(size);
  SizeClass& c = pools().classes[k];
  if (!c.free) refill(c, (k + 1) * kStep);
  FreeBlock* b = c.free;
  c.free = b->next;
  return b;
}

void release(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (size == 0) size = 1;
  std::size_t k = classOf(size);
  if (k >= kClasses) {
    ::operator delete(block, size);
    return;
  }
  SizeClass& c = pools().classes[k];
  auto* b = static_cast<FreeBlock*>(block);
  b->next = c.free;
  c.free = b;
}

}  // namespace rt::slab
