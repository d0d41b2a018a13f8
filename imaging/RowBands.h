#pragma once

#include <cstdint>
#include <functional>

// Work over a picture's rows split into bands, for passes whose rows are
// independent. The calling thread works through the bands itself while the
// machine's other cores take bands alongside it, so the call never waits
// for a helper that has not started: under load it is done alone, no slower
// than without help. The call returns when every band is done.
namespace imaging {

// work(firstRow, rowCount) runs once per band. A picture too small to repay
// a second core is done in one band, on this thread.
void forEachRowBand(int width, int height, const std::function<void(int firstRow, int rowCount)>& work);

} // namespace imaging
