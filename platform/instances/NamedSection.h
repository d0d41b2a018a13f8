#pragma once

#include "platform/instances/NamedMutex.h"

#include <QString>

#include <cstddef>
#include <cstdint>

// A block of memory shared by every process of the user under one name: a
// file in the private runtime folder, mapped shared. Each user of the section
// holds a shared lock on the file; a process that finds no other user starts
// a fresh, zeroed block, so the section lives exactly as long as its users,
// also when the last of them was killed.
namespace platform {

// Sections are sized in whole multiples of this, as every copy must agree on
// the size of the block it creates; it is a multiple of every page size in use.
inline constexpr std::uint32_t kAllocationGranularity = 65536;

// Rounds up to a whole multiple of kAllocationGranularity; 0 stays 0.
// Answers 0 when the result would not fit.
std::uint32_t roundUpToGranularity(std::uint32_t size);

class NamedSection {
public:
    // Opens or creates the section with `size` bytes. Every user of the name
    // must hold the same guard mutex while opening and closing it: turning a
    // file lock from exclusive to shared is not atomic, and a fresh block
    // should be filled in before anyone else can join it.
    NamedSection(const QString& name, std::size_t size, const NamedMutexLocker& heldGuard);
    ~NamedSection();
    NamedSection(const NamedSection&) = delete;
    NamedSection& operator=(const NamedSection&) = delete;

    bool valid() const { return m_fd >= 0; }
    const QString& error() const { return m_error; }
    // True when other users held the section already; its size is then the
    // one its creator gave it.
    bool alreadyExisted() const { return m_alreadyExisted; }
    std::size_t size() const { return m_size; }

    // A read-write view of `length` bytes from offset 0, or nullptr. Fails
    // when the section is shorter, so a view never reaches past its end.
    void* map(std::size_t length) const;
    static void unmap(void* view, std::size_t length);

    // Leaves the section; the last user removes its file. Called under the
    // guard, like the constructor. The destructor leaves without removing.
    void close(const NamedMutexLocker& heldGuard);

private:
    void release();

    int m_fd = -1;
    QString m_path;
    QString m_error;
    bool m_alreadyExisted = false;
    std::size_t m_size = 0;
};

}  // namespace platform
