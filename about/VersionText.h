#pragma once

#include <QString>

// The product version text "1,0,0,3" (or "1, 0, 0, 3") as shown to the user: "1.0.0.3".
QString DottedVersion(QString productVersionText);

// `text` with every "@VERSION@" replaced by `version`.
QString InsertVersion(QString text, const QString& version);
