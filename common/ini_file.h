#pragma once
// The per-user ini file: [section] and key=value lines in UTF-8, Japanese section and key
// names written as they are. Every read names its default; every write saves the file at once
// unless saves are held by an IniWriteBatch.

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>

class IniFile
{
public:
    explicit IniFile(const QString &path);

    QString path() const { return m_path; }

    QString readString(const QString &section, const QString &key, const QString &defaultValue = QString()) const;
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;
    // Colours are stored as the decimal value 0x00BBGGRR (red in the low byte).
    QColor readColor(const QString &section, const QString &key, const QColor &defaultValue) const;

    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value);
    bool writeBool(const QString &section, const QString &key, bool value);
    bool writeColor(const QString &section, const QString &key, const QColor &value);

    bool hasSection(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;
    // Re-reads the file (another window may have written it).
    void reload();

    // While saves are held, writes only change the contents; the file is saved once when the
    // last hold is released (see IniWriteBatch).
    void holdSaves() { ++m_holds; }
    bool releaseSaves();
    // Why the last save failed (the file, the cause, the earlier file kept); empty after a save.
    QString saveError() const { return m_saveError; }

    static int colorToInt(const QColor &color);
    static QColor intToColor(int value);

private:
    struct Section
    {
        QString name;
        QList<QPair<QString, QString>> entries;
    };

    const Section *findSection(const QString &name) const;
    bool save() const;

    QString m_path;
    QList<Section> m_sections;
    int m_holds = 0;
    bool m_unsaved = false;
    mutable QString m_saveError;
};

// Several keys written with one save of the file: writes inside the batch report success and
// commit() tells whether the file could be saved. A batch left without commit() saves too.
class IniWriteBatch
{
public:
    explicit IniWriteBatch(IniFile &ini)
        : m_ini(ini)
    {
        m_ini.holdSaves();
    }
    ~IniWriteBatch()
    {
        if (!m_committed)
            m_ini.releaseSaves();
    }
    IniWriteBatch(const IniWriteBatch &) = delete;
    IniWriteBatch &operator=(const IniWriteBatch &) = delete;

    bool commit()
    {
        m_committed = true;
        return m_ini.releaseSaves();
    }

private:
    IniFile &m_ini;
    bool m_committed = false;
};
