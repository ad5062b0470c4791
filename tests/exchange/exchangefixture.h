/*
 * Sets up, for the exchange tests, a temporary installation whose client folder holds a
 * fiscal-year row for 2024 marked current and the 2024 register table copied from its template.
 * Tests open client tables through open(). They compare fingerprint() before and after an import
 * to check that a refusal left every client file as it was.
 */
#pragma once

#include "app/bookingtables.h"
#include "app/collectedprotocol.h"
#include "app/sessioncontext.h"
#include "store/store.h"
#include "store/tables.h"
#include "support/recordingsyslog.h"
#include "support/scriptedprompts.h"
#include "support/tempinstallation.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>

#include <memory>

namespace quendo::test {

// The register the exchange tests book into.
inline const QString kNummer = QStringLiteral("2403010001");

// One installation with client 9996, fiscal year 2024 and its register table.
struct Installation
{
    Installation()
    {
        session = install.session();
        QDir().mkpath(session.clientDir);
        store::Table gesch;
        gesch.setDirectory(session.clientDir);
        gesch.setTableName(store::tables::kGesch);
        gesch.open();
        gesch.append();
        gesch.fieldByName(QStringLiteral("Jahr")).setString(QStringLiteral("2024"));
        gesch.fieldByName(QStringLiteral("AKTUELL")).setBoolean(true);
        gesch.post();
        // fiscalYear must be set before the register table name is derived from it below.
        session.fiscalYear = QStringLiteral("2024");
        session.privateDir = install.programDir() + QStringLiteral("/private");
        app::copyTemplateTable(store::tables::sourceDir(session.programDir), store::tables::kKassenTemplate,
                               session.clientDir, store::tables::registerTable(session.fiscalYear));
    }

    // Returns an opened table of the client folder; the caller owns it through the unique_ptr.
    std::unique_ptr<store::Table> open(const QString &name)
    {
        auto t = std::make_unique<store::Table>();
        t->setDirectory(session.clientDir);
        t->setTableName(name);
        t->open();
        return t;
    }

    // Every file of the client folder with the hash of its bytes.
    QMap<QString, QByteArray> fingerprint() const
    {
        QMap<QString, QByteArray> files;
        // Hidden files and subfolders are included, so a file added, removed or changed anywhere
        // below the client folder changes the map.
        QDirIterator it(session.clientDir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            files.insert(path, QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1));
        }
        return files;
    }

    TempInstallation install;
    app::SessionContext session;
    ScriptedPrompts prompts;
    RecordingSysLog sysLog;
    app::CollectedProtocol protocol;
};

} // namespace quendo::test
