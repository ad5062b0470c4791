/*
 * Creates line tables by copying a template table through a staging folder. copyTemplateTable
 * checks the target name and its aside name first, then copies every file of the template's base
 * name into a QTemporaryDir inside targetDir, renames them there when the names differ, and copies
 * the result into targetDir; the staging folder is removed when staging goes out of scope.
 */
#include "bookingtables.h"

#include "store/storeerror.h"
#include "store/tablefiles.h"
#include "store/tables.h"

#include <QTemporaryDir>

namespace quendo::app {

namespace tables = store::tables;

bool copyTemplateTable(const QString &templateDir, const QString &templateName, const QString &targetDir,
                       const QString &tableName)
{
    if (store::tableExists(targetDir, tableName))
        return false;
    // A table put aside under its hidden name is renamed back, e.g. .loeschen-Buch1 becomes Buch1,
    // and no copy is made.
    if (store::tableExists(targetDir, asideTableName(tableName))) {
        store::renameTable(targetDir, asideTableName(tableName), tableName);
        return false;
    }
    if (!store::tableExists(templateDir, templateName))
        throw store::StoreError(store::StoreError::Kind::TableMissing, store::resolvePath(templateDir, templateName),
                                QStringLiteral("Die Vorlage %1 fehlt").arg(templateName));

    // Staging in the target folder keeps the final copy on one file system.
    QTemporaryDir staging(targetDir + QStringLiteral("/.Kasse_Neu-XXXXXX"));
    if (!staging.isValid())
        throw store::StoreError(
            store::StoreError::Kind::FileOperation, targetDir,
            QStringLiteral("Arbeitsverzeichnis zum Anlegen der Tabelle %1 nicht anlegbar").arg(tableName));
    store::copyTables(templateDir, staging.path(), tables::baseName(templateName) + QStringLiteral(".*"));
    // Compared without case, so names differing only in letter case skip the rename.
    if (tables::baseName(templateName).compare(tables::baseName(tableName), Qt::CaseInsensitive) != 0)
        store::renameTable(staging.path(), templateName, tableName);
    store::copyTables(staging.path(), targetDir, tables::baseName(tableName) + QStringLiteral(".*"));
    return true;
}

bool copyBookingTemplate(const QString &templateDir, const QString &targetDir, const QString &tableName)
{
    return copyTemplateTable(templateDir, tables::kBuchungenTemplate, targetDir, tableName);
}

QString asideTableName(const QString &tableName)
{
    return QStringLiteral(".loeschen-") + tableName;
}

} // namespace quendo::app
