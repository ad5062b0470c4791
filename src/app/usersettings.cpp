/*
 * Reads and writes per-user values through a SettingsFactory that opens a new QSettings object for
 * each read or write and drops it afterwards. SortSettings keeps the report sort choice under one
 * fixed path, and FormState keeps each screen's values under a path built from its form name.
 * Numbers and logical values are always stored as text and parsed back by the helpers, which fall
 * back to the caller's default when a value is missing or unreadable.
 */
#include "usersettings.h"

#include "common/text.h"

namespace quendo::app {

namespace {

QString sortKeyPath()
{
    return QStringLiteral("Software/Vornal/Vornal-Quendo/1.0.0.0/");
}

QString formStatePath()
{
    return QStringLiteral("Software/Vornal-Software/Kasse/");
}

QString textAt(QSettings &settings, const QString &path)
{
    const QVariant value = settings.value(path);
    // An INI store reads a value that contains commas as a list; joining the list restores the
    // text, e.g. "10,20".
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

// Logical values: "TRUE", "YES", "Y" (and "1") true, "FALSE", "NO", "N" (and
// "0") false; anything else the default.
bool logicalAt(QSettings &settings, const QString &path, bool defaultValue)
{
    if (!settings.contains(path))
        return defaultValue;
    // Only a present key is parsed; unreadable text such as "maybe" gives the default.
    return common::parseLogical(textAt(settings, path)).value_or(defaultValue);
}

int integerAt(QSettings &settings, const QString &path, int defaultValue)
{
    bool ok = false;
    // A missing key reads as empty text, which fails to parse and so gives the default, just as
    // non-numeric text does.
    const int value = textAt(settings, path).trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

QString logicalText(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

} // namespace

SettingsFactory nativeUserSettings()
{
    // Each call of the returned factory opens its own store object in the native per-user format.
    return [] {
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vornal"),
                                           QStringLiteral("Quendo"));
    };
}

SettingsFactory userSettingsFile(const QString &iniPath)
{
    // The path is captured by value, so the factory stays valid after the caller's string is gone.
    return [iniPath] { return std::make_unique<QSettings>(iniPath, QSettings::IniFormat); };
}

SortSettings::SortSettings(SettingsFactory factory) : m_factory(std::move(factory)) {}

int SortSettings::sortParam() const
{
    const auto settings = m_factory();
    return integerAt(*settings, sortKeyPath() + QStringLiteral("SortParam"), 1);
}

bool SortSettings::notShowSortDialog() const
{
    const auto settings = m_factory();
    return logicalAt(*settings, sortKeyPath() + QStringLiteral("NotShowSortDialog"), false);
}

void SortSettings::write(int sortParam, bool notShowSortDialog)
{
    const auto settings = m_factory();
    // Stored as text, matching how integerAt reads it back.
    settings->setValue(sortKeyPath() + QStringLiteral("SortParam"), QString::number(sortParam));
    settings->setValue(sortKeyPath() + QStringLiteral("NotShowSortDialog"), logicalText(notShowSortDialog));
}

QChar SortSettings::choiceFor(int sortParam)
{
    // Any value other than 0 maps to 'B', including out-of-range values such as 7.
    return sortParam == 0 ? QLatin1Char('A') : QLatin1Char('B');
}

FormState::FormState(QString formName, SettingsFactory factory)
    : m_formName(std::move(formName)), m_factory(std::move(factory))
{
}

QString FormState::path(const QString &key) const
{
    // Example: form "TKasse" and key "Left" give "Software/Vornal-Software/Kasse/TKasse/Left".
    return formStatePath() + m_formName + QLatin1Char('/') + key;
}

bool FormState::contains(const QString &key) const
{
    return m_factory()->contains(path(key));
}

QString FormState::readString(const QString &key, const QString &defaultValue) const
{
    const auto settings = m_factory();
    // Checking for the key first lets a value stored as empty text be told apart from a missing
    // key.
    if (!settings->contains(path(key)))
        return defaultValue;
    return textAt(*settings, path(key));
}

int FormState::readInteger(const QString &key, int defaultValue) const
{
    const auto settings = m_factory();
    // No presence check is needed here, because a missing value fails to parse and gives the
    // default.
    return integerAt(*settings, path(key), defaultValue);
}

bool FormState::readBool(const QString &key, bool defaultValue) const
{
    const auto settings = m_factory();
    return logicalAt(*settings, path(key), defaultValue);
}

void FormState::writeString(const QString &key, const QString &value)
{
    m_factory()->setValue(path(key), value);
}

void FormState::writeInteger(const QString &key, int value)
{
    m_factory()->setValue(path(key), QString::number(value));
}

void FormState::writeBool(const QString &key, bool value)
{
    m_factory()->setValue(path(key), logicalText(value));
}

void FormState::remove(const QString &key)
{
    // Removes only this form's key; other forms' values are left untouched.
    m_factory()->remove(path(key));
}

} // namespace quendo::app
