#pragma once

#include "platform/files/NativeFileName.h"

#include <QByteArray>
#include <QString>

namespace imaging {

// A picture's path as the program names it and as the system takes it. The
// bytes are made once, where a picture is asked for, and serve every look at
// the file from there: its identity, its opening, and its identity again once
// it has been read.
class PicturePath {
public:
    // Not explicit: a caller with a path in hand passes it as it is, and the
    // conversion happens here, once.
    PicturePath(const QString& name)
        : m_name(name)
        , m_native(platform::encodeFileName(name))
    {
    }

    const QString& name() const { return m_name; }
    const char* native() const { return m_native.constData(); }

private:
    QString m_name;
    QByteArray m_native;
};

} // namespace imaging
