/*
 * Keeps an INI file as an ordered list of sections, each an ordered list of key/value pairs, read
 * by reload from UTF-8 text. Section and key lookups compare names case-insensitively and take the
 * first match. Writes update that match or append a new entry, then save the whole list through
 * SaveFileBytes. While m_holds is above zero, writes only mark the data unsaved, and releaseSaves
 * writes it once the count reaches zero. Colours are stored as one integer with red in the low
 * byte.
 */
#include "common/ini_file.h"

#include "common/save_file.h"

#include <QFile>

IniFile::IniFile(const QString &path)
    : m_path(path)
{
    reload();
}

void IniFile::reload()
{
    // A missing or unreadable file leaves an empty list, so every read returns its default.
    m_sections.clear();
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QString text = QString::fromUtf8(file.readAll());
    // A leading byte-order mark is dropped so that a first-line section header still parses.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    Section *current = nullptr;
    // Lines are split on \n only; trimming then removes the \r of CRLF lines.
    const auto lines = QStringView(text).split(u'\n');
    for (QStringView line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // A repeated section header becomes a separate section, and lookups only ever find the
            // first.
            m_sections.append({line.mid(1, line.size() - 2).toString(), {}});
            current = &m_sections.last();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Lines before the first header and lines without '=' are skipped. The value keeps
        // everything after the first '=', so "a=b=c" gives key a and value "b=c".
        if (!current || eq < 0)
            continue;
        current->entries.append({line.left(eq).trimmed().toString(), line.mid(eq + 1).toString()});
    }
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    for (const Section &section : m_sections) {
        if (section.name.compare(name, Qt::CaseInsensitive) == 0)
            return &section;
    }
    return nullptr;
}

bool IniFile::hasSection(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    if (const Section *s = findSection(section)) {
        for (const auto &entry : s->entries) {
            if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    if (const Section *s = findSection(section)) {
        for (const auto &entry : s->entries) {
            if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
                return entry.second;
        }
    }
    return defaultValue;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    bool ok = false;
    // A missing key reads as an empty string, which fails toInt; "12abc" also returns the default.
    const int value = readString(section, key).trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    // Any nonzero integer reads as true; a non-number gives the default.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

QColor IniFile::readColor(const QString &section, const QString &key, const QColor &defaultValue) const
{
    bool ok = false;
    const int value = readString(section, key).trimmed().toInt(&ok);
    return ok ? intToColor(value) : defaultValue;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    Section *target = nullptr;
    for (Section &s : m_sections) {
        if (s.name.compare(section, Qt::CaseInsensitive) == 0) {
            target = &s;
            break;
        }
    }
    if (!target) {
        m_sections.append({section, {}});
        target = &m_sections.last();
    }
    QString flat = value;
    // Each entry is saved on one line, so line breaks become spaces: "a\r\nb" is stored as "a  b".
    flat.replace(u'\r', u' ').replace(u'\n', u' ');
    bool found = false;
    for (auto &entry : target->entries) {
        if (entry.first.compare(key, Qt::CaseInsensitive) == 0) {
            entry.second = flat;
            found = true;
            break;
        }
    }
    if (!found)
        target->entries.append({key, flat});
    // While a hold is active the change stays in memory only, and the call reports success without
    // writing.
    if (m_holds > 0) {
        m_unsaved = true;
        return true;
    }
    return save();
}

bool IniFile::releaseSaves()
{
    // With m_holds at 2, the first call only counts down to 1; the next reaches 0 and saves if
    // anything changed. With no hold, any pending change is saved at once.
    if (m_holds > 0 && --m_holds > 0)
        return true;
    if (!m_unsaved)
        return true;
    m_unsaved = false;
    return save();
}

bool IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::writeColor(const QString &section, const QString &key, const QColor &value)
{
    return writeInteger(section, key, colorToInt(value));
}

int IniFile::colorToInt(const QColor &color)
{
    // Red 0x12, green 0x34 and blue 0x56 give 0x563412; alpha is not stored.
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

QColor IniFile::intToColor(int value)
{
    // Bits above the lowest 24 are ignored.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

bool IniFile::save() const
{
    QString text;
    for (const Section &section : m_sections) {
        text += u'[' + section.name + QStringLiteral("]\r\n");
        for (const auto &entry : section.entries)
            text += entry.first + u'=' + entry.second + QStringLiteral("\r\n");
        text += QStringLiteral("\r\n");
    }
    // The text is written with CRLF line endings and a blank line after each section; the message
    // of this save is kept in m_saveError.
    const SaveResult saved = SaveFileBytes(m_path, text.toUtf8());
    m_saveError = saved.message;
    return saved.ok;
}
