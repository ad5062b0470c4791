#pragma once

#include <QString>

namespace quendo::entry::dialogs {

// The file (or, unused by the program's commands, the folder) an import
// reads. The text of the field is the result; a text ending in "/" names a
// folder, not a file, and is no choice.
class ImportFileChooser
{
public:
    enum class Mode { File, Directory };
    static constexpr int kHelpTopic = 23;

    // File mode starts in the client folder (program folder + client number),
    // folder mode in the program folder.
    ImportFileChooser(Mode mode, const QString &programDir, const QString &clientNr);

    Mode mode() const { return m_mode; }
    QString caption() const;
    QString prompt() const;
    // Name filter of the file list (file mode).
    static QString filter() { return QStringLiteral("Textdateien (*.TXT)"); }
    QString startDirectory() const { return m_startDir; }
    // What the field shows at the start: the starting folder, in file mode
    // with the trailing "/" that says no file is chosen yet.
    QString initialText() const;

    // "Ok": true (success) when text names a file; in file mode an existing
    // folder is no file either, with or without the trailing "/".
    bool OkBtnClick(const QString &text);
    void AbbruchBtnClick();

    bool success() const { return m_success; }
    QString result() const { return m_result; }

private:
    Mode m_mode;
    QString m_startDir;
    bool m_success = false;
    QString m_result;
};

} // namespace quendo::entry::dialogs
