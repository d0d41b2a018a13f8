/*
 * Turns version fields into the bytes of a version block, and reads a dotted version back into its
 * four numbers. The fields first become a tree whose root holds the fixed record and whose
 * children hold the texts and the translations; the tree is then written out depth first. Lengths
 * and padding are worked out only in that second step, so a caller can change the tree in between
 * without any bookkeeping.
 */
#include "platform/system/VersionInfoWriter.h"

#include <QStringList>
#include <QtEndian>

namespace {

void appendWord(QByteArray& out, std::uint16_t value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void appendDword(QByteArray& out, std::uint32_t value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void appendUtf16(QByteArray& out, const QString& text)
{
    for (const QChar unit : text)
        appendWord(out, unit.unicode());
    appendWord(out, 0);
}

void padTo4(QByteArray& out)
{
    while (out.size() % 4 != 0)
        out.append('\0');
}

std::uint32_t highLow(std::uint16_t high, std::uint16_t low)
{
    return (std::uint32_t{high} << 16) | low;
}

VersionNode textNode(const QString& key, const QString& value)
{
    VersionNode node{key, {}, true, {}};
    appendUtf16(node.value, value);
    return node;
}

VersionNode groupNode(const QString& key, std::vector<VersionNode> children)
{
    return VersionNode{key, {}, true, std::move(children)};
}

} // namespace

QByteArray FixedFileInfoBytes(const FixedFileInfo& info)
{
    QByteArray out;
    // The order here is the record's layout: thirteen fields of 4 bytes make the 52 of
    // kFixedFileInfoSize.
    for (const std::uint32_t field :
         {info.signature, info.structVersion, info.fileVersionMS, info.fileVersionLS,
          info.productVersionMS, info.productVersionLS, info.fileFlagsMask, info.fileFlags,
          info.fileOS, info.fileType, info.fileSubtype, info.fileDateMS, info.fileDateLS})
        appendDword(out, field);
    return out;
}

VersionNode MakeVersionInfoTree(const VersionInfoFields& fields)
{
    FixedFileInfo fixed;
    fixed.fileVersionMS = highLow(fields.fileVersion[0], fields.fileVersion[1]);
    fixed.fileVersionLS = highLow(fields.fileVersion[2], fields.fileVersion[3]);
    fixed.productVersionMS = highLow(fields.productVersion[0], fields.productVersion[1]);
    fixed.productVersionLS = highLow(fields.productVersion[2], fields.productVersion[3]);
    VersionNode root{QString::fromUtf16(kVersionInfoRootKey), FixedFileInfoBytes(fixed), false, {}};

    if (!fields.strings.empty()) {
        // The string table is named after the language and code page its texts are in.
        const auto [language, codePage] =
            fields.translations.empty() ? std::pair<std::uint16_t, std::uint16_t>{0x0409, 0x04B0}
                                        : fields.translations.front();
        std::vector<VersionNode> strings;
        for (const auto& [name, value] : fields.strings)
            strings.push_back(textNode(name, value));
        // Each half is padded to four hex digits, so 0x0409 and 0x04B0 give "040904B0".
        const QString tableKey = QStringLiteral("%1%2").arg(language, 4, 16, QLatin1Char('0'))
                                     .arg(codePage, 4, 16, QLatin1Char('0')).toUpper();
        root.children.push_back(groupNode(QStringLiteral("StringFileInfo"),
                                          {groupNode(tableKey, std::move(strings))}));
    }
    if (!fields.translations.empty()) {
        VersionNode translation{QStringLiteral("Translation"), {}, false, {}};
        for (const auto& [language, codePage] : fields.translations) {
            appendWord(translation.value, language);
            appendWord(translation.value, codePage);
        }
        root.children.push_back(groupNode(QStringLiteral("VarFileInfo"), {std::move(translation)}));
    }
    return root;
}

QByteArray SerializeVersionNode(const VersionNode& node)
{
    QByteArray out;
    appendWord(out, 0); // length, filled in at the end
    // Text is counted in UTF-16 units with its closing zero, so "1.0" has length 4 though it takes
    // 8 bytes; a binary value is counted in bytes.
    const auto valueLength = node.text ? node.value.size() / 2 : node.value.size();
    appendWord(out, static_cast<std::uint16_t>(valueLength));
    appendWord(out, node.text ? 1 : 0);
    appendUtf16(out, node.key);
    // For the root, 6 bytes of header and 32 of key end at 38, so its value starts at 40.
    padTo4(out);
    out.append(node.value);
    for (const VersionNode& child : node.children) {
        // A child aligns its parts from its own start, so it has to begin on a multiple of 4 for
        // that alignment to hold in the whole block.
        padTo4(out);
        out.append(SerializeVersionNode(child));
    }
    // Known only now, as it covers the header, the key, the padding and the children.
    qToLittleEndian(static_cast<std::uint16_t>(out.size()), out.data());
    return out;
}

QByteArray BuildVersionInfo(const VersionInfoFields& fields)
{
    return SerializeVersionNode(MakeVersionInfoTree(fields));
}

std::optional<VersionParts> ParseVersionParts(const QString& dotted)
{
    const QStringList texts = dotted.split(u'.');
    // Empty parts are kept by split, so "1..0.3" passes this count and fails in toUInt below.
    if (texts.size() != 4)
        return std::nullopt;
    VersionParts parts{};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const uint value = texts[static_cast<qsizetype>(i)].toUInt(&ok);
        if (!ok || value > 0xFFFF)
            return std::nullopt;
        parts[i] = static_cast<std::uint16_t>(value);
    }
    return parts;
}
