/*
 * Counts the heap bytes held by the process and their peak, in one of two ways chosen when
 * compiling: hooks called by the sanitizer runtime, or a malloc family that passes on to glibc's
 * __libc_ functions. Both feed added() and removed(), which work on shared atomic counters and are
 * reached only while g_counting is set. start() clears the counters and switches counting on,
 * stop() switches it off and returns the peak, and held() reads what is left.
 */
#include "AllocationMeter.h"

#include <atomic>
#include <cstddef>

// AddressSanitizer and ThreadSanitizer bring allocators of their own.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define LUMORA_SANITIZER_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LUMORA_SANITIZER_ALLOCATOR 1
#endif

namespace {

std::atomic<bool> g_counting{false};
// Signed, because a block allocated before start() may be freed while counting: if that happens
// first with 100 bytes, this becomes -100.
std::atomic<std::int64_t> g_held{0};
std::atomic<std::int64_t> g_peak{0};

void added(std::size_t bytes)
{
    // fetch_add returns the total from before, so the bytes are added once more: 300 held and 200
    // new give 500.
    const std::int64_t now = g_held.fetch_add(static_cast<std::int64_t>(bytes), std::memory_order_relaxed)
        + static_cast<std::int64_t>(bytes);
    std::int64_t peak = g_peak.load(std::memory_order_relaxed);
    // A failed exchange loads the current peak into peak, so the loop ends as soon as another
    // thread has recorded one at least as high.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void removed(std::size_t bytes)
{
    g_held.fetch_sub(static_cast<std::int64_t>(bytes), std::memory_order_relaxed);
}

} // namespace

#ifdef LUMORA_SANITIZER_ALLOCATOR
// The sanitizer owns the allocator and reports to these hooks.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                              void (*onFree)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void* pointer);
}

namespace {

void onMalloc(const volatile void*, std::size_t size)
{
    if (g_counting.load(std::memory_order_relaxed))
        added(size);
}

void onFree(const volatile void* pointer)
{
    if (g_counting.load(std::memory_order_relaxed) && pointer)
        removed(__sanitizer_get_allocated_size(pointer));
}

// The initialiser is run for its side effect of installing the hooks; nothing reads the value.
[[maybe_unused]] const int g_hooksInstalled = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);

} // namespace
#else
// Without a sanitizer the test program's own malloc family stands in front of
// glibc's, which every library then uses too.
#include <cerrno>
#include <malloc.h>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);
}

namespace {

void* counted(void* pointer)
{
    // The usable size can exceed the size asked for, but it is the one figure that can also be
    // read when the block is freed, so uncount() takes off what was added here.
    if (pointer && g_counting.load(std::memory_order_relaxed))
        added(malloc_usable_size(pointer));
    return pointer;
}

void uncount(void* pointer)
{
    if (pointer && g_counting.load(std::memory_order_relaxed))
        removed(malloc_usable_size(pointer));
}

} // namespace

extern "C" {

void* malloc(std::size_t size) noexcept
{
    return counted(__libc_malloc(size));
}

void* calloc(std::size_t count, std::size_t size) noexcept
{
    return counted(__libc_calloc(count, size));
}

void* realloc(void* pointer, std::size_t size) noexcept
{
    // This has to come first, since after a successful realloc the old block may be gone and its
    // size can no longer be read.
    uncount(pointer);
    void* moved = __libc_realloc(pointer, size);
    // glibc frees the block and returns null for size 0, so null means failure only for other
    // sizes.
    if (!moved && size != 0) {
        counted(pointer); // the old block stays
        return nullptr;
    }
    return counted(moved);
}

void free(void* pointer) noexcept
{
    uncount(pointer);
    __libc_free(pointer);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept
{
    return counted(__libc_memalign(alignment, size));
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept
{
    return counted(__libc_memalign(alignment, size));
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept
{
    void* pointer = __libc_memalign(alignment, size);
    // The error is passed as the return value, and *out is left untouched.
    if (!pointer)
        return ENOMEM;
    *out = counted(pointer);
    return 0;
}

} // extern "C"
#endif

namespace allocationmeter {

void start()
{
    // Counting goes off first, so that allocations starting in other threads meanwhile do not land
    // in half-cleared counters.
    g_counting.store(false);
    g_held.store(0);
    g_peak.store(0);
    g_counting.store(true);
}

std::uint64_t stop()
{
    g_counting.store(false);
    return static_cast<std::uint64_t>(g_peak.load());
}

std::int64_t held()
{
    return g_held.load();
}

} // namespace allocationmeter
