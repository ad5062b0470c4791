#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

namespace quendo::store {
class DataSet;
class Table;
} // namespace quendo::store

namespace quendo::app {

class Prompts;
class SysLog;
struct SessionContext;

// Sort key A1 of a tax key: its kind followed by its number left-filled with
// zeros to ten digits ("U", 3 -> "U0000000003"), so output tax sorts first.
QString steuerSortKey(const QString &kz, const QString &nummer);

// The shared tables' record defaults: what a new row of a master table gets,
// how tax keys, accounts, cost centres and cost units are numbered (the
// registers' rules are masterdata's RegisterRules). The handlers are attached to
// table handles; they run whenever anybody appends to or deletes from those
// handles. The data module must outlive every table it is attached to.
class TDatamodule1
{
public:
    using Now = std::function<QDateTime()>;

    TDatamodule1(SessionContext &session, Prompts &prompts, SysLog &sysLog, Now now = &QDateTime::currentDateTime);

    // Kasse_Steuer.DB: next tax key, kind "V", sort key A1 before every post.
    void attachSteuer(store::Table &steuer);
    // Kasse_KST.DB / Kasse_KTR.DB: next number and kind 9 / 10 (not while
    // accounts are imported, mode "KIMP": the import writes its own numbers).
    void attachKst(store::Table &kst);
    void attachKtr(store::Table &ktr);
    // Kasse_Konten.DB: next number, the kind of the highest account, no cost centre.
    void attachKonten(store::Table &konten);
    // Kasse_Gesch.DB: counters of a new fiscal year.
    void attachGesch(store::Table &gesch);
    // Kasse_Optionen.DB: the options row of the current client.
    void attachOptionen(store::Table &optionen);
    // Kasse_FStamm2.DB follows the client row of fstamm.
    void attachFStamm2(store::Table &fstamm2, store::Table &fstamm);
    // Kasse_User2.DB follows the user row of user.
    void attachUser2(store::Table &user2, store::Table &user);

    // What the register rules built beside this module share with it.
    const Now &clock() const { return m_now; }

private:
    qint64 highestNumber(const store::Table &table, const QString &field) const;

    SessionContext &m_session;
    Prompts &m_prompts;
    SysLog &m_sysLog;
    Now m_now;

    // Numbers found before an insert, used by the after-insert defaults.
    qint64 m_nextSteuer = 0;
    qint64 m_nextKst = 0;
    qint64 m_nextKtr = 0;
    qint64 m_nextKonto = 0;
    QString m_kontoArt;
};

} // namespace quendo::app
