/*
 * Keeps typed settings, grouped in named sections, in one UTF-8 text file. Reads go through
 * load(), which parses the whole file into a map of sections; read() picks one value, and the
 * typed readers accept it only when the variant holds their type. Writes go through writeAll(),
 * which loads the file, changes the given entries in memory and saves everything again. The object
 * keeps nothing but the path, so each call sees the file as it is at that moment. unquote() undoes
 * escaped(), and parseValue() undoes formatValue().
 */
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

// The file reads like a registry export, so each value's type is visible:
//   [Settings]
//   "Window Position"=hex:30,00,...
//   "Count"=dword:0000000a
//   "DefaultImageFolder"="/home/me/Pictures"
namespace platform {

namespace {

// Puts a backslash before each backslash and quote, and turns a line break into a backslash and an
// n, because load() expects one entry per line. The text a"b becomes a\"b.
QString escaped(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c == u'\\' || c == u'"')
            out += u'\\';
        if (c == u'\n')
            out += QStringLiteral("\\n");
        else
            out += c;
    }
    return out;
}

// Reads a quoted text starting at pos (at the opening quote); moves pos past
// the closing quote. Empty optional when the quote is not closed.
std::optional<QString> unquote(const QString& line, qsizetype& pos)
{
    if (pos >= line.size() || line[pos] != u'"')
        return std::nullopt;
    QString out;
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line[pos];
        if (c == u'"') {
            ++pos;
            return out;
        }
        // An escaped n is a line break; another character after a backslash stands for itself, so
        // an escaped quote does not end the text.
        if (c == u'\\' && pos + 1 < line.size()) {
            const QChar next = line[++pos];
            out += next == u'n' ? QChar(u'\n') : next;
        } else {
            out += c;
        }
    }
    return std::nullopt;
}

QString formatValue(const SettingsStore::Value& value)
{
    if (const auto* text = std::get_if<QString>(&value))
        return u'"' + escaped(*text) + u'"';
    // Eight hex digits, padded with zeros: 10 becomes dword:0000000a, the fixed length
    // parseValue() insists on.
    if (const auto* number = std::get_if<std::uint32_t>(&value))
        return QStringLiteral("dword:%1").arg(*number, 8, 16, QChar(u'0'));
    // std::get throws for a different alternative, so a type added to Value needs its own branch
    // above.
    const auto& bytes = std::get<QByteArray>(value);
    return QStringLiteral("hex:") + QString::fromLatin1(bytes.toHex(','));
}

std::optional<SettingsStore::Value> parseValue(const QString& text)
{
    qsizetype pos = 0;
    if (text.startsWith(u'"')) {
        auto value = unquote(text, pos);
        // The closing quote must be the last character; text after it makes the value invalid.
        if (!value || pos != text.size())
            return std::nullopt;
        return SettingsStore::Value{*value};
    }
    if (text.startsWith(QStringLiteral("dword:"))) {
        bool ok = false;
        const uint number = text.mid(6).toUInt(&ok, 16);
        // The prefix has 6 characters and the number 8, hence 14; dword:a is refused although its
        // digit converts.
        if (!ok || text.size() != 14)
            return std::nullopt;
        return SettingsStore::Value{static_cast<std::uint32_t>(number)};
    }
    if (text.startsWith(QStringLiteral("hex:"))) {
        const QByteArray digits = text.mid(4).toLatin1();
        const QByteArray bytes = QByteArray::fromHex(digits);
        // fromHex() skips characters that are not hex digits, so the bytes are formatted again and
        // compared with the input. hex:30,0 fails here, upper-case digits pass, and nothing after
        // the prefix gives an empty array.
        if (bytes.toHex(',') != digits.toLower())
            return std::nullopt;
        return SettingsStore::Value{bytes};
    }
    return std::nullopt;
}

} // namespace

SettingsStore::SettingsStore(QString filePath)
    : m_filePath(std::move(filePath))
{
}

QString SettingsStore::pathFor(const QString& registryKey, const QString& profileName)
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative base folder is ignored like an unset one, so the result does not depend on the
    // working directory.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    QString key = registryKey;
    // Key levels become folders: Software\App with the profile Main ends in
    // Software/App/Main.conf.
    key.replace(u'\\', u'/');
    return base + u'/' + key + u'/' + profileName + QStringLiteral(".conf");
}

SettingsStore::Sections SettingsStore::load() const
{
    Sections sections;
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return sections;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    Section* current = nullptr;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // operator[] keeps a section without entries and continues one whose header appears
            // twice.
            current = &sections[line.mid(1, line.size() - 2)];
            continue;
        }
        qsizetype pos = 0;
        const auto name = unquote(line, pos);
        // Blank lines, entries before the first header and lines without a quoted name and an
        // equals sign are skipped. For "Count"=dword:0000000a, pos is 7 here, and the value starts
        // at 8.
        if (!current || !name || pos >= line.size() || line[pos] != u'=')
            continue;
        if (auto value = parseValue(line.mid(pos + 1)))
            (*current)[*name] = std::move(*value);
    }
    return sections;
}

bool SettingsStore::save(const Sections& sections) const
{
    // QSaveFile does not create missing folders, so they must exist before it opens.
    if (!QDir().mkpath(QFileInfo(m_filePath).absolutePath()))
        return false;
    // The text goes to a temporary file that replaces the real one only in commit(), so a failure
    // before that leaves the old settings in place.
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    for (const auto& [sectionName, values] : sections) {
        out << u'[' << sectionName << "]\n";
        for (const auto& [name, value] : values)
            out << u'"' << escaped(name) << "\"=" << formatValue(value) << u'\n';
        out << u'\n';
    }
    // The stream buffers its text, which must reach the file before commit(); commit() also
    // reports earlier write errors.
    out.flush();
    return file.commit();
}

std::optional<SettingsStore::Value> SettingsStore::read(const QString& section, const QString& name) const
{
    const Sections sections = load();
    const auto s = sections.find(section);
    if (s == sections.end())
        return std::nullopt;
    const auto v = s->second.find(name);
    if (v == s->second.end())
        return std::nullopt;
    return v->second;
}

bool SettingsStore::write(const QString& section, const QString& name, Value value)
{
    return writeAll({{section, name, std::move(value)}});
}

bool SettingsStore::writeAll(const std::vector<Entry>& entries)
{
    Sections sections = load();
    // Entries are applied in order, so the last one wins when a section and name repeat. One load
    // and one save serve the whole batch.
    for (const Entry& entry : entries)
        sections[entry.section][entry.name] = entry.value;
    return save(sections);
}

std::optional<QString> SettingsStore::readString(const QString& section, const QString& name) const
{
    const auto value = read(section, name);
    // A value stored as another type counts as missing; nothing is converted.
    if (!value || !std::holds_alternative<QString>(*value))
        return std::nullopt;
    return std::get<QString>(*value);
}

std::optional<std::uint32_t> SettingsStore::readNumber(const QString& section, const QString& name) const
{
    const auto value = read(section, name);
    if (!value || !std::holds_alternative<std::uint32_t>(*value))
        return std::nullopt;
    return std::get<std::uint32_t>(*value);
}

std::optional<QByteArray> SettingsStore::readBinary(const QString& section, const QString& name) const
{
    const auto value = read(section, name);
    if (!value || !std::holds_alternative<QByteArray>(*value))
        return std::nullopt;
    return std::get<QByteArray>(*value);
}

bool SettingsStore::writeString(const QString& section, const QString& name, const QString& value)
{
    return write(section, name, value);
}

bool SettingsStore::writeNumber(const QString& section, const QString& name, std::uint32_t value)
{
    return write(section, name, value);
}

bool SettingsStore::writeBinary(const QString& section, const QString& name, const QByteArray& value)
{
    return write(section, name, value);
}

} // namespace platform
