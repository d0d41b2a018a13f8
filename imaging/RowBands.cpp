#include "imaging/RowBands.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace imaging {

namespace {

// Below this many pixels a second thread costs more than it saves.
constexpr std::int64_t kPixelsPerExtraThread = std::int64_t{1} << 18;

int bandCount(int width, int height)
{
    const std::int64_t pixels = std::int64_t{width} * height;
    const std::int64_t cores = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    const std::int64_t useful = std::max<std::int64_t>(1, pixels / kPixelsPerExtraThread);
    return static_cast<int>(std::min<std::int64_t>({cores, useful, std::max(height, 1)}));
}

} // namespace

void forEachRowBand(int width, int height, const std::function<void(int firstRow, int rowCount)>& work)
{
    if (width <= 0 || height <= 0)
        return;
    const int bands = bandCount(width, height);
    const int rowsPerBand = (height + bands - 1) / bands;
    // A band that fails on a helper thread rethrows here, after every join.
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(bands));
    std::vector<std::thread> helpers;
    const auto runBand = [&work, &failures](std::size_t band, int first, int rows) {
        try {
            work(first, rows);
        } catch (...) {
            failures[band] = std::current_exception();
        }
    };
    std::size_t band = 1;
    for (int first = rowsPerBand; first < height; first += rowsPerBand, ++band) {
        const int rows = std::min(rowsPerBand, height - first);
        try {
            helpers.emplace_back(runBand, band, first, rows);
        } catch (const std::system_error&) {
            runBand(band, first, rows);
        }
    }
    runBand(0, 0, std::min(rowsPerBand, height));
    for (std::thread& helper : helpers)
        helper.join();
    for (const std::exception_ptr& failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}

} // namespace imaging
