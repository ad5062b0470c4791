/*
 * Hooks store tables so that new rows get their numbers and defaults. For tax keys, cost centres,
 * cost units and accounts, beforeInsert reads the highest number plus one into a member, and
 * afterInsert writes it into the new row, so the two must run in that order. Fiscal-year, options
 * and detail rows get fixed starting values or keys copied from the current master row. The
 * lambdas hold the tables by reference, so the tables must outlive their hooks.
 */
#include "datamodule.h"

#include "prompts.h"
#include "sessioncontext.h"
#include "syslog.h"

#include "common/text.h"
#include "store/query.h"
#include "store/storeerror.h"
#include "store/table.h"
#include "store/tables.h"

#include <QRegularExpression>

#include <utility>

namespace quendo::app {

namespace tables = store::tables;

namespace {

constexpr QLatin1String kModeKontenImport{"KIMP"};

// The highest numbers are read with a select over the table file; only a
// plain table file name may become part of its text.
QString checkedTableName(const store::Table &table)
{
    // Only letters, digits, underscore and hyphen before ".DB" (in any case) pass. Any other name
    // throws BadValue before the select is built.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_\\-]+\\.DB$"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (!plainName.match(table.tableName()).hasMatch())
        throw store::StoreError(store::StoreError::Kind::BadValue, table.path(),
                                QStringLiteral("Ungültiger Tabellenname für die Nummernvergabe"));
    return table.tableName();
}

void setText(store::DataSet &ds, const QString &field, const QString &value)
{
    ds.fieldByName(field).setString(value);
}
void setFlag(store::DataSet &ds, const QString &field, bool value)
{
    ds.fieldByName(field).setBoolean(value);
}

} // namespace

QString steuerSortKey(const QString &kz, const QString &nummer)
{
    // KZ comes first in the key, so rows sorted by it group by KZ and then by the padded number.
    return kz + common::PadLeft(nummer, QStringLiteral("0"), 10);
}

TDatamodule1::TDatamodule1(SessionContext &session, Prompts &prompts, SysLog &sysLog, Now now)
    : m_session(session), m_prompts(prompts), m_sysLog(sysLog), m_now(std::move(now))
{
}

// The highest value is looked up apart from the caller's handle, so that its
// order, filter and position stay as they are.
qint64 TDatamodule1::highestNumber(const store::Table &table, const QString &field) const
{
    store::Query query;
    query.setDirectory(table.directory());
    query.setSql(QStringLiteral("select max(%1) from %2").arg(field, checkedTableName(table)));
    query.open();
    // When the query returns no row the highest is 0, so the first new number is 1.
    const qint64 highest = query.isEmpty() ? 0 : query.field(0).asInteger();
    query.close();
    return highest;
}

// ---- tax keys, accounts, cost centres, cost units -----------------------------------

void TDatamodule1::attachSteuer(store::Table &steuer)
{
    steuer.beforeInsert = [this, &steuer](store::DataSet &) {
        // For example, a highest Nummer of 41 stores 42, which afterInsert writes into the new
        // row.
        m_nextSteuer = highestNumber(steuer, QStringLiteral("Nummer")) + 1;
    };
    steuer.afterInsert = [this](store::DataSet &ds) {
        ds.fieldByName(QStringLiteral("Nummer")).setInteger(m_nextSteuer);
        setText(ds, QStringLiteral("KZ"), QStringLiteral("V"));
    };
    // A1 is rebuilt on every post, so it follows later edits to KZ or Nummer.
    steuer.beforePost = [](store::DataSet &ds) {
        setText(ds, QStringLiteral("A1"),
                steuerSortKey(ds.fieldByName(QStringLiteral("KZ")).asString(),
                              ds.fieldByName(QStringLiteral("Nummer")).asString()));
    };
}

void TDatamodule1::attachKst(store::Table &kst)
{
    kst.beforeInsert = [this, &kst](store::DataSet &) { m_nextKst = highestNumber(kst, QStringLiteral("KTONR")) + 1; };
    kst.afterInsert = [this](store::DataSet &ds) {
        // In the accounts import mode (KIMP) the imported row keeps its own number and type. The
        // number is still computed in beforeInsert.
        if (m_session.mode == kModeKontenImport)
            return;
        ds.fieldByName(QStringLiteral("KTONR")).setInteger(m_nextKst);
        // Cost centres get KTOART "9", while cost units get "10".
        setText(ds, QStringLiteral("KTOART"), QStringLiteral("9"));
    };
}

void TDatamodule1::attachKtr(store::Table &ktr)
{
    ktr.beforeInsert = [this, &ktr](store::DataSet &) { m_nextKtr = highestNumber(ktr, QStringLiteral("KTONR")) + 1; };
    ktr.afterInsert = [this](store::DataSet &ds) {
        if (m_session.mode == kModeKontenImport)
            return;
        ds.fieldByName(QStringLiteral("KTONR")).setInteger(m_nextKtr);
        setText(ds, QStringLiteral("KTOART"), QStringLiteral("10"));
    };
}

void TDatamodule1::attachKonten(store::Table &konten)
{
    // Takes the type of the account with the highest KTONR along with its number. An empty table
    // gives number 1 and type "00", as does an empty type.
    konten.beforeInsert = [this, &konten](store::DataSet &) {
        // A new account most likely continues the range of the highest one.
        store::Query query;
        query.setDirectory(konten.directory());
        query.setSql(
            QStringLiteral("select KTONR, KTOART from %1 order by KTONR desc limit 1").arg(konten.tableName()));
        query.open();
        m_nextKonto = (query.isEmpty() ? 0 : query.field(0).asInteger()) + 1;
        m_kontoArt = query.isEmpty() ? QString() : query.field(1).asString();
        if (m_kontoArt.isEmpty())
            m_kontoArt = QStringLiteral("00");
        query.close();
    };
    konten.afterInsert = [this](store::DataSet &ds) {
        ds.fieldByName(QStringLiteral("KTONR")).setInteger(m_nextKonto);
        setText(ds, QStringLiteral("KTOART"), m_kontoArt);
        // The KST flag starts off for each new account.
        setFlag(ds, QStringLiteral("KST"), false);
    };
}

// ---- fiscal years, options, detail tables ---------------------------------------------

void TDatamodule1::attachGesch(store::Table &gesch)
{
    gesch.afterInsert = [](store::DataSet &ds) {
        // A new fiscal year starts with voucher number and journal page at 0, and the range I1..I2
        // at 0..999.
        ds.fieldByName(QStringLiteral("Belegnummer")).setInteger(0);
        ds.fieldByName(QStringLiteral("I1")).setInteger(0);
        ds.fieldByName(QStringLiteral("I2")).setInteger(999);
        ds.fieldByName(QStringLiteral("Journalseite")).setInteger(0);
    };
}

void TDatamodule1::attachOptionen(store::Table &optionen)
{
    optionen.afterInsert = [this](store::DataSet &ds) {
        setText(ds, QStringLiteral("MandNr"), m_session.clientNr);
        // Clears KZ1..KZ30, the same switches ClientOptions reads, and the row carries the
        // session's client number.
        for (int i = 1; i <= 30; ++i)
            setFlag(ds, QStringLiteral("KZ%1").arg(i), false);
        ds.fieldByName(QStringLiteral("Sprache")).setInteger(1);
    };
}

void TDatamodule1::attachFStamm2(store::Table &fstamm2, store::Table &fstamm)
{
    fstamm2.afterInsert = [&fstamm](store::DataSet &ds) {
        // Copies IENR from the current client master row. A closed or empty master, or an empty
        // IENR, leaves the field as it is.
        if (!fstamm.isOpen() || fstamm.isEmpty())
            return;
        const QString ienr = fstamm.fieldByName(QStringLiteral("IENR")).asString();
        if (!ienr.isEmpty())
            setText(ds, QStringLiteral("INT_FSTAMMNR"), ienr);
    };
}

void TDatamodule1::attachUser2(store::Table &user2, store::Table &user)
{
    user2.afterInsert = [&user](store::DataSet &ds) {
        if (!user.isOpen() || user.isEmpty())
            return;
        const store::Field intNr = user.fieldByName(QStringLiteral("INTNR"));
        // USERID takes INTNR of the current user row. A null INTNR leaves it unset.
        if (!intNr.isNull())
            ds.fieldByName(QStringLiteral("USERID")).setInteger(intNr.asInteger());
    };
}

} // namespace quendo::app
