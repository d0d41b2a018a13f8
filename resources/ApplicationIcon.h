#pragma once

#include <QIcon>

// Icon 128, the application's icon, at every size it was drawn in. A null
// icon when the images are missing.
QIcon ApplicationIcon();
