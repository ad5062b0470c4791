/*
 * Gives case-insensitive access to one section of an INI file through QSettings. The constructor
 * opens the file and enters the existing group whose name matches the section ignoring case, or
 * the given name when none does. Every key lookup is resolved the same way, so reads and writes
 * reuse the spelling already in the file. Typed getters and setters all go through the text value,
 * and sync writes the file and applies the shared file mode.
 */
#include "inisection.h"

#include "filemodes.h"
#include "text.h"

#include <QStringList>

namespace quendo::common {

IniSection::IniSection(const QString &path, const QString &section)
    : m_settings(std::make_unique<QSettings>(path, QSettings::IniFormat))
{
    QString group = section;
    const QStringList groups = m_settings->childGroups();
    for (const QString &existing : groups) {
        // When several groups differ only in case, the first one listed is used.
        if (existing.compare(section, Qt::CaseInsensitive) == 0) {
            group = existing;
            break;
        }
    }
    m_settings->beginGroup(group);
}

IniSection::~IniSection() = default;

QString IniSection::keyName(const QString &key) const
{
    // An exact key is preferred before scanning for a case variant.
    if (m_settings->contains(key))
        return key;
    const QStringList keys = m_settings->childKeys();
    for (const QString &existing : keys) {
        if (existing.compare(key, Qt::CaseInsensitive) == 0)
            return existing;
    }
    return key;
}

bool IniSection::contains(const QString &key) const
{
    return m_settings->contains(keyName(key));
}

QString IniSection::text(const QString &key, const QString &defaultValue) const
{
    const QString name = keyName(key);
    if (!m_settings->contains(name))
        return defaultValue;
    const QVariant value = m_settings->value(name);
    // An unquoted value with commas comes back as a list; it was one text.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

int IniSection::integer(const QString &key, int defaultValue) const
{
    bool ok = false;
    // Blanks are trimmed and anything that is not a whole integer gives the default, e.g. " 12 "
    // gives 12 and "12a" the default.
    const int value = text(key).trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

bool IniSection::logical(const QString &key, bool defaultValue) const
{
    // A missing key, or text parseLogical gives no value for, returns the default.
    return parseLogical(text(key)).value_or(defaultValue);
}

void IniSection::setText(const QString &key, const QString &value)
{
    m_settings->setValue(keyName(key), value);
}

void IniSection::setInteger(const QString &key, int value)
{
    setText(key, QString::number(value));
}

void IniSection::setLogical(const QString &key, bool value)
{
    // Stored as "1" or "0", so the text form stays readable by integer() as well.
    setText(key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniSection::remove(const QString &key)
{
    const QStringList keys = m_settings->childKeys();
    for (const QString &existing : keys) {
        // Removes every case variant of the key, not only the first.
        if (existing.compare(key, Qt::CaseInsensitive) == 0)
            m_settings->remove(existing);
    }
}

bool IniSection::sync()
{
    m_settings->sync();
    // On a write error the file mode is left alone; the result of applyFileMode does not change
    // the return value.
    if (m_settings->status() != QSettings::NoError)
        return false;
    // Settings of the program folder are changed from every workstation.
    applyFileMode(m_settings->fileName(), kSharedFileMode);
    return true;
}

} // namespace quendo::common
