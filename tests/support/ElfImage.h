/*
 * Lays out an ELF image in memory and leaves saving it to the caller. WriteElf reserves a zeroed
 * header, appends the sections, their names and the section table, and then goes back to fill in
 * the header, since the table's offset is known only by then. The returned Image keeps the
 * positions of the table and of the header fields that describe it, so a test can overwrite one
 * with putNumber and get a file broken in just that place.
 */
#pragma once

// Writes small ELF files with chosen sections, so the section and version
// readers can be driven by files of every class and byte order, and by
// broken ones.

#include <QByteArray>

#include <elf.h>

#include <cstdint>
#include <vector>

namespace elfimage {

struct Section {
    QByteArray name;
    QByteArray data;
    // With SHT_NOBITS, data gives only the section's size; its bytes are not written.
    std::uint32_t type = SHT_PROGBITS;
};

struct Format {
    bool elf64 = true;
    bool bigEndian = false;
};

struct Image {
    QByteArray bytes;
    Format format;
    qint64 sectionTable = 0;
    int sectionEntrySize = 0;
    // Where e_shoff, e_shentsize, e_shnum and e_shstrndx sit in the header.
    int sectionTableField = 0;
    int sectionEntrySizeField = 0;
    int sectionCountField = 0;
    int namesIndexField = 0;

    int wordSize() const { return format.elf64 ? 8 : 4; }
    // Where a field of section header `index` sits: 0 name, 1 type, 2 flags,
    // 3 address, 4 offset, 5 size, 6 link.
    qint64 sectionField(int index, int field) const
    {
        // How many word-sized and how many 4-byte fields precede each field. The offset (4) has
        // two of each before it: 4 * 2 + 8 * 2 = 24 in a 64-bit header, 4 * 2 + 4 * 2 = 16 in a
        // 32-bit one.
        static constexpr int kWordsBefore[] = {0, 0, 0, 1, 2, 3, 4};
        static constexpr int kIntsBefore[] = {0, 1, 2, 2, 2, 2, 2};
        return sectionTable + qint64{index} * sectionEntrySize + 4 * kIntsBefore[field]
            + qint64{wordSize()} * kWordsBefore[field];
    }
    int sectionFieldWidth(int field) const { return field >= 2 && field <= 5 ? wordSize() : 4; }
};

// Overwrites bytes in place, so at + width must not pass the end. 0x0102 in two bytes becomes 01
// 02 big-endian and 02 01 little-endian.
inline void putNumber(QByteArray& bytes, qint64 at, int width, std::uint64_t value, bool bigEndian)
{
    for (int i = 0; i < width; ++i) {
        const int shift = 8 * (bigEndian ? width - 1 - i : i);
        bytes[at + i] = static_cast<char>((value >> shift) & 0xFF);
    }
}

inline void appendNumber(QByteArray& bytes, int width, std::uint64_t value, bool bigEndian)
{
    const qint64 at = bytes.size();
    bytes.append(width, '\0');
    putNumber(bytes, at, width, value, bigEndian);
}

inline void padTo(QByteArray& bytes, int alignment)
{
    while (bytes.size() % alignment != 0)
        bytes.append('\0');
}

// The sections follow the header; the names section and the section table
// come last. Section 0 is the null section; the user's sections are 1..n.
inline Image WriteElf(const std::vector<Section>& sections, Format format = {})
{
    Image image;
    image.format = format;
    const int word = image.wordSize();
    const int headerSize = format.elf64 ? 64 : 52;
    image.sectionEntrySize = format.elf64 ? 64 : 40;

    QByteArray& out = image.bytes;
    out = QByteArray(ELFMAG, SELFMAG);
    out.append(static_cast<char>(format.elf64 ? ELFCLASS64 : ELFCLASS32));
    out.append(static_cast<char>(format.bigEndian ? ELFDATA2MSB : ELFDATA2LSB));
    out.append(static_cast<char>(EV_CURRENT));
    // Seven identification bytes are written by now: four of magic, then class, byte order and
    // version.
    out.append(EI_NIDENT - 7, '\0');
    out.append(headerSize - EI_NIDENT, '\0');

    struct Placed { std::uint32_t name, type; qint64 offset, size; };
    std::vector<Placed> placed{{0, SHT_NULL, 0, 0}};
    // Starts with a zero byte, so name offset 0, used by the null section, reads as an empty name.
    QByteArray names(1, '\0');
    for (const Section& section : sections) {
        padTo(out, 8);
        // The size of names before the append is where this name will start: a first ".data" gets
        // 1, the next section 1 + 6 = 7.
        placed.push_back({static_cast<std::uint32_t>(names.size()), section.type, out.size(), section.data.size()});
        names += section.name + '\0';
        if (section.type != SHT_NOBITS)
            out.append(section.data);
    }
    const auto namesIndex = static_cast<std::uint32_t>(placed.size());
    // The names section lists its own name too, so its offset and size can be set only after that
    // name is added.
    placed.push_back({static_cast<std::uint32_t>(names.size()), SHT_STRTAB, 0, 0});
    names += QByteArray(".shstrtab") + '\0';
    placed.back().offset = out.size();
    placed.back().size = names.size();
    out.append(names);

    padTo(out, 8);
    image.sectionTable = out.size();
    for (const Placed& section : placed) {
        appendNumber(out, 4, section.name, format.bigEndian);
        appendNumber(out, 4, section.type, format.bigEndian);
        appendNumber(out, word, section.type == SHT_PROGBITS ? SHF_ALLOC : 0, format.bigEndian);
        appendNumber(out, word, 0, format.bigEndian);
        appendNumber(out, word, static_cast<std::uint64_t>(section.offset), format.bigEndian);
        appendNumber(out, word, static_cast<std::uint64_t>(section.size), format.bigEndian);
        appendNumber(out, 4, 0, format.bigEndian); // link
        appendNumber(out, 4, 0, format.bigEndian); // info
        appendNumber(out, word, 1, format.bigEndian); // alignment
        appendNumber(out, word, 0, format.bigEndian); // entry size
    }

    const bool big = format.bigEndian;
    // Fields not set here, such as the entry point and the program headers, stay zero: the image
    // has sections but no segments.
    putNumber(out, 16, 2, ET_EXEC, big);
    putNumber(out, 18, 2, format.elf64 ? EM_X86_64 : EM_386, big);
    putNumber(out, 20, 4, EV_CURRENT, big);
    image.sectionTableField = format.elf64 ? 0x28 : 0x20;
    // Position of the header's own size field. The section entry size, count and names index
    // follow 6, 8 and 10 bytes later in both classes: 0x3A, 0x3C and 0x3E in 64-bit files.
    const int sizesAt = format.elf64 ? 0x34 : 0x28;
    putNumber(out, image.sectionTableField, word, static_cast<std::uint64_t>(image.sectionTable), big);
    putNumber(out, sizesAt, 2, static_cast<std::uint64_t>(headerSize), big);
    image.sectionEntrySizeField = sizesAt + 6;
    putNumber(out, image.sectionEntrySizeField, 2, static_cast<std::uint64_t>(image.sectionEntrySize), big);
    image.sectionCountField = sizesAt + 8;
    image.namesIndexField = sizesAt + 10;
    putNumber(out, image.sectionCountField, 2, placed.size(), big);
    putNumber(out, image.namesIndexField, 2, namesIndex, big);
    return image;
}

} // namespace elfimage
