/*
 * Reads a version block out of an ELF section and looks up values in it. The block is a tree of
 * nodes, each with three 16-bit words, a zero-terminated UTF-16 key, a value and child nodes.
 * Nodes are decoded on demand as offsets into the block, and each child is held to its parent's
 * bounds, so a wrong length cannot lead outside the block. A value found this way can then be
 * decoded as the fixed file information.
 */
#include "platform/system/VersionInfo.h"

#include "platform/system/ElfSection.h"

#include <QList>
#include <QtEndian>

namespace {

constexpr qsizetype kNodeHeaderSize = 6; // length, value length, type
constexpr std::uint16_t kTextType = 1;

qsizetype alignedTo4(qsizetype offset) { return (offset + 3) & ~qsizetype{3}; }

// Checks no bounds: callers first make sure that two bytes are there.
std::uint16_t word(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<std::uint16_t>(bytes.data() + at);
}

// One node of the tree, as offsets into the block.
struct Node {
    QString key;
    qsizetype valueBegin = 0;
    qsizetype valueSize = 0;
    qsizetype childrenBegin = 0;
    qsizetype end = 0;
};

// The node at `offset`, which must lie wholly before `limit`.
std::optional<Node> nodeAt(QByteArrayView block, qsizetype offset, qsizetype limit)
{
    if (offset > limit || limit - offset < kNodeHeaderSize)
        return std::nullopt;
    const qsizetype length = word(block, offset);
    if (length < kNodeHeaderSize || length > limit - offset)
        return std::nullopt;
    Node node;
    node.end = offset + length;

    qsizetype at = offset + kNodeHeaderSize;
    for (;; at += 2) {
        if (node.end - at < 2)
            return std::nullopt; // key runs past the node
        const char16_t unit = word(block, at);
        if (unit == 0)
            break;
        node.key.append(QChar(unit));
    }
    const std::uint16_t valueLength = word(block, offset + 2);
    const bool text = word(block, offset + 4) == kTextType;
    // Text values give their length in 16-bit units, others in bytes.
    node.valueSize = text ? qsizetype{valueLength} * 2 : valueLength;
    // Values start on a multiple of 4 from the block's start: a key whose terminator ends at 14
    // has its value at 16. The last node may lack that padding, hence the cap at the node's end.
    node.valueBegin = std::min(alignedTo4(at + 2), node.end);
    if (node.valueSize > node.end - node.valueBegin)
        return std::nullopt;
    node.childrenBegin = std::min(alignedTo4(node.valueBegin + node.valueSize), node.end);
    return node;
}

std::optional<Node> childNamed(QByteArrayView block, const Node& parent, QStringView key)
{
    qsizetype at = parent.childrenBegin;
    while (at < parent.end) {
        const auto child = nodeAt(block, at, parent.end);
        if (!child)
            return std::nullopt;
        if (key.compare(child->key, Qt::CaseInsensitive) == 0)
            return child;
        // A node is at least kNodeHeaderSize long, so this moves forward each time and the loop
        // ends.
        at = alignedTo4(child->end);
    }
    return std::nullopt;
}

std::optional<Node> rootOf(QByteArrayView block)
{
    auto root = nodeAt(block, 0, block.size());
    if (!root || root->key != QStringView(kVersionInfoRootKey))
        return std::nullopt;
    return root;
}

} // namespace

std::optional<QByteArray> ReadVersionInfo(const QString& path)
{
    const auto section = ReadElfSection(path, kVersionInfoSection);
    if (!section || !rootOf(*section))
        return std::nullopt;
    // The section may be padded past the block's own length.
    return section->left(word(*section, 0));
}

// The result points into `block`, which must outlive it. A path such as \A\B is followed one key
// at a time from the root; an empty path or a lone backslash gives the root's own value.
std::optional<QByteArrayView> QueryVersionValue(QByteArrayView block, QStringView subBlock)
{
    auto node = rootOf(block);
    if (!node)
        return std::nullopt;
    for (const QStringView key : subBlock.split(u'\\', Qt::SkipEmptyParts)) {
        node = childNamed(block, *node, key);
        if (!node)
            return std::nullopt;
    }
    return block.sliced(node->valueBegin, node->valueSize);
}

std::optional<FixedFileInfo> ParseFixedFileInfo(QByteArrayView value)
{
    // Bytes beyond the fixed size are ignored. The last field read, number 12, takes bytes 48 to
    // 51.
    if (value.size() < kFixedFileInfoSize)
        return std::nullopt;
    const auto field = [&](int index) { return qFromLittleEndian<std::uint32_t>(value.data() + 4 * index); };
    FixedFileInfo info;
    info.signature = field(0);
    if (info.signature != kFixedFileInfoSignature)
        return std::nullopt;
    info.structVersion = field(1);
    info.fileVersionMS = field(2);
    info.fileVersionLS = field(3);
    info.productVersionMS = field(4);
    info.productVersionLS = field(5);
    info.fileFlagsMask = field(6);
    info.fileFlags = field(7);
    info.fileOS = field(8);
    info.fileType = field(9);
    info.fileSubtype = field(10);
    info.fileDateMS = field(11);
    info.fileDateLS = field(12);
    return info;
}
