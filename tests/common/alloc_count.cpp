// The allocation counter of the test binaries: replaced operator new forms,
// or the sanitizer's malloc hook when AddressSanitizer owns the allocator.
#include "common/alloc_count.h"

#include <cstdlib>
#include <new>

// GCC says __SANITIZE_ADDRESS__, clang answers __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define QUOR_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUOR_ASAN 1
#endif
#endif

namespace {

std::atomic<long> g_allocations{0};
// Windows open; allocations count only inside one, so that the runtime's
// own start-up work never disturbs a count.
std::atomic<int> g_windows{0};

void counted()
{
    if (g_windows.load(std::memory_order_relaxed) > 0)
        g_allocations.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

long allocCount()
{
    return g_allocations.load();
}

AllocWindow::AllocWindow() : m_start(allocCount())
{
    ++g_windows;
}

AllocWindow::~AllocWindow()
{
    --g_windows;
}

#ifdef QUOR_ASAN
// The sanitizer runtime's hook (GCC ships no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));

namespace {

void onMalloc(const volatile void*, size_t)
{
    counted();
}

void onFree(const volatile void*) {}

// Installed before main: every allocation of the process passes the hook.
[[maybe_unused]] const int g_hooked = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);

}  // namespace

#else

namespace {

void* countedAlloc(std::size_t n)
{
    counted();
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t n)
{
    return countedAlloc(n);
}
void* operator new[](std::size_t n)
{
    return countedAlloc(n);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
// The nothrow forms too, so that every delete meets its own kind of new.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    counted();
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    counted();
    return std::malloc(n ? n : 1);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

#endif
