/*
 * Builds the fixed-size about dialog. It shows an information icon beside the enlarged product
 * name and maker address, then a separator, a form of version, edition and system facts, and an OK
 * button. The facts come from collectSystemInfo, given the program directory and the executable's
 * path, plus the run context's version text and edition line. Nothing is refreshed after
 * construction.
 */
#include "taboutbox.h"

#include "app/helpandsupport.h"
#include "app/runcontext.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace quendo::shell {

TAboutBox::TAboutBox(const app::RunContext &run, const ui::FormLook &look, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Über..."));

    auto *product = new QLabel(QStringLiteral("Vornal Quendo' für Windows 32/64 Bit"), this);
    QFont big = product->font();
    // Scales whatever point size the label inherits by 1.4, so 9 pt becomes 12.6 pt and the title
    // follows the platform font.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    product->setFont(big);
    auto *maker = new QLabel(QStringLiteral("Vornal Software GmbH\nMusterweg 1\n12345 Musterstadt"), this);

    const app::SystemInfo info = app::collectSystemInfo(run.session.programDir, QApplication::applicationFilePath());
    auto *facts = new QFormLayout;
    facts->addRow(QStringLiteral("Version:"), new QLabel(run.versionText, this));
    facts->addRow(QStringLiteral("Edition:"), new QLabel(app::editionLine(run.editions), this));
    facts->addRow(QStringLiteral("Betriebssystem:"), new QLabel(info.operatingSystem, this));
    facts->addRow(QStringLiteral("Kernel:"), new QLabel(info.kernel, this));
    facts->addRow(QStringLiteral("Prozessoren:"), new QLabel(info.processors, this));
    facts->addRow(QStringLiteral("Arbeitsspeicher:"), new QLabel(info.memory, this));
    facts->addRow(QStringLiteral("Datenbankpfad:"), new QLabel(info.databasePath, this));
    facts->addRow(QStringLiteral("erstellt:"), new QLabel(info.created, this));

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    auto *top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->addWidget(product);
    texts->addWidget(maker);
    top->addLayout(texts, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(line);
    layout->addLayout(facts);
    layout->addWidget(buttons);
    // SetFixedSize pins the dialog to its layout's size hint, so the user cannot resize it and it
    // widens to fit a long database path.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Runs after all children exist, so they are already in place when the form look is applied.
    ui::PrepareForm(this, look);
}

} // namespace quendo::shell
