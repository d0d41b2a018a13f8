#pragma once

#include <cstdint>
#include <functional>

// Work over a picture's rows split into one band per core, for passes whose
// rows are independent. The calling thread takes the first band; the call
// returns when every band is done.
namespace imaging {

// work(firstRow, rowCount) runs once per band. A picture too small to repay
// a thread is done in one band, on this thread.
void forEachRowBand(int width, int height, const std::function<void(int firstRow, int rowCount)>& work);

} // namespace imaging
