#pragma once

#include <QString>

// A mutex shared by every process of the user under one name: an exclusive
// lock on a file in the private runtime folder. The kernel drops the lock when
// its holder dies, so a killed copy never leaves it locked.
namespace platform {

class NamedMutex {
public:
    // Opens (or creates) the lock file; valid() tells whether that worked.
    explicit NamedMutex(const QString& name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    bool valid() const { return m_fd >= 0; }
    const QString& error() const { return m_error; }

    // Waits without a time limit. A lock held through another NamedMutex
    // object of the same name blocks too, also within one process.
    bool lock();
    void unlock();

private:
    int m_fd = -1;
    QString m_error;
};

// Holds a NamedMutex for one scope.
class NamedMutexLocker {
public:
    explicit NamedMutexLocker(NamedMutex& mutex) : m_mutex(mutex), m_locked(mutex.lock()) {}
    ~NamedMutexLocker()
    {
        if (m_locked)
            m_mutex.unlock();
    }
    NamedMutexLocker(const NamedMutexLocker&) = delete;
    NamedMutexLocker& operator=(const NamedMutexLocker&) = delete;

    bool locked() const { return m_locked; }

private:
    NamedMutex& m_mutex;
    bool m_locked;
};

}  // namespace platform
