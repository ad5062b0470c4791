#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>

namespace quendo::admin {

// Arguments of one command: positional values and "--name VALUE" or
// "--name=VALUE" options. Parsing fails on an option the command does not
// know or one without its value; error() then holds the German reason.
class Arguments
{
public:
    Arguments(const QStringList &args, const QStringList &valueOptions);

    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    const QStringList &positional() const { return m_positional; }
    std::optional<QString> option(const QString &name) const;
    // Whether every one of names was given.
    bool has(std::initializer_list<const char *> names) const;

private:
    QStringList m_positional;
    QHash<QString, QString> m_options;
    QString m_error;
};

} // namespace quendo::admin
