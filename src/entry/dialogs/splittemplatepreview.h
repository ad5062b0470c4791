#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace quendo::entry::dialogs {

// "Vorschau Belegaufteilung": the lines of one stored split template, read
// only.
class SplitTemplatePreview
{
public:
    struct Context
    {
        QString clientNr;
        QString clientName;
        QString userKbz;
    };

    // Reads every line of the template name in dir; store errors (a missing
    // or damaged table) reach the caller.
    SplitTemplatePreview(const QString &dir, const QString &name, const Context &context);

    QString caption() const;
    QString heading() const { return QStringLiteral("Vorschau für Belegaufteilung: ") + m_name; }
    static QString gridTitle() { return QStringLiteral("Erfassungszeilen"); }
    static QStringList columnTitles();
    // One row per line: gross, tax key, rate, net, text; amounts and rates
    // with two decimals.
    const QVector<QStringList> &rows() const { return m_rows; }

private:
    QString m_name;
    Context m_context;
    QVector<QStringList> m_rows;
};

} // namespace quendo::entry::dialogs
