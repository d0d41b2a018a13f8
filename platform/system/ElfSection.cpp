/*
 * Finds one section of an ELF file by name and returns a copy of its bytes. The file header is
 * read first, because it fixes the field layout, the byte order and the place of the section table
 * that all later steps use. The table of names is then loaded whole, and the section headers are
 * walked until one carries the wanted name. Offsets and sizes taken from the file pass through one
 * range check before anything is read, so a damaged file gives an empty result instead of a short
 * one.
 */
#include "platform/system/ElfSection.h"

#include <QFile>

#include <elf.h>

namespace {

// Field offsets that differ between the two ELF classes.
struct ElfLayout {
    int headerSize;
    int sectionTableOffsetAt; // e_shoff
    int sectionEntrySizeAt;   // e_shentsize (then e_shnum, e_shstrndx)
    int minSectionEntrySize;
    int wordSize;             // of addresses, offsets and sizes
};

constexpr ElfLayout kElf32{52, 0x20, 0x2E, 40, 4};
constexpr ElfLayout kElf64{64, 0x28, 0x3A, 64, 8};

struct SectionHeader {
    std::uint32_t name = 0;
    std::uint32_t type = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint32_t link = 0;
};

class ElfFile {
public:
    // Opens nothing yet: readHeader() opens the file and it stays open for the object's life, so
    // an object serves one section() call.
    explicit ElfFile(const QString& path) : m_file(path) {}

    std::optional<QByteArray> section(const QByteArray& name);

private:
    bool readHeader();
    std::optional<QByteArray> readRange(std::uint64_t offset, std::uint64_t size);
    std::optional<SectionHeader> sectionHeader(std::uint64_t index);
    std::uint64_t number(const QByteArray& bytes, int at, int width) const;

    QFile m_file;
    ElfLayout m_layout = kElf64;
    bool m_bigEndian = false;
    std::uint64_t m_sectionTable = 0;
    std::uint64_t m_sectionEntrySize = 0;
    std::uint64_t m_sectionCount = 0;
    std::uint64_t m_namesIndex = 0;
};

// Builds the value from its most significant byte down, so the host's own byte order plays no
// part. The little-endian bytes 34 12 are taken from the last one back, giving 0x12 and then
// 0x1234. The caller makes sure that `at + width` lies inside `bytes`.
std::uint64_t ElfFile::number(const QByteArray& bytes, int at, int width) const
{
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i) {
        const int byteAt = m_bigEndian ? at + i : at + width - 1 - i;
        value = (value << 8) | static_cast<std::uint8_t>(bytes[byteAt]);
    }
    return value;
}

std::optional<QByteArray> ElfFile::readRange(std::uint64_t offset, std::uint64_t size)
{
    const auto fileSize = static_cast<std::uint64_t>(m_file.size());
    // The last test subtracts because offset + size could wrap. In a file of 100 bytes, offset 90
    // passes with size 10 and fails with size 11.
    if (size > kMaxElfSectionSize || offset > fileSize || size > fileSize - offset)
        return std::nullopt;
    if (!m_file.seek(static_cast<qint64>(offset)))
        return std::nullopt;
    QByteArray bytes = m_file.read(static_cast<qint64>(size));
    if (static_cast<std::uint64_t>(bytes.size()) != size)
        return std::nullopt;
    return bytes;
}

bool ElfFile::readHeader()
{
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray ident = m_file.read(EI_NIDENT);
    if (ident.size() != EI_NIDENT || !ident.startsWith(QByteArray(ELFMAG, SELFMAG)))
        return false;
    switch (ident[EI_CLASS]) {
    case ELFCLASS32: m_layout = kElf32; break;
    case ELFCLASS64: m_layout = kElf64; break;
    default: return false;
    }
    switch (ident[EI_DATA]) {
    case ELFDATA2LSB: m_bigEndian = false; break;
    case ELFDATA2MSB: m_bigEndian = true; break;
    default: return false;
    }
    const auto header = readRange(0, static_cast<std::uint64_t>(m_layout.headerSize));
    if (!header)
        return false;
    const int w = m_layout.wordSize;
    m_sectionTable = number(*header, m_layout.sectionTableOffsetAt, w);
    m_sectionEntrySize = number(*header, m_layout.sectionEntrySizeAt, 2);
    const std::uint64_t declaredCount = number(*header, m_layout.sectionEntrySizeAt + 2, 2);
    m_namesIndex = number(*header, m_layout.sectionEntrySizeAt + 4, 2);
    // A table offset of 0 means there is no section table. Entries may be longer than the layout
    // needs, but never shorter, which also keeps the entry size from being 0 when sectionHeader()
    // divides by it.
    if (m_sectionTable == 0 || m_sectionEntrySize < static_cast<std::uint64_t>(m_layout.minSectionEntrySize))
        return false;

    // Files with very many sections keep the true count and the names
    // section's index in the first section header.
    m_sectionCount = declaredCount == 0 ? 1 : declaredCount;
    if (declaredCount == 0 || m_namesIndex == SHN_XINDEX) {
        // The provisional count of 1 lets index 0 through the check in sectionHeader().
        const auto first = sectionHeader(0);
        if (!first)
            return false;
        if (declaredCount == 0)
            m_sectionCount = first->size;
        if (m_namesIndex == SHN_XINDEX)
            m_namesIndex = first->link;
    }
    return m_namesIndex < m_sectionCount;
}

std::optional<SectionHeader> ElfFile::sectionHeader(std::uint64_t index)
{
    // The division keeps the entry's offset from wrapping round to a small number that would pass
    // the range check.
    if (index >= m_sectionCount || index > (UINT64_MAX - m_sectionTable) / m_sectionEntrySize)
        return std::nullopt;
    const auto bytes = readRange(m_sectionTable + index * m_sectionEntrySize,
                                 static_cast<std::uint64_t>(m_layout.minSectionEntrySize));
    if (!bytes)
        return std::nullopt;
    // With 8-byte words the offset is at 24, the size at 32 and the link at 40; with 4-byte words
    // they are at 16, 20 and 24.
    const int w = m_layout.wordSize;
    SectionHeader header;
    header.name = static_cast<std::uint32_t>(number(*bytes, 0, 4));
    header.type = static_cast<std::uint32_t>(number(*bytes, 4, 4));
    // sh_flags and sh_addr come between the type and the offset.
    header.offset = number(*bytes, 8 + 2 * w, w);
    header.size = number(*bytes, 8 + 3 * w, w);
    header.link = static_cast<std::uint32_t>(number(*bytes, 8 + 4 * w, 4));
    return header;
}

std::optional<QByteArray> ElfFile::section(const QByteArray& name)
{
    if (!readHeader())
        return std::nullopt;
    const auto namesHeader = sectionHeader(m_namesIndex);
    if (!namesHeader || namesHeader->type != SHT_STRTAB)
        return std::nullopt;
    const auto names = readRange(namesHeader->offset, namesHeader->size);
    if (!names)
        return std::nullopt;

    // Entry 0 is reserved and describes no section, so the search starts at 1.
    for (std::uint64_t index = 1; index < m_sectionCount; ++index) {
        const auto header = sectionHeader(index);
        if (!header)
            return std::nullopt;
        if (header->name >= static_cast<std::uint64_t>(names->size()))
            continue;
        // The name runs to its terminator and is compared whole, so a longer name that only begins
        // with the wanted one does not match.
        const qsizetype end = names->indexOf('\0', header->name);
        if (end < 0 || names->mid(header->name, end - header->name) != name)
            continue;
        // A section that takes no room in the file has no contents to read.
        if (header->type == SHT_NOBITS)
            return std::nullopt;
        return readRange(header->offset, header->size);
    }
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> ReadElfSection(const QString& path, const QByteArray& name)
{
    return ElfFile(path).section(name);
}
