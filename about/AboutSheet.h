#pragma once

#include "about/SystemInfoSources.h"

#include <QString>

#include <memory>

class PropertySheet;
class QWidget;

// The About sheet with its pages, General first, ready to run; System Info
// asks `machine`.
std::unique_ptr<PropertySheet> BuildAboutSheet(QWidget* owner, const QString& homePageAddress,
                                               SystemInfoSources machine);

// The About command: builds the sheet owned by `owner`, runs it modally and
// throws it away. OK and Cancel alike leave nothing behind.
void RunAboutSheet(QWidget* owner, const QString& homePageAddress);
