/*
 * Holds the raw version block of one file and decodes the product version from it on demand. Load
 * stores the block only after its checks pass, so a failed call leaves the object empty.
 */
#include "about/CVersionBlock.h"

#include "platform/system/VersionInfo.h"

#include <QtEndian>

bool CVersionBlock::Load(const QString& path)
{
    Reset();
    auto block = ReadVersionInfo(path);
    if (!block)
        return false;
    const auto translation = QueryVersionValue(*block, u"\\VarFileInfo\\Translation");
    // An empty translation list names no pair to keep.
    if (!translation || translation->size() < 4)
        return false;
    // Each pair is two little-endian 16-bit words. Language 0x0409 with code page 0x04B0 is stored
    // as 0x040904B0.
    const auto language = qFromLittleEndian<std::uint16_t>(translation->data());
    const auto codePage = qFromLittleEndian<std::uint16_t>(translation->data() + 2);
    m_translation = (std::uint32_t{language} << 16) | codePage;
    m_block = std::move(*block);
    return true;
}

QString CVersionBlock::ProductVersionText() const
{
    if (m_block.isEmpty())
        return {};
    const auto root = QueryVersionValue(m_block, u"\\");
    const auto fixed = root ? ParseFixedFileInfo(*root) : std::nullopt;
    if (!fixed)
        return {};
    // Each 32-bit half holds two numbers, the high word first: 0x00020005 gives "2,5".
    return QStringLiteral("%1,%2,%3,%4")
        .arg(fixed->productVersionMS >> 16)
        .arg(fixed->productVersionMS & 0xFFFF)
        .arg(fixed->productVersionLS >> 16)
        .arg(fixed->productVersionLS & 0xFFFF);
}

void CVersionBlock::Reset()
{
    m_block.clear();
    m_block.squeeze();
    m_translation = 0;
}
