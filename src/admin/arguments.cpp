/*
 * Splits a command's arguments in one left-to-right pass into positional values and named options;
 * the first unknown or valueless option stops parsing and leaves its German message in m_error,
 * which ok() reads.
 */
#include "arguments.h"

namespace quendo::admin {

Arguments::Arguments(const QStringList &args, const QStringList &valueOptions)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (!a.startsWith(QLatin1String("--"))) {
            m_positional.append(a);
            continue;
        }
        // For "--dir=/srv" the name is "dir" and the value "/srv".
        QString name = a.mid(2);
        std::optional<QString> value;
        const qsizetype eq = name.indexOf(QLatin1Char('='));
        if (eq >= 0) {
            value = name.mid(eq + 1);
            name.truncate(eq);
        }
        // Flags without values count as unknown here, so callers strip them before parsing.
        if (!valueOptions.contains(name)) {
            m_error = QStringLiteral("Unbekannte Option: --") + name;
            return;
        }
        if (!value) {
            if (i + 1 >= args.size()) {
                m_error = QStringLiteral("Der Option --%1 fehlt ihr Wert.").arg(name);
                return;
            }
            value = args.at(++i);
        }
        // A repeated option keeps its last value.
        m_options.insert(name, *value);
    }
}

std::optional<QString> Arguments::option(const QString &name) const
{
    const auto it = m_options.constFind(name);
    if (it == m_options.constEnd())
        return std::nullopt;
    return *it;
}

bool Arguments::has(std::initializer_list<const char *> names) const
{
    for (const char *name : names)
        if (!m_options.contains(QLatin1String(name)))
            return false;
    return true;
}

} // namespace quendo::admin
