/*
 * Formats the change journal's texts: the result of the chain check, an entry's local time, the
 * filter head line, the filter read back from the dialog's texts, and the changed values wrapped
 * into lines.
 */
#include "journaltexts.h"

#include "common/dates.h"

#include <QDateTime>

namespace quendo::reports::journaltexts {

namespace journal = store::journal;

QString verificationText(const journal::Verification &verification)
{
    if (!verification.ok())
        return QStringLiteral("Journal fehlerhaft: ") + verification.problem;
    return QStringLiteral("Journal in Ordnung: %1 %2")
        .arg(verification.count)
        .arg(verification.count == 1 ? QStringLiteral("Eintrag") : QStringLiteral("Einträge"));
}

QString localTime(const journal::Entry &entry)
{
    // Only the first 19 characters, the date and the time to the second, are read, so anything
    // after them is ignored. A time that cannot be read is shown as stored.
    const QDateTime time = QDateTime::fromString(entry.local.left(19), Qt::ISODate);
    return time.isValid() ? time.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) : entry.local;
}

QString filterText(const journal::Filter &filter)
{
    QString period;
    if (filter.from.isValid() && filter.to.isValid())
        period = common::formatDate(filter.from) + QStringLiteral(" bis ") + common::formatDate(filter.to);
    else if (filter.from.isValid())
        period = QStringLiteral("ab ") + common::formatDate(filter.from);
    else if (filter.to.isValid())
        period = QStringLiteral("bis ") + common::formatDate(filter.to);
    else
        period = QStringLiteral("alle Tage");
    const QString kasse = filter.kasse.isEmpty() ? QStringLiteral("alle Kassen") : filter.kasse;
    return QStringLiteral("Zeitraum: ") + period + QStringLiteral(" · Kasse: ") + kasse;
}

std::optional<journal::Filter> parseFilter(const QString &from, const QString &to, const QString &kasse, QString &error)
{
    journal::Filter filter;
    // Binds each text to the filter date it fills, so both dates share one parse and one message.
    // A blank text leaves its date invalid, which means the period is open on that side.
    const struct
    {
        const QString &text;
        QDate &date;
        const char *name;
    } dates[] = {{from, filter.from, "Von-Datum"}, {to, filter.to, "Bis-Datum"}};
    for (const auto &d : dates) {
        if (d.text.trimmed().isEmpty())
            continue;
        d.date = common::parseDate(d.text);
        if (!d.date.isValid()) {
            error = QStringLiteral("Das %1 \"%2\" ist kein gültiges Datum (TT.MM.JJJJ).")
                        .arg(QString::fromUtf8(d.name), d.text.trimmed());
            return std::nullopt;
        }
    }
    // Equal dates pass; only a from date after the to date is refused.
    if (filter.from.isValid() && filter.to.isValid() && filter.from > filter.to) {
        error = QStringLiteral("Das Von-Datum liegt nach dem Bis-Datum.");
        return std::nullopt;
    }
    filter.kasse = kasse.trimmed();
    return filter;
}

QStringList wrapValues(const QString &values, int width, int maxLines)
{
    QStringList lines;
    QString line;
    const auto flush = [&lines, &line] {
        if (!line.isEmpty())
            lines.append(line);
        line.clear();
    };
    // Empty fields are dropped. Fields join with "; " while the line stays within width. When a
    // field does not fit, the line is closed and the separator is dropped. For example, width 10
    // and "A=1; BB=22; CCCCCCCCCCCCC=3" give "A=1; BB=22", "CCCCCCCCCC" and "CCC=3".
    for (const QString &field : values.split(QStringLiteral("; "), Qt::SkipEmptyParts)) {
        const QString piece = line.isEmpty() ? field : QStringLiteral("; ") + field;
        if (line.size() + piece.size() <= width) {
            line += piece;
            continue;
        }
        flush();
        // A field longer than a line is broken inside.
        QString rest = field;
        // A field's remainder that still fits starts the next line and can take further fields.
        while (rest.size() > width) {
            lines.append(rest.left(width));
            rest = rest.mid(width);
        }
        line = rest;
    }
    flush();
    // The last kept line is cut to width - 1 characters so that adding "…" keeps it within width.
    if (lines.size() > maxLines) {
        lines = lines.mid(0, maxLines);
        QString &last = lines.last();
        last = last.left(width - 1) + QStringLiteral("…");
    }
    return lines;
}

} // namespace quendo::reports::journaltexts
