// An allocator for the backtest's arrays of bars: a large array gets memory
// of its own in 2 MiB pages where the system gives them. A year of bars is
// some 90 MiB: in 4 KiB pages that is over 20,000 page faults while it is
// read, and as many page entries to copy for every worker forked after; in
// large pages a few dozen. A small array (a run of a few days) is allocated
// as usual, so that it does not take a whole large page.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>

namespace halyard::study {

template <typename T>
struct LargePages {
    using value_type = T;
    static constexpr std::size_t kPage = std::size_t{2} << 20;

    LargePages() = default;
    template <typename U>
    LargePages(const LargePages<U>&) {}  // not explicit, as std::allocator's

    static bool IsLarge(std::size_t n) { return n >= 2 * kPage / sizeof(T); }
    static std::size_t Bytes(std::size_t n) { return (n * sizeof(T) + kPage - 1) / kPage * kPage; }

    T* allocate(std::size_t n) {
        if (!IsLarge(n)) return static_cast<T*>(::operator new(n * sizeof(T)));
        if (n > (SIZE_MAX - 2 * kPage) / sizeof(T)) throw std::bad_alloc{};
        const std::size_t bytes = Bytes(n);
        // Mapped a large page longer than asked, then cut to whole large pages.
        void* mapped = ::mmap(nullptr, bytes + kPage, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) throw std::bad_alloc{};
        const auto at = reinterpret_cast<std::uintptr_t>(mapped);
        const std::uintptr_t start = (at + kPage - 1) / kPage * kPage;
        if (start > at) ::munmap(mapped, start - at);
        if (start < at + kPage) {
            ::munmap(reinterpret_cast<void*>(start + bytes), at + kPage - start);
        }
        // Only a wish: where large pages are off, small ones serve as well.
        ::madvise(reinterpret_cast<void*>(start), bytes, MADV_HUGEPAGE);
        return reinterpret_cast<T*>(start);
    }
    void deallocate(T* p, std::size_t n) {
        if (!IsLarge(n)) return ::operator delete(p);
        ::munmap(p, Bytes(n));
    }

    template <typename U>
    bool operator==(const LargePages<U>&) const {
        return true;
    }
};

}  // namespace halyard::study
