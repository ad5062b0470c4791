/*
 * Gives each shell test a temporary installation, scripted prompts and dialogs, and a recording
 * system log. It also offers helpers that read and change the program-wide user and rights tables
 * and a client's fiscal-year table directly. Every helper opens its own store::Table through
 * app::openTable and posts before it returns. A test can therefore set up data, run the code under
 * test and read the result back without sharing an open table with that code. Users added here
 * copy the administrator's stored password hash, so each of them logs in with the administrator's
 * password.
 */
#pragma once

#include "support/recordingsyslog.h"
#include "support/scripteddialogs.h"
#include "support/scriptedprompts.h"
#include "support/tempinstallation.h"

#include "app/opentable.h"
#include "app/sessioncontext.h"

#include "store/table.h"
#include "store/tablefiles.h"
#include "store/tables.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

namespace quendo::test {

// An installation with the administrator (INTNR 1, rights for 9996) and the
// doubles a shell test needs.
class ShellTest : public ::testing::Test
{
protected:
    TempInstallation inst;
    ScriptedPrompts prompts;
    ScriptedDialogs dialogs;
    RecordingSysLog sysLog;

    // A session of the program directory with nobody logged in yet.
    app::SessionContext freshSession() const
    {
        // Both directories point at the program directory, and every other field keeps its
        // default, so the code under test sees a session before any login or client choice.
        app::SessionContext s;
        s.programDir = inst.programDir();
        s.eventLogDir = inst.programDir();
        return s;
    }

    // Another user with the administrator's password "geheim"; returns INTNR.
    qint64 addUser(const QString &kbz, const QDate &bis, const QStringList &clientSlots = {},
                   const QString &aktiv = "F")
    {
        store::Table user;
        app::openTable(user, inst.programDir(), store::tables::kUser);
        // The new row takes over the administrator's stored hash rather than hashing a password,
        // which is why every added user shares the administrator's password.
        user.locate(QStringLiteral("KBZ"), {QStringLiteral("ADMIN")});
        const QString hash = user.fieldByName(QStringLiteral("PASS")).asString();
        user.append();
        user.fieldByName(QStringLiteral("KBZ")).setString(kbz);
        user.fieldByName(QStringLiteral("PASS")).setString(hash);
        // An invalid QDate, such as a default-constructed one, leaves BIS unwritten.
        if (bis.isValid())
            user.fieldByName(QStringLiteral("BIS")).setDate(bis);
        // The default "F" makes a user who is not logged in; tests pass "T" to stand for a user
        // who is logged in at some station.
        user.fieldByName(QStringLiteral("AKTIV")).setString(aktiv);
        // Only the first five slots are written, into F1 to F5; with six entries the sixth is
        // dropped.
        for (int i = 0; i < clientSlots.size() && i < 5; ++i)
            user.fieldByName(QStringLiteral("F%1").arg(i + 1)).setString(clientSlots.at(i));
        user.post();
        // INTNR is read back after post, so the caller gets the value the posted row holds.
        return user.fieldByName(QStringLiteral("INTNR")).asInteger();
    }

    // A missing KBZ gives "<no user>" instead of failing, so a test can compare the result
    // directly with its expected value.
    QString userField(const QString &kbz, const QString &field) const
    {
        store::Table user;
        app::openTable(user, inst.programDir(), store::tables::kUser);
        if (!user.locate(QStringLiteral("KBZ"), {kbz}))
            return QStringLiteral("<no user>");
        return user.fieldByName(field).asString();
    }

    void setUserField(const QString &kbz, const QString &field, const QString &value)
    {
        store::Table user;
        app::openTable(user, inst.programDir(), store::tables::kUser);
        // ASSERT_TRUE inside a void helper only returns from this helper; the calling test still
        // runs on, but it is marked failed.
        ASSERT_TRUE(user.locate(QStringLiteral("KBZ"), {kbz}));
        user.edit();
        user.fieldByName(field).setString(value);
        user.post();
    }

    // Sets one rights field of (client, user); appends the row when missing.
    void setRight(const QString &enr, qint64 userIntNr, const QString &code, const QVariant &value)
    {
        store::Table rights;
        app::openTable(rights, inst.programDir(), store::tables::kUserId);
        // With this index order, findKey takes the pair as {client, user}.
        rights.setIndexFieldNames(QStringLiteral("Mandant;USERID"));
        if (rights.findKey({enr, userIntNr})) {
            rights.edit();
        } else {
            rights.append();
            rights.fieldByName(QStringLiteral("Mandant")).setString(enr);
            rights.fieldByName(QStringLiteral("USERID")).setInteger(userIntNr);
        }
        // A null QVariant clears the field instead of storing 0; any other value is stored through
        // toInt, so QVariant(true) becomes 1.
        if (value.isNull())
            rights.fieldByName(code).clear();
        else
            rights.fieldByName(code).setInteger(value.toInt());
        rights.post();
    }

    // A fiscal year row of client enr.
    void addFiscalYear(const QString &year, bool current, const QString &enr = QStringLiteral("9996"))
    {
        store::Table gesch;
        // Fiscal years live in the client's directory, unlike the user and rights tables, which
        // sit in the program directory.
        app::openTable(gesch, inst.clientDir(enr), store::tables::kGesch);
        gesch.append();
        gesch.fieldByName(QStringLiteral("Jahr")).setString(year);
        gesch.fieldByName(QStringLiteral("Aktuell")).setBoolean(current);
        gesch.fieldByName(QStringLiteral("Journalseite")).setInteger(7);
        gesch.post();
    }
};

} // namespace quendo::test
