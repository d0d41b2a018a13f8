#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// Larger sections are refused before anything is allocated: the sections we
// look for are a few hundred bytes.
inline constexpr std::uint64_t kMaxElfSectionSize = std::uint64_t{1} << 20;

// The contents of the section called `name` in the ELF file at `path`, for
// 32- and 64-bit files of either byte order. Nothing when the file cannot be
// read, is no ELF file, has no such section, or the section does not lie
// wholly inside the file.
std::optional<QByteArray> ReadElfSection(const QString& path, const QByteArray& name);
