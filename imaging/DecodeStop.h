#pragma once

#include <atomic>

// Asking a decode under way to stop. The thread that runs decodes marks them
// with a scope over a flag another thread may raise; the readers look at it
// at their natural boundaries (a batch of rows, a piece of the file, a strip
// or tile), free what they allocated and give up with DecodeStatus::Stopped.
namespace imaging {

using StopFlag = std::atomic<bool>;

class DecodeStopScope {
public:
    explicit DecodeStopScope(const StopFlag& flag);
    ~DecodeStopScope();
    DecodeStopScope(const DecodeStopScope&) = delete;
    DecodeStopScope& operator=(const DecodeStopScope&) = delete;

private:
    const StopFlag* m_previous;
};

// True once the decode running on this thread has been asked to stop;
// always false outside a scope.
bool decodeStopRequested();

// The flag of this thread's scope, for work handed to other threads; null
// outside a scope.
const StopFlag* decodeStopFlag();

inline bool stopRaised(const StopFlag* flag)
{
    return flag && flag->load(std::memory_order_relaxed);
}

} // namespace imaging
