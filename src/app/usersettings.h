#pragma once

#include <QSettings>
#include <QString>

#include <functional>
#include <memory>

namespace quendo::app {

// Opens the current user's settings store. The program uses the native
// per-user store of organisation "Vornal"; tests use an INI file of their own.
using SettingsFactory = std::function<std::unique_ptr<QSettings>()>;

SettingsFactory nativeUserSettings();
SettingsFactory userSettingsFile(const QString &iniPath);

// The print-list sort choice of the cash reports under
// Software/Vornal/Vornal-Quendo/1.0.0.0.
class SortSettings
{
public:
    explicit SortSettings(SettingsFactory factory = nativeUserSettings());

    int sortParam() const;          // 0 by voucher number, 1 by line number; default 1
    bool notShowSortDialog() const; // default false
    void write(int sortParam, bool notShowSortDialog);

    // "A" for 0, "B" for anything else.
    static QChar choiceFor(int sortParam);

private:
    SettingsFactory m_factory;
};

// The values a screen keeps between runs (placement, remembered entries,
// checked items) under Software/Vornal-Software/Kasse/<form name>. Logical
// values are written as "TRUE"/"FALSE".
class FormState
{
public:
    explicit FormState(QString formName, SettingsFactory factory = nativeUserSettings());

    const QString &formName() const { return m_formName; }
    bool contains(const QString &key) const;

    QString readString(const QString &key, const QString &defaultValue = {}) const;
    int readInteger(const QString &key, int defaultValue = 0) const;
    bool readBool(const QString &key, bool defaultValue = false) const;

    void writeString(const QString &key, const QString &value);
    void writeInteger(const QString &key, int value);
    void writeBool(const QString &key, bool value);
    void remove(const QString &key);

private:
    QString path(const QString &key) const;

    QString m_formName;
    SettingsFactory m_factory;
};

} // namespace quendo::app
