#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// A program's version information, laid out as the classic version resource:
// a tree of nodes (length, value length, type, UTF-16 key, value, children,
// each part aligned to 4 bytes, little-endian), whose root "VS_VERSION_INFO"
// holds the fixed-information record. The executable carries it in an ELF
// section of its own.
inline constexpr char kVersionInfoSection[] = ".versioninfo";
inline constexpr char16_t kVersionInfoRootKey[] = u"VS_VERSION_INFO";
inline constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BD;
inline constexpr int kFixedFileInfoSize = 52;

struct FixedFileInfo {
    std::uint32_t signature = kFixedFileInfoSignature;
    std::uint32_t structVersion = 0x00010000;
    std::uint32_t fileVersionMS = 0;
    std::uint32_t fileVersionLS = 0;
    std::uint32_t productVersionMS = 0;
    std::uint32_t productVersionLS = 0;
    std::uint32_t fileFlagsMask = 0x3F;
    std::uint32_t fileFlags = 0;
    std::uint32_t fileOS = 0;
    std::uint32_t fileType = 1; // an application
    std::uint32_t fileSubtype = 0;
    std::uint32_t fileDateMS = 0;
    std::uint32_t fileDateLS = 0;
};

// The whole version block of the file at `path`; nothing when the file
// cannot be read, carries no block, or its block is cut short.
std::optional<QByteArray> ReadVersionInfo(const QString& path);

// The value at `subBlock` inside `block`: "\" for the fixed information,
// "\VarFileInfo\Translation", "\StringFileInfo\040904B0\ProductName" and so
// on; keys compare without regard to case. The view points into `block`.
std::optional<QByteArrayView> QueryVersionValue(QByteArrayView block, QStringView subBlock);

// The fixed-information record in a root value; nothing when the value is
// too short or lacks the signature.
std::optional<FixedFileInfo> ParseFixedFileInfo(QByteArrayView value);
