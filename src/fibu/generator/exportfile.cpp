/*
 * Reads what the generators work on: the postings of the FIBU_KASBu export table and the values of
 * a format file, and decides from these values and the file's name which layout to write.
 * readPostings reports its failures by setting error with kExitInput, while readIniFile only
 * returns nothing. writeAtomically hands the output to the common atomic writer with the archive
 * file mode.
 */
#include "exportfile.h"

#include "common/atomicfile.h"
#include "common/filemodes.h"
#include "store/store.h"
#include "store/tables.h"

#include <QDir>
#include <QFile>

namespace quendo::fibu::generator {

// Every failure sets error and returns an empty list, so callers must test error rather than the
// list's size: an existing table with no records also gives an empty list, without error.
QVector<Posting> readPostings(const QString &dir, std::optional<GeneratorError> &error)
{
    QVector<Posting> postings;
    const QString name = store::tables::kFibuKasBu;
    const QString shown = QDir::toNativeSeparators(QDir(dir).filePath(name));
    if (!store::tableExists(dir, name)) {
        error = GeneratorError{kExitInput, QStringLiteral("Die Exporttabelle %1 wurde nicht gefunden.").arg(shown)};
        return postings;
    }
    try {
        store::Table t;
        t.setDirectory(dir);
        t.setTableName(name);
        t.open();
        // The fields the generators need; when one is missing the table is refused before any
        // record is read. BELEGNR and DATEVBU are optional and read only where present.
        const QStringList required{"BUART", "BUDAT",  "BelNr",    "BELDAT", "KTONR",  "GEGKTONR", "SH",   "Betrag",
                                   "USTKZ", "USTANT", "BEZBELNR", "KOSTST", "KOSTTR", "PERIODE",  "TEXT", "E_NR"};
        for (const QString &field : required) {
            if (t.fieldPosition(field) < 0) {
                error = GeneratorError{kExitInput, QStringLiteral("Die Datei %1 ist keine Exporttabelle der "
                                                                  "Finanzbuchhaltung (Feld %2 fehlt).")
                                                       .arg(shown, field)};
                return {};
            }
        }
        // The index is set before first(), so the loop walks the records in the order of index I.
        t.setIndexName(QStringLiteral("I"));
        // String fields are trimmed; TEXT is read apart below, so its blanks are kept.
        auto s = [&t](const char *field) { return t.fieldByName(QLatin1String(field)).asString().trimmed(); };
        auto ifPresent = [&t, &s](const char *field) {
            return t.fieldPosition(QLatin1String(field)) < 0 ? QString() : s(field);
        };
        const int betrag = t.fieldPosition(QStringLiteral("Betrag"));
        // Counts from 1, to name the bad record in the message.
        int record = 0;
        for (t.first(); !t.eof(); t.next()) {
            ++record;
            // A text or an empty amount would be read as 0,00: a posting
            // the books do not have.
            const store::Value amount = t.value(betrag);
            // Only a double or an integer amount is accepted; a text value is quoted in the
            // message, any other kind shows empty quotes.
            if (!std::holds_alternative<double>(amount) && !std::holds_alternative<qint64>(amount)) {
                const QString *text = std::get_if<QString>(&amount);
                error = GeneratorError{kExitInput, QStringLiteral("Die Exporttabelle %1 ist beschädigt: der Betrag "
                                                                  "des Satzes %2 ist keine Zahl (\"%3\").")
                                                       .arg(shown)
                                                       .arg(record)
                                                       .arg(text ? *text : QString())};
                return {};
            }
            Posting p;
            p.buArt = s("BUART");
            p.buDat = s("BUDAT");
            p.belNr = s("BelNr");
            p.belDat = s("BELDAT");
            p.ktoNr = s("KTONR");
            p.gegKtoNr = s("GEGKTONR");
            p.sh = s("SH");
            p.betrag = t.fieldByName(QStringLiteral("Betrag")).asCurrency();
            p.ustKz = s("USTKZ");
            p.ustAnt = t.fieldByName(QStringLiteral("USTANT")).asFloat();
            p.bezBelNr = s("BEZBELNR");
            p.kostSt = s("KOSTST");
            p.kostTr = s("KOSTTR");
            p.periode = s("PERIODE");
            p.text = t.fieldByName(QStringLiteral("TEXT")).asString();
            p.firmNr = s("E_NR");
            p.belegNr = ifPresent("BELEGNR");
            p.datevBu = ifPresent("DATEVBU");
            postings << p;
        }
    } catch (const std::exception &e) {
        error = GeneratorError{kExitInput, QStringLiteral("Die Exporttabelle %1 ist beschädigt und kann nicht gelesen "
                                                          "werden: %2")
                                               .arg(shown, QString::fromUtf8(e.what()))};
        return {};
    }
    return postings;
}

// Lines are split on LF and trimmed, so files with CR LF read alike. Lines starting with ';' or
// '#' are comments; keys before any section go under the empty section name; a line without '=' or
// beginning with it is skipped; a repeated key keeps its last value. Nothing is returned only when
// the file cannot be opened.
std::optional<IniValues> readIniFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    IniValues values;
    QString section;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            values[section].insert(line.left(eq).trimmed().toLower(), line.mid(eq + 1).trimmed());
    }
    return values;
}

// An explicit Layout value wins; otherwise a name beginning with DATEV in any case, such as
// datev.FBX, means DATEV, and any other name means Vornal.
QString formatLayout(const QString &layoutValue, const QString &fbxName)
{
    if (!layoutValue.isEmpty())
        return layoutValue;
    return fbxName.startsWith(QLatin1String("DATEV"), Qt::CaseInsensitive) ? QStringLiteral("DATEV")
                                                                          : QStringLiteral("Vornal");
}

bool isDatevLayout(const QString &layout)
{
    return layout.compare(QLatin1String("DATEV"), Qt::CaseInsensitive) == 0;
}

bool isDatevLayout(const IniValues &values, const QString &fbxName)
{
    return isDatevLayout(formatLayout(values.value(QStringLiteral("general")).value(QStringLiteral("layout")), fbxName));
}

bool writeAtomically(const QString &path, const QByteArray &data)
{
    return common::writeFileAtomically(path, data, common::kArchiveFileMode);
}

} // namespace quendo::fibu::generator
