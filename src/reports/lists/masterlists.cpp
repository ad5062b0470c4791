/*
 * Builds the fixed column layouts of five master-list printouts and hands each one to
 * MasterListReport through the constructors of TPrintKassen, TPrintKto, TPrintKst, TPrintKtr and
 * TPrintSt. Each layout builder returns a MasterListLayout in the struct's member order: heading,
 * report title, table name, order fields, orientation and columns. The session supplies the client
 * text in the title and, for the registers, the fiscal year used to name the table. Column formats
 * come from listformat, and an empty format prints the field's text unchanged.
 */
#include "masterlists.h"

#include "app/sessioncontext.h"
#include "store/tables.h"

namespace quendo::reports {

namespace {

namespace tables = store::tables;
using namespace listformat;

// Short names for the column alignments keep the column tables readable; kCenter centres
// horizontally only.
constexpr Qt::Alignment kLeft = Qt::AlignLeft;
constexpr Qt::Alignment kRight = Qt::AlignRight;
constexpr Qt::Alignment kCenter = Qt::AlignHCenter;

// Joins the parts of the title: what "Kontenstamm" gives "Drucken Kontenstamm - Mandant " followed
// by clientText of the session.
QString title(const QString &what, const app::SessionContext &session)
{
    return QStringLiteral("Drucken ") + what + QStringLiteral(" - Mandant ") + clientText(session);
}

// The sixteen column widths add up to 270 mm, and the list is set in landscape. The table name is
// derived from the session's fiscal year. Some heads differ from their fields: "KTR" reads L1 and
// "aus Kasse" reads I1. Flag columns print through cross and money columns through amount.
MasterListLayout kassenLayout(const app::SessionContext &session)
{
    return {QStringLiteral("Kassenstamm"),
            title(QStringLiteral("Kassenstamm"), session),
            tables::registerTable(session.fiscalYear),
            QStringLiteral("Nummer"),
            QPageLayout::Landscape,
            {
                {QStringLiteral("Nummer"), QStringLiteral("Nummer"), 21, kLeft, {}},
                {QStringLiteral("Beschreibung"), QStringLiteral("Beschreibung"), 48, kLeft, {}},
                {QStringLiteral("Konto-Nr."), QStringLiteral("KASKTONR"), 17, kLeft, dashWhenEmptyOrZero},
                {QStringLiteral("KST-Nr."), QStringLiteral("KSTNR"), 15, kLeft, dashWhenEmptyOrZero},
                {QStringLiteral("Währ."), QStringLiteral("WAEHRUNG"), 10, kLeft, {}},
                {QStringLiteral("Aktiv"), QStringLiteral("AKTUELL"), 10, kCenter, cross},
                {QStringLiteral("Anfang"), QStringLiteral("Anfang"), 18, kLeft, date},
                {QStringLiteral("Periode"), QStringLiteral("Periode"), 13, kRight, {}},
                {QStringLiteral("FIBU"), QStringLiteral("FIBU"), 9, kCenter, cross},
                {QStringLiteral("KTO"), QStringLiteral("KTO"), 9, kCenter, cross},
                {QStringLiteral("KST"), QStringLiteral("KST"), 9, kCenter, cross},
                {QStringLiteral("KTR"), QStringLiteral("L1"), 9, kCenter, cross},
                {QStringLiteral("Vortrag"), QStringLiteral("Vortrag"), 21, kRight, amount},
                {QStringLiteral("Ende"), QStringLiteral("Ende"), 19, kLeft, date},
                {QStringLiteral("aus Kasse"), QStringLiteral("I1"), 21, kLeft, dashWhenEmptyOrZero},
                {QStringLiteral("Bestand"), QStringLiteral("Bestand"), 21, kRight, amount},
            }};
}

// Accounts, cost centres and cost units share one layout of table.
MasterListLayout numberedLayout(const app::SessionContext &session, const QString &heading, const QString &tableName,
                                const QString &numberHead)
{
    // Only the number column's head varies between callers. The order field and the number field
    // are KTONR in both cases, and the two columns take 152 mm across in portrait.
    return {heading,
            title(heading, session),
            tableName,
            QStringLiteral("KTONR"),
            QPageLayout::Portrait,
            {
                {numberHead, QStringLiteral("KTONR"), 32, kLeft, {}},
                {QStringLiteral("Bezeichnung"), QStringLiteral("LBZ1"), 120, kLeft, {}},
            }};
}

// Five columns totalling 184 mm in portrait. The two duty columns print through cross, and the
// head "Kostentr.-Pflicht" reads field L1.
MasterListLayout kontenLayout(const app::SessionContext &session)
{
    return {QStringLiteral("Kontenstamm"),
            title(QStringLiteral("Kontenstamm"), session),
            tables::kKonten,
            QStringLiteral("KTONR"),
            QPageLayout::Portrait,
            {
                {QStringLiteral("Konto-Nr."), QStringLiteral("KTONR"), 22, kLeft, {}},
                {QStringLiteral("Bezeichnung"), QStringLiteral("LBZ1"), 88, kLeft, {}},
                {QStringLiteral("Kontoart"), QStringLiteral("KTOART"), 18, kLeft, {}},
                {QStringLiteral("Kostenst.-Pflicht"), QStringLiteral("KST"), 28, kCenter, cross},
                {QStringLiteral("Kostentr.-Pflicht"), QStringLiteral("L1"), 28, kCenter, cross},
            }};
}

// The heading says "Steuer-Tabelle" but the title says "Steuersätze". Rows follow field A1. Both
// rate columns print through amount, so they show two decimals with a decimal comma.
MasterListLayout steuerLayout(const app::SessionContext &session)
{
    return {QStringLiteral("Steuer-Tabelle"),
            title(QStringLiteral("Steuersätze"), session),
            tables::kSteuer,
            QStringLiteral("A1"),
            QPageLayout::Portrait,
            {
                {QStringLiteral("Nummer"), QStringLiteral("Nummer"), 15, kLeft, {}},
                {QStringLiteral("Konto-Nr."), QStringLiteral("STKTONR"), 19, kLeft, {}},
                {QStringLiteral("St.-Art"), QStringLiteral("KZ"), 14, kLeft, {}},
                {QStringLiteral("Bezeichnung"), QStringLiteral("Beschreibung"), 57, kLeft, {}},
                {QStringLiteral("Steuer-Satz %"), QStringLiteral("N1"), 30, kRight, amount},
                {QStringLiteral("anteiliger Steuer-Satz %"), QStringLiteral("N2"), 49, kRight, amount},
            }};
}

} // namespace

// Each constructor only passes the session and a layout to MasterListReport. The caller still has
// to call open(), with the class's missingText, before the table is opened in the list's order.
TPrintKassen::TPrintKassen(const app::SessionContext &session) : MasterListReport(session, kassenLayout(session)) {}

TPrintKto::TPrintKto(const app::SessionContext &session) : MasterListReport(session, kontenLayout(session)) {}

// The cost-centre and cost-unit lists differ only in heading, table and number head.
TPrintKst::TPrintKst(const app::SessionContext &session)
    : MasterListReport(session, numberedLayout(session, QStringLiteral("Kostenstellenstamm"), tables::kKst,
                                               QStringLiteral("Kostenstellen-Nr.")))
{
}

TPrintKtr::TPrintKtr(const app::SessionContext &session)
    : MasterListReport(session, numberedLayout(session, QStringLiteral("Kostenträgerstamm"), tables::kKtr,
                                               QStringLiteral("Kostenträger-Nr.")))
{
}

TPrintSt::TPrintSt(const app::SessionContext &session) : MasterListReport(session, steuerLayout(session)) {}

} // namespace quendo::reports
