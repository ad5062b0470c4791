/*
 * Builds the roff source of the quendo-admin(1) manual page as one string. It is made up of a
 * fixed header, name, synopsis and description, then one subsection per entry of helpEntries
 * through appendCommand, then the exit codes and a see-also section. The exit codes are filled in
 * from the kExit constants, so the page follows their values. Text that comes from the command
 * table or from the version goes through roff(), so that backslashes, minus signs and leading dots
 * appear literally.
 */
#include "manpage.h"

#include "commands.h"
#include "commandtable.h"

#include "app/version.h"

#include <QStringList>

namespace quendo::admin {

namespace {

// Text as roff reads it literally: backslashes escaped, minus signs as such
// (so options can be searched and copied), no line taken for a request.
QString roff(const QString &text)
{
    QString escaped = text;
    // Backslashes must be escaped first. Done after the minus signs, "-" would turn into "\-" and
    // then into "\e-", which roff prints as a backslash followed by a hyphen.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\e"));
    escaped.replace(QLatin1Char('-'), QStringLiteral("\\-"));
    // Only the start of the given text is checked. appendCommand passes each usage line
    // separately, so each of them gets the check.
    if (escaped.startsWith(QLatin1Char('.')) || escaped.startsWith(QLatin1Char('\'')))
        escaped.prepend(QStringLiteral("\\&"));
    return escaped;
}

void appendCommand(QString &page, const QString &name, const QString &usage, const char *example)
{
    // The first usage line becomes the bold synopsis. Any further lines go into a no-fill block,
    // which keeps their line breaks but not their indentation, since each line is trimmed.
    QStringList lines = usage.split(QLatin1Char('\n'));
    page += QStringLiteral(".SS ") + roff(name) + QLatin1Char('\n');
    page += QStringLiteral(".B ") + roff(lines.takeFirst().trimmed()) + QLatin1Char('\n');
    if (!lines.isEmpty()) {
        page += QStringLiteral(".PP\n.nf\n");
        for (const QString &line : lines)
            page += roff(line.trimmed()) + QLatin1Char('\n');
        page += QStringLiteral(".fi\n");
    }
    // A null example leaves out the "Beispiel" block. The example is decoded as UTF-8 and passed
    // to roff() as one piece.
    if (example) {
        page += QStringLiteral(".PP\nBeispiel:\n.RS\n.nf\n") + roff(QString::fromUtf8(example)) +
                QStringLiteral("\n.fi\n.RE\n");
    }
}

} // namespace

QString manPage()
{
    QString page;
    // The date field of .TH is left empty, and the version is escaped like any other text.
    page += QStringLiteral(".TH QUENDO\\-ADMIN 1 \"\" \"Quendo ") + roff(app::versionText()) +
            QStringLiteral("\" \"Quendo\"\n");
    page += QStringLiteral(".SH NAME\nquendo\\-admin \\- Quendo\\-Installationen ohne Bildschirm verwalten\n");
    page += QStringLiteral(".SH ÜBERSICHT\n.B quendo\\-admin\n.I BEFEHL\n[\\fIARGUMENTE\\fR]\n.br\n"
                           ".B quendo\\-admin help\n.br\n.B quendo\\-admin \\-\\-version\n");
    page += QStringLiteral(
        ".SH BESCHREIBUNG\n"
        "\\fBquendo\\-admin\\fR richtet eine Installation des Kassenbuchs \\fBquendo\\fR(1) ein und "
        "pflegt sie aus Skripten, über ssh oder aus einem systemd\\-Timer: Mandanten, Geschäftsjahre, "
        "Kassen, Benutzer und Rechte, Listen, Datensicherung und Rücksicherung. "
        "Ein erfolgreicher Befehl gibt nur sein Ergebnis auf der Standardausgabe aus (einen Pfad, eine "
        "Zahl, eine Liste); abgelehnte oder fehlgeschlagene Befehle nennen den Grund deutsch auf der "
        "Standardfehlerausgabe. "
        "Rückfragen, die das Programm stellen würde, werden mit Nein beantwortet, außer wenn "
        "\\fB\\-\\-ja\\fR angegeben ist.\n"
        ".PP\n"
        "\\fBquendo\\-admin\\fR fragt nach keiner Anmeldung: es handelt mit den Rechten dessen, der es "
        "aufruft, und darf alles, was dieser im Programmverzeichnis schreiben darf, auch Benutzer anlegen, "
        "Kennwörter setzen und Rechte vergeben. Wer das darf, regeln die Rechte des Betriebssystems am "
        "Programmverzeichnis. Jede Änderung, auch an Benutzern und Rechten, steht im Änderungsjournal mit "
        "dem Benutzer des Betriebssystems: \\fBquendo\\-admin (root)\\fR; dieselbe Angabe tragen die "
        "Protokollzeilen.\n");
    page += QStringLiteral(".SH BEFEHLE\n");
    for (const HelpEntry &entry : helpEntries())
        appendCommand(page, entry.name, entry.usage, entry.example);
    page += QStringLiteral(".SH RÜCKGABEWERT\n.TP\n.B %1\nErfolg.\n.TP\n.B %2\n"
                           "Abgelehnt oder fehlgeschlagen; die Meldung nennt den Grund.\n.TP\n.B %3\n"
                           "Falscher Aufruf (unbekannter Befehl, fehlende oder falsche Argumente).\n")
                .arg(kExitOk)
                .arg(kExitFailed)
                .arg(kExitUsage);
    page += QStringLiteral(".SH SIEHE AUCH\n.BR quendo (1)\n.PP\n"
                           "Das Handbuch unter /usr/share/quendo/handbuch/index.html\n");
    return page;
}

} // namespace quendo::admin
