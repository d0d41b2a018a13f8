#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace platform {

// One settings root kept as a file: sections named like the keys, values
// keeping their types (string, 32-bit number, binary), their names compared
// without regard to case. The file is replaced whole, and only when a value
// is written, so merely naming the root leaves nothing on disk; a write that
// fails leaves the old file as it was. A file that is there but cannot be
// read reads as empty and is never written over: its values would be lost. Lines the store does not understand
// stay as they are, and a hand-written name=value line reads as a string.
class SettingsStore {
public:
    using Value = std::variant<QString, std::uint32_t, QByteArray>;

    explicit SettingsStore(QString filePath);

    // $XDG_CONFIG_HOME (or ~/.config) / registryKey with '\' as '/' / profile.conf
    static QString pathFor(const QString& registryKey, const QString& profileName);

    const QString& filePath() const { return m_filePath; }

    std::optional<QString> readString(const QString& section, const QString& name) const;
    std::optional<std::uint32_t> readNumber(const QString& section, const QString& name) const;
    std::optional<QByteArray> readBinary(const QString& section, const QString& name) const;

    bool writeString(const QString& section, const QString& name, const QString& value);
    bool writeNumber(const QString& section, const QString& name, std::uint32_t value);
    bool writeBinary(const QString& section, const QString& name, const QByteArray& value);

    // Several values, possibly in several sections, in one rewrite of the file.
    struct Entry {
        QString section;
        QString name;
        Value value;
    };
    using Entries = std::vector<Entry>;
    bool writeAll(const Entries& entries);

    // Why the last write failed, "path: problem"; empty after one that did not.
    const QString& lastWriteError() const { return m_lastWriteError; }

private:
    // One line of the file: its bytes, and the value it holds if the store
    // understands it.
    struct Line {
        QByteArray text;
        std::optional<QString> name;
        Value value;
    };
    // A section's header line and the lines under it; the first section of
    // a document holds the lines before any header and has no header.
    struct Section {
        QString name;
        QByteArray header;
        std::vector<Line> lines;
    };
    using Document = std::vector<Section>;

    std::optional<Value> read(const QString& section, const QString& name) const;
    bool write(const QString& section, const QString& name, Value value);
    // The file's lines; nothing when it is there but cannot be read, with
    // the reason in `why`. A missing file is an empty document.
    std::optional<Document> load(QString& why) const;
    bool save(const Document& document);
    static Line* find(Document& document, const QString& section, const QString& name);
    static void put(Document& document, const Entry& entry);

    QString m_filePath;
    QString m_lastWriteError;
};

} // namespace platform
