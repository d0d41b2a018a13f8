#include "platform/files/SettingsStore.h"

#include "platform/files/FileReplacement.h"
#include "platform/files/PathError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <iterator>

// The file reads like a registry export, so each value's type is visible:
//   [Settings]
//   "Window Position"=hex:30,00,...
//   "Count"=dword:0000000a
//   "DefaultImageFolder"="/home/me/Pictures"
namespace platform {

namespace {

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
    if (const auto* number = std::get_if<std::uint32_t>(&value))
        return QStringLiteral("dword:%1").arg(*number, 8, 16, QChar(u'0'));
    const auto& bytes = std::get<QByteArray>(value);
    return QStringLiteral("hex:") + QString::fromLatin1(bytes.toHex(','));
}

std::optional<SettingsStore::Value> parseValue(const QString& text)
{
    qsizetype pos = 0;
    if (text.startsWith(u'"')) {
        auto value = unquote(text, pos);
        if (!value || pos != text.size())
            return std::nullopt;
        return SettingsStore::Value{*value};
    }
    if (text.startsWith(QStringLiteral("dword:"))) {
        bool ok = false;
        const uint number = text.mid(6).toUInt(&ok, 16);
        if (!ok || text.size() != 14)
            return std::nullopt;
        return SettingsStore::Value{static_cast<std::uint32_t>(number)};
    }
    if (text.startsWith(QStringLiteral("hex:"))) {
        const QByteArray digits = text.mid(4).toLatin1();
        const QByteArray bytes = QByteArray::fromHex(digits);
        if (bytes.toHex(',') != digits.toLower())
            return std::nullopt;
        return SettingsStore::Value{bytes};
    }
    return std::nullopt;
}

// A value line: "name"=value, or name=text as people write by hand (taken
// as a string, both sides trimmed). Nothing for any other line.
std::optional<std::pair<QString, SettingsStore::Value>> parseValueLine(const QString& line)
{
    if (line.startsWith(u'"')) {
        qsizetype pos = 0;
        const auto name = unquote(line, pos);
        if (!name || pos >= line.size() || line[pos] != u'=')
            return std::nullopt;
        auto value = parseValue(line.mid(pos + 1));
        if (!value)
            return std::nullopt;
        return std::pair{*name, std::move(*value)};
    }
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return std::nullopt;
    const QString name = line.left(equals).trimmed();
    if (name.isEmpty() || name.startsWith(u';') || name.startsWith(u'#') || name.startsWith(u'['))
        return std::nullopt;
    return std::pair{name, SettingsStore::Value{line.mid(equals + 1).trimmed()}};
}

QByteArray valueLine(const QString& name, const SettingsStore::Value& value)
{
    return (u'"' + escaped(name) + QStringLiteral("\"=") + formatValue(value)).toUtf8();
}

bool isBlank(const QByteArray& line) { return line.trimmed().isEmpty(); }

// Section and value names are told apart without regard to case, as the
// registry these settings stand for does and as people writing the file by
// hand expect.
bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

SettingsStore::SettingsStore(QString filePath)
    : m_filePath(std::move(filePath))
{
}

QString SettingsStore::pathFor(const QString& registryKey, const QString& profileName)
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    QString key = registryKey;
    key.replace(u'\\', u'/');
    return base + u'/' + key + u'/' + profileName + QStringLiteral(".conf");
}

// Every line is kept as its bytes, so a rewrite gives back what the store
// does not understand (comments, values typed by hand in other forms)
// exactly as it was; only the lines of written values change.
std::optional<SettingsStore::Document> SettingsStore::load(QString& why) const
{
    Document document(1); // the lines before the first section
    QFile file(m_filePath);
    const auto unreadable = [&]() -> std::optional<Document> {
        why = pathError(m_filePath, QStringLiteral("cannot be read, so it is left as it is: ") + file.errorString());
        return std::nullopt;
    };
    if (!file.open(QIODevice::ReadOnly))
        return QFileInfo::exists(m_filePath) ? unreadable() : std::optional{document};
    const QByteArray contents = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return unreadable();
    QList<QByteArray> lines = contents.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the file's final line end
    for (const QByteArray& bytes : lines) {
        QString text = QString::fromUtf8(bytes);
        if (text.endsWith(u'\r'))
            text.chop(1);
        if (text.startsWith(u'[') && text.endsWith(u']')) {
            document.push_back({text.mid(1, text.size() - 2), bytes, {}});
            continue;
        }
        Line line{bytes, std::nullopt, {}};
        // Values before any section belong to no key; they stay as lines.
        if (document.size() > 1) {
            if (auto value = parseValueLine(text)) {
                line.name = std::move(value->first);
                line.value = std::move(value->second);
            }
        }
        document.back().lines.push_back(std::move(line));
    }
    return document;
}

bool SettingsStore::save(const Document& document)
{
    const QString folder = QFileInfo(m_filePath).absolutePath();
    if (!QDir().mkpath(folder)) {
        m_lastWriteError = pathError(folder, QStringLiteral("the folder cannot be made"));
        return false;
    }
    QByteArray out;
    for (const Section& section : document) {
        if (!section.header.isNull())
            out += section.header + '\n';
        for (const Line& line : section.lines)
            out += line.text + '\n';
    }
    return replaceFile(m_filePath, out, m_lastWriteError);
}

SettingsStore::Line* SettingsStore::find(Document& document, const QString& section, const QString& name)
{
    // A name given twice: the later line counts, as a later write would.
    Line* found = nullptr;
    for (std::size_t s = 1; s < document.size(); ++s) {
        if (!sameName(document[s].name, section))
            continue;
        for (Line& line : document[s].lines) {
            if (line.name && sameName(*line.name, name))
                found = &line;
        }
    }
    return found;
}

void SettingsStore::put(Document& document, const Entry& entry)
{
    // The file keeps the names as they were first written, whatever case a
    // later write uses.
    if (Line* line = find(document, entry.section, entry.name)) {
        line->value = entry.value;
        line->text = valueLine(*line->name, entry.value);
        return;
    }
    Section* target = nullptr;
    for (std::size_t s = 1; s < document.size(); ++s) {
        if (sameName(document[s].name, entry.section))
            target = &document[s];
    }
    if (!target) {
        // A blank line before a new section, as the file is written.
        Section& last = document.back();
        if (document.size() > 1 || !last.lines.empty()) {
            if (last.lines.empty() || !isBlank(last.lines.back().text))
                last.lines.push_back({QByteArray(""), std::nullopt, {}});
        }
        document.push_back({entry.section, '[' + entry.section.toUtf8() + ']', {}});
        target = &document.back();
        target->lines.push_back({QByteArray(""), std::nullopt, {}});
    }
    // After the section's last non-blank line, so blank separators stay last.
    auto at = target->lines.end();
    while (at != target->lines.begin() && isBlank(std::prev(at)->text))
        --at;
    target->lines.insert(at, {valueLine(entry.name, entry.value), entry.name, entry.value});
}

std::optional<SettingsStore::Value> SettingsStore::read(const QString& section, const QString& name) const
{
    QString unreadable;
    std::optional<Document> document = load(unreadable);
    if (!document)
        return std::nullopt;
    const Line* line = find(*document, section, name);
    if (!line)
        return std::nullopt;
    return line->value;
}

bool SettingsStore::write(const QString& section, const QString& name, Value value)
{
    return writeAll({{section, name, std::move(value)}});
}

bool SettingsStore::writeAll(const Entries& entries)
{
    m_lastWriteError.clear();
    std::optional<Document> document = load(m_lastWriteError);
    if (!document)
        return false;
    for (const Entry& entry : entries)
        put(*document, entry);
    return save(*document);
}

std::optional<QString> SettingsStore::readString(const QString& section, const QString& name) const
{
    const auto value = read(section, name);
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
