#include "imaging/RowBands.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <list>
#include <mutex>
#include <system_error>
#include <thread>

namespace imaging {

namespace {

// Below this many pixels a second core costs more than it saves.
constexpr std::int64_t kPixelsPerExtraCore = std::int64_t{1} << 18;
// Bands per core that may take part: small bands keep the cores even when
// one of them is slowed by other work, and bound how long the caller waits
// for a band a helper took last.
constexpr int kBandsPerCore = 4;

int coreCount()
{
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

// One call's bands. Bands are claimed in order; the first failure stops
// further claims and is rethrown to the caller.
struct Job {
    Job(const std::function<void(int, int)>& bandWork, int rows, int bandRows)
        : work(bandWork), height(rows), rowsPerBand(bandRows), bandCount((rows + bandRows - 1) / bandRows)
    {
    }

    const std::function<void(int, int)>& work;
    int height;
    int rowsPerBand;
    int bandCount;
    std::atomic<int> nextBand{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    int helpersInside = 0;  // guarded by the pool's lock

    // Runs bands until none is left.
    void runBands()
    {
        for (int band = nextBand++; band < bandCount; band = nextBand++) {
            const int first = band * rowsPerBand;
            try {
                work(first, std::min(rowsPerBand, height - first));
            } catch (...) {
                const std::lock_guard<std::mutex> hold(failureLock);
                if (!failure)
                    failure = std::current_exception();
                nextBand = bandCount;
            }
        }
    }
};

// Helper threads shared by every caller, kept for the life of the process:
// starting a thread per call costs more than a whole band.
class HelperPool {
public:
    explicit HelperPool(int helpers)
    {
        for (int i = 0; i < helpers; ++i) {
            try {
                std::thread(&HelperPool::serve, this).detach();
            } catch (const std::system_error&) {
                break;  // fewer helpers; the callers do the rest
            }
        }
    }

    void run(Job& job)
    {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_jobs.push_back(&job);
        }
        m_jobWaiting.notify_all();
        job.runBands();
        std::unique_lock<std::mutex> hold(m_lock);
        m_jobs.remove(&job);
        // Every band is claimed now; wait for those helpers still inside it.
        m_helperLeft.wait(hold, [&job] { return job.helpersInside == 0; });
    }

private:
    void serve()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        for (;;) {
            m_jobWaiting.wait(hold, [this] { return !m_jobs.empty(); });
            Job* job = m_jobs.front();
            // Others may still find bands in it: move it to the back.
            m_jobs.splice(m_jobs.end(), m_jobs, m_jobs.begin());
            ++job->helpersInside;
            hold.unlock();
            job->runBands();
            hold.lock();
            if (job->nextBand >= job->bandCount)
                m_jobs.remove(job);
            --job->helpersInside;
            m_helperLeft.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_jobWaiting;
    std::condition_variable m_helperLeft;
    std::list<Job*> m_jobs;
};

HelperPool& helpers()
{
    // Never destroyed: its threads may outlive static destruction at exit.
    static HelperPool* pool = new HelperPool(coreCount() - 1);
    return *pool;
}

// A thread starts with the nice value of the thread that starts it, and
// cannot take back a priority once given up. Started by the first large
// job, the helpers would keep the background decoder's low priority for
// good and hold up the interface's bands; so they start as the program
// loads, from its main thread, at the program's own priority.
[[maybe_unused]] HelperPool& g_startedWithTheProgram = helpers();

int usefulCores(int width, int height)
{
    const std::int64_t pixels = std::int64_t{width} * height;
    const std::int64_t useful = std::max<std::int64_t>(1, pixels / kPixelsPerExtraCore);
    return static_cast<int>(std::min<std::int64_t>(coreCount(), useful));
}

} // namespace

void forEachRowBand(int width, int height, const std::function<void(int firstRow, int rowCount)>& work)
{
    if (width <= 0 || height <= 0)
        return;
    const int cores = usefulCores(width, height);
    if (cores == 1) {
        work(0, height);
        return;
    }
    const int bands = std::min(height, cores * kBandsPerCore);
    const int rowsPerBand = (height + bands - 1) / bands;
    Job job(work, height, rowsPerBand);
    helpers().run(job);
    if (job.failure)
        std::rethrow_exception(job.failure);
}

} // namespace imaging
