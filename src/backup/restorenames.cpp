/*
 * Chooses the spelling of a restored file's name. restoredName first looks for an existing
 * non-working file in the target folder whose name matches apart from letter case. Failing that,
 * catalogueName tries the fixed table and protocol names and then the numbered patterns, and as a
 * last resort the stored name is kept.
 */
#include "restorenames.h"

#include "backupfiles.h"

#include "app/protocol.h"
#include "store/tables.h"

#include <QDir>
#include <QRegularExpression>

namespace quendo::backup {

namespace {

// Names the program gives its files, with a number in them.
struct NumberedName
{
    QString prefix;
    QString digits; // regular expression for the number
    QString suffix;
};

// Each digit pattern must match the whole number. For example, "kasse_kassen2024.db" becomes
// "Kasse_Kassen2024.DB", but "kasse_kassen24.db" has only two digits, matches no entry and keeps
// its stored name.
const QVector<NumberedName> &numberedNames()
{
    static const QVector<NumberedName> names = {
        {QStringLiteral("Kasse_Bu"), QStringLiteral("\\d+"), QStringLiteral("_AT.DB")},
        {QStringLiteral("Kasse_Bu"), QStringLiteral("\\d+"), QStringLiteral(".DB")},
        {QStringLiteral("Kasse_Kassen"), QStringLiteral("\\d{4}"), QStringLiteral(".DB")},
        {QStringLiteral("Kasse_Sys"), QStringLiteral("\\d{6}"), QStringLiteral(".log")},
        {QStringLiteral("Kasse_Dasi"), QStringLiteral("\\d{6}"), QStringLiteral(".log")},
    };
    return names;
}

QStringList fixedNames()
{
    QStringList names;
    for (const store::tables::TemplateTable &t : store::tables::templateTables())
        names << t.fileName;
    names << store::tables::kJournal << store::tables::kStueckelung << store::tables::kKassensturz
          << store::tables::kKtr << app::kFibuExportLogFileName << app::kKasseExportLogFileName
          << app::kKasseImportLogFileName;
    return names;
}

QString catalogueName(const QString &name)
{
    // The fixed list is built once and reused for every later call.
    static const QStringList fixed = fixedNames();
    for (const QString &f : fixed)
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    for (const NumberedName &n : numberedNames()) {
        // Prefix and suffix are escaped so their dots match only a dot. The number is captured and
        // kept exactly as written in the stored name.
        const QString pattern = QRegularExpression::escape(n.prefix) + QLatin1Char('(') + n.digits + QLatin1Char(')')
                                + QRegularExpression::escape(n.suffix);
        const QRegularExpression rx(QRegularExpression::anchoredPattern(pattern),
                                    QRegularExpression::CaseInsensitiveOption);
        if (const auto m = rx.match(name); m.hasMatch())
            return n.prefix + m.captured(1) + n.suffix;
    }
    return {};
}

} // namespace

QString restoredName(const QString &storedName, const QString &targetDir)
{
    // Hidden and system files are listed too, so a file of that name is found in any case.
    const QStringList entries = QDir(targetDir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &e : entries)
        if (!isWorkingFile(e) && e.compare(storedName, Qt::CaseInsensitive) == 0)
            return e;
    const QString catalogue = catalogueName(storedName);
    return catalogue.isEmpty() ? storedName : catalogue;
}

} // namespace quendo::backup
