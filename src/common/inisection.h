#pragma once

#include <QSettings>
#include <QString>

#include <memory>

namespace quendo::common {

// One section of an INI file, read and written through QSettings. Section and
// key names are matched without regard to letter case, as files edited on
// Windows workstations spell them in any case; a write keeps the spelling
// already in the file. Logical values are written as "1"/"0" and read with
// parseLogical; a value that cannot be read gives the caller's default.
class IniSection
{
public:
    IniSection(const QString &path, const QString &section);
    ~IniSection();
    IniSection(const IniSection &) = delete;
    IniSection &operator=(const IniSection &) = delete;

    bool contains(const QString &key) const;
    QString text(const QString &key, const QString &defaultValue = {}) const;
    int integer(const QString &key, int defaultValue) const;
    bool logical(const QString &key, bool defaultValue) const;

    void setText(const QString &key, const QString &value);
    void setInteger(const QString &key, int value);
    void setLogical(const QString &key, bool value);
    void remove(const QString &key);

    // Writes pending changes; true when the file was written without error.
    bool sync();

private:
    QString keyName(const QString &key) const;

    std::unique_ptr<QSettings> m_settings;
};

} // namespace quendo::common
