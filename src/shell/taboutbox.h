#pragma once

#include "ui/formlook.h"

#include <QDialog>

namespace quendo::app {
struct RunContext;
}

namespace quendo::shell {

// "Über...": product, maker, version, edition and system information.
class TAboutBox : public QDialog
{
    Q_OBJECT
public:
    TAboutBox(const app::RunContext &run, const ui::FormLook &look, QWidget *parent = nullptr);
};

} // namespace quendo::shell
