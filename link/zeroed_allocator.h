#pragma once
// An allocator for the large fixed buffers (16 MB transfer buffer, 2 MB of
// samples): memory comes zeroed from calloc, which hands out untouched pages
// for free, and elements are not written again at construction. So a buffer
// costs only the pages that are really used.
#include <cstdlib>
#include <new>
#include <utility>

namespace korvato {

template <typename T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <typename U>
  ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}

  T* allocate(size_t n) {
    if (void* p = std::calloc(n, sizeof(T))) return static_cast<T*>(p);
    throw std::bad_alloc();
  }
  void deallocate(T* p, size_t) noexcept { std::free(p); }

  // Value-initialisation would write every element: calloc's zeros stand.
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  template <typename U>
  bool operator==(const ZeroedAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace korvato
