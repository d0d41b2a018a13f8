#pragma once

#include "platform/system/VersionInfo.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

// One node of a version block before it is laid out: binary nodes carry
// bytes, text nodes a string (written as UTF-16 with its terminating zero).
struct VersionNode {
    QString key;
    QByteArray value;
    bool text = false;
    std::vector<VersionNode> children;
};

using VersionParts = std::array<std::uint16_t, 4>;

struct VersionInfoFields {
    VersionParts fileVersion{};
    VersionParts productVersion{};
    // Named texts such as "CompanyName", stored under the first translation.
    std::vector<std::pair<QString, QString>> strings;
    // Language and code-page pairs; none leaves the block without a translation.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> translations;
};

// The node tree of a complete version block, for callers that adjust it
// before laying it out.
VersionNode MakeVersionInfoTree(const VersionInfoFields& fields);
// Lays a node and its children out as bytes, lengths and padding filled in.
QByteArray SerializeVersionNode(const VersionNode& node);
QByteArray BuildVersionInfo(const VersionInfoFields& fields);

QByteArray FixedFileInfoBytes(const FixedFileInfo& info);
// "1.0.0.3" as four parts; nothing unless it is four numbers up to 65535.
std::optional<VersionParts> ParseVersionParts(const QString& dotted);
