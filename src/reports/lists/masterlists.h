#pragma once

#include "masterlistreport.h"

namespace quendo::reports {

// The registers of the current fiscal year, ordered by number.
class TPrintKassen : public MasterListReport
{
public:
    explicit TPrintKassen(const app::SessionContext &session);
    static QString missingText() { return QStringLiteral("Der Kassenstamm wurde nicht gefunden. Abbruch."); }
};

// The accounts, ordered by account number.
class TPrintKto : public MasterListReport
{
public:
    explicit TPrintKto(const app::SessionContext &session);
    static QString missingText() { return QStringLiteral("Der Kontenstamm wurde nicht gefunden. Abbruch."); }
};

// The cost centres, ordered by number.
class TPrintKst : public MasterListReport
{
public:
    explicit TPrintKst(const app::SessionContext &session);
    static QString missingText() { return QStringLiteral("Der Kostenstellenstamm wurde nicht gefunden. Abbruch."); }
};

// The cost units, ordered by number.
class TPrintKtr : public MasterListReport
{
public:
    explicit TPrintKtr(const app::SessionContext &session);
    static QString missingText() { return QStringLiteral("Der Kostenträgerstamm wurde nicht gefunden. Abbruch."); }
};

// The tax keys, output tax before input tax, each by number.
class TPrintSt : public MasterListReport
{
public:
    explicit TPrintSt(const app::SessionContext &session);
    static QString missingText() { return QStringLiteral("Die Steuersätze wurde nicht gefunden. Abbruch."); }
};

} // namespace quendo::reports
