#pragma once

class QCoreApplication;
class QTranslator;

namespace quendo::ui {

// Loads Qt's own German texts (qtbase_de) into the application, so that the
// standard dialogs and buttons (file dialogs, "&Ja"/"&Nein") speak German
// like the rest of the program. The translator belongs to the application;
// nothing when the translation files are not installed.
QTranslator *installGermanQtTranslations(QCoreApplication &application);

} // namespace quendo::ui
