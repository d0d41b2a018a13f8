#pragma once

// Executables written by the tests, each carrying a chosen version block.

#include "platform/system/VersionInfo.h"
#include "platform/system/VersionInfoWriter.h"
#include "support/ElfImage.h"

#include <QFile>
#include <QTemporaryDir>

inline VersionInfoFields versionFields(VersionParts product, VersionParts file)
{
    VersionInfoFields fields;
    fields.productVersion = product;
    fields.fileVersion = file;
    fields.strings = {{QStringLiteral("ProductName"), QStringLiteral("Corvane Lumora 2003")}};
    fields.translations = {{0x0409, 0x04B0}};
    return fields;
}

// Writes an ELF file whose version section holds `block` (no section at all
// when `block` is null).
inline QString writeProgram(const QTemporaryDir& dir, const QString& name, const QByteArray& block)
{
    std::vector<elfimage::Section> sections{{".text", QByteArray(32, '\xC3')}};
    if (!block.isNull())
        sections.push_back({kVersionInfoSection, block});
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(elfimage::WriteElf(sections).bytes);
    return path;
}
