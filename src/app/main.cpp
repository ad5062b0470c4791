#include "app/environment.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcessEnvironment>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vornal Quendo'"));

    const auto programDir = quendo::app::programDirectoryFrom(QApplication::arguments(),
                                                              QProcessEnvironment::systemEnvironment());
    if (!programDir.ok()) {
        QMessageBox::critical(nullptr, QStringLiteral("Quendo..."), programDir.message);
        return 1;
    }

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Vornal Quendo'"));
    auto *label = new QLabel(QStringLiteral("Programmverzeichnis: ") + programDir.path, &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(1024, 700);
    window.show();
    return QApplication::exec();
}
