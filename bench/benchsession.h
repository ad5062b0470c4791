#pragma once

// The client and register the register benchmarks work as: the demo client's
// names and an open register with accounts and cost units switched on.

#include "app/sessioncontext.h"

namespace quendo::bench {

inline void describeClientRegister(app::SessionContext &session, const QString &nummer)
{
    session.clientNr = QStringLiteral("1000");
    session.clientKbz = QStringLiteral("Müller & Söhne");
    session.userKbz = QStringLiteral("ADMIN");
    session.fiscalYear = QStringLiteral("2024");
    session.currentRegister.nummer = nummer;
    session.currentRegister.beschreibung = QStringLiteral("Hauptkasse");
    session.currentRegister.waehrung = QStringLiteral("EUR");
    session.currentRegister.kasKtoNr = QStringLiteral("1000");
    session.currentRegister.vortrag = 1000.0;
    session.currentRegister.kto = true;
    session.currentRegister.costUnits = true;
}

} // namespace quendo::bench
