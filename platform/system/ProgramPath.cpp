/*
 * Names the running program's file by its /proc link, left unresolved.
 */
#include "platform/system/ProgramPath.h"

QString ProgramFilePath()
{
    return QStringLiteral("/proc/self/exe");
}
