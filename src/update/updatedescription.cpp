/*
 * Holds what the server's kasseupdate.ini offers and reads it back from text. The parser walks the
 * lines and tracks whether it is inside the [Data] section. It fills the seven known keys by name,
 * ignoring letter case. toDataSection writes the same keys back in a fixed order. isPlainFileName
 * guards the installer's target name before any file is written.
 */
#include "updatedescription.h"

#include <QFile>
#include <QList>

namespace quendo::update {

bool UpdateDescription::isFound() const
{
    // The hash and the signature are not required here; they are checked later, when the versions
    // are compared and the installer is downloaded.
    return !fileDate.isEmpty() && !fileVersion.isEmpty() && !file.isEmpty() && !destFile.isEmpty() &&
           !fileSize.isEmpty();
}

QString UpdateDescription::toDataSection() const
{
    QString text = QStringLiteral("[Data]\n");
    // The keys are written in this fixed order, and an empty value still gives its "Key=" line.
    const QList<std::pair<const char *, const QString *>> keys{
        {"FileDate", &fileDate},          {"FileVersion", &fileVersion}, {"File", &file},
        {"DestFile", &destFile},          {"FileSize", &fileSize},       {"FileSHA256", &fileSha256},
        {"FileSignature", &fileSignature}};
    for (const auto &[key, value] : keys)
        text += QString::fromLatin1(key) + QLatin1Char('=') + *value + QLatin1Char('\n');
    return text;
}

UpdateDescription parseUpdateDescription(const QByteArray &text)
{
    UpdateDescription description;
    const QList<std::pair<QLatin1String, QString *>> keys{{QLatin1String("FileDate"), &description.fileDate},
                                                          {QLatin1String("FileVersion"), &description.fileVersion},
                                                          {QLatin1String("File"), &description.file},
                                                          {QLatin1String("DestFile"), &description.destFile},
                                                          {QLatin1String("FileSize"), &description.fileSize},
                                                          {QLatin1String("FileSHA256"), &description.fileSha256},
                                                          {QLatin1String("FileSignature"), &description.fileSignature}};
    bool inData = false;
    // The text is split on '\n' only; a trailing '\r' is removed by trimmed.
    for (const QByteArray &rawLine : text.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Any other section header switches collection off, while "[ data ]" or "[DATA]"
            // switches it on; lines before the first header are ignored.
            inData = line.mid(1, line.size() - 2).trimmed().compare(QLatin1String("Data"), Qt::CaseInsensitive) == 0;
            continue;
        }
        // The split is at the first '=', so a value such as a base64 signature may itself contain
        // '='.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inData || equals < 0)
            continue;
        const QString name = line.left(equals).trimmed();
        // Names must match exactly apart from case, so "File" never takes "FileDate"; a repeated
        // key keeps its last value.
        for (const auto &[key, value] : keys) {
            if (name.compare(key, Qt::CaseInsensitive) == 0)
                *value = line.mid(equals + 1).trimmed();
        }
    }
    return description;
}

UpdateDescription readUpdateDescription(const QString &path)
{
    QFile file(path);
    // An unreadable file yields all fields empty, which isFound reports as not found.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parseUpdateDescription(file.readAll());
}

bool isPlainFileName(const QString &name)
{
    // For example, "setup.exe" passes, while "../setup.exe", "sub\\setup.exe", ".." and "" fail.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

} // namespace quendo::update
