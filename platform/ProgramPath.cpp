/*
 * Names the running executable through the link Linux keeps in /proc.
 */
#include "platform/ProgramPath.h"

QString ProgramFilePath()
{
    return QStringLiteral("/proc/self/exe");
}
