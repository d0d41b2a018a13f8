#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// The version block of one file, kept from Load until Reset.
class CVersionBlock {
public:
    // Reads the block of the file at `path`. Fails, keeping nothing, when the
    // file has no readable block or the block names no translation.
    bool Load(const QString& path);
    // The product version as "%u,%u,%u,%u"; empty without a block.
    QString ProductVersionText() const;
    void Reset();

    // The first language and code page, language in the high half. Nothing
    // shows it: a block that has one is taken to be complete.
    std::uint32_t Translation() const { return m_translation; }

private:
    QByteArray m_block;
    std::uint32_t m_translation = 0;
};
