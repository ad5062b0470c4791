// quendo-fibu: the generator of our accounting-export formats. Started by
// the export run with the argument line
//   /MasterKey <Format>.FBX <Mandant> <Firma> K /NoAnimation
// in the program directory; reads TTMP<Mandant>/FIBU_KASBu.DB of the private
// directory (environment QUENDO_PRIVATE_DIR, else the temporary folder +
// /KASTMP) and the format file, and writes the file of the format's Layout
// into its OutputDir. Prints the path written; German message and exit code
// otherwise.

#include "datevwriter.h"
#include "exportfile.h"
#include "vornalwriter.h"

#include "common/text.h"
#include "store/tables.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTextStream>

using namespace quendo;
using namespace quendo::fibu::generator;

namespace {

// Prints the message on stderr and hands back the exit code, so main can return both in one step.
int fail(int code, const QString &message)
{
    QTextStream(stderr) << message << Qt::endl;
    return code;
}

// Looks for name among the program directory's files without regard to case and returns the path
// with the name as it is on disk; empty when no file matches.
QString formatFile(const QString &programDir, const QString &name)
{
    const QStringList names = QDir(programDir).entryList(QDir::Files);
    for (const QString &candidate : names) {
        if (candidate.compare(name, Qt::CaseInsensitive) == 0)
            return QDir(programDir).filePath(candidate);
    }
    return {};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // Only the first four arguments are checked; K and /NoAnimation may be missing. The format
    // name must end in .FBX in any case and hold no '/'.
    if (args.size() < 4 || args.at(0).compare(QLatin1String("/MasterKey"), Qt::CaseInsensitive) != 0 ||
        !args.at(1).endsWith(QLatin1String(".FBX"), Qt::CaseInsensitive) || args.at(1).contains(QLatin1Char('/')))
        return fail(kExitUsage, QStringLiteral("Aufruf: quendo-fibu /MasterKey FORMAT.FBX MANDANT FIRMA K "
                                               "/NoAnimation (im Programmverzeichnis)"));
    const QString fbxName = args.at(1);
    const QString clientNr = args.at(2);
    const QString firmNr = args.at(3);
    // The client number becomes part of the export table's directory path, so '/' and '..' in it
    // are refused.
    if (clientNr.contains(QLatin1Char('/')) || clientNr.contains(QLatin1String("..")))
        return fail(kExitUsage, QStringLiteral("Ungültige Mandantennummer %1.").arg(clientNr));

    const QString programDir = QDir::currentPath();
    const QString fbx = formatFile(programDir, fbxName);
    if (fbx.isEmpty())
        return fail(kExitFormat, QStringLiteral("Die Formatdatei %1 wurde nicht gefunden.").arg(fbxName));
    const std::optional<IniValues> ini = readIniFile(fbx);
    if (!ini)
        return fail(kExitFormat, QStringLiteral("Die Formatdatei %1 kann nicht gelesen werden.").arg(fbxName));
    const auto general = ini->value(QStringLiteral("general"));
    const QString outputDir = general.value(QStringLiteral("outputdir"));
    // The DATEV settings are checked before the output directory and the export table, so a wrong
    // format file is reported first and no table is read.
    const bool datev = isDatevLayout(*ini, fbxName);
    DatevSettings settings;
    if (datev) {
        settings = datevSettings(*ini);
        const QString refusal = datevSettingsRefusal(settings, fbxName);
        if (!refusal.isEmpty())
            return fail(kExitFormat, refusal);
    }
    // The output directory must already exist; it is not created here.
    if (outputDir.isEmpty() || !QFileInfo(outputDir).isDir())
        return fail(kExitOutput, QStringLiteral("Das Ausgabeverzeichnis \"%1\" der Formatdatei %2 existiert nicht.")
                                     .arg(outputDir, fbxName));

    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString privateDir = env.value(QStringLiteral("QUENDO_PRIVATE_DIR"));
    if (privateDir.isEmpty())
        privateDir = QDir::tempPath() + QStringLiteral("/KASTMP");
    std::optional<GeneratorError> error;
    // The table is read only after the format file and output directory pass, and an error from it
    // ends the run with its own exit code.
    const QVector<Posting> postings = readPostings(store::tables::fibuKasBuDir(privateDir, clientNr), error);
    if (error)
        return fail(error->exitCode, error->message);

    QString path;
    QByteArray data;
    const QDateTime now = QDateTime::currentDateTime();
    if (datev) {
        settings.bezeichnung = env.value(QStringLiteral("QUENDO_FIBU_KASSE_TEXT"));
        settings.user = env.value(QStringLiteral("QUENDO_FIBU_BENUTZER"));
        // The register number from the environment, with any '/' removed, names the file; without
        // it the client number does.
        QString nummer = env.value(QStringLiteral("QUENDO_FIBU_KASSE"));
        nummer.remove(QLatin1Char('/'));
        const QString first = datevFileName(nummer.isEmpty() ? clientNr : nummer, now);
        // chopped(4) drops ".csv", so when ..._101500.csv exists the next name tried is
        // ..._101500_2.csv, then _3.
        QString name = first;
        // Two runs in the same second still get two files.
        for (int n = 2; QFileInfo::exists(QDir(outputDir).filePath(name)); ++n)
            name = first.chopped(4) + QStringLiteral("_%1.csv").arg(n);
        path = QDir(outputDir).filePath(name);
        data = datevFile(postings, settings, now, error);
        if (error)
            return fail(error->exitCode, error->message);
    } else {
        // A firm number of 12 gives extb0012: the same name on every run for the same firm.
        path = QDir(outputDir).filePath(QStringLiteral("extb") + common::PadLeft(firmNr, QStringLiteral("0"), 4));
        data = vornalFile(postings);
    }
    // Only after a successful write is the path printed, with native separators, on stdout for the
    // caller.
    if (!writeAtomically(path, data))
        return fail(kExitOutput, QStringLiteral("Die Datei %1 konnte nicht geschrieben werden.").arg(path));
    QTextStream(stdout) << QDir::toNativeSeparators(path) << Qt::endl;
    return 0;
}
