#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The distribution's name from the text of an os-release file: PRETTY_NAME,
// else NAME, else "Linux" as that file's format defines.
QString osReleaseName(const QByteArray& fileText);

// One value of an os-release assignment: quotes removed, backslash escapes
// inside double quotes resolved, as a shell would read it.
QString unquoteOsReleaseValue(const QByteArray& value);

} // namespace platform
