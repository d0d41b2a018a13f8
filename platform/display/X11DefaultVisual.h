#pragma once

typedef struct _XDisplay Display;

namespace platform {

// Whether Qt can draw windows on the display's default visual: only a
// true-colour visual deeper than 8 bits will do; at 8 bits or fewer Qt
// crashes painting, colour map or grey scale alike.
bool defaultVisualCanDraw(Display* display);

}  // namespace platform
