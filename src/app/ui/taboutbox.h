#pragma once

#include "formlook.h"

#include <QDialog>

namespace quendo::app {
struct RunContext;
}

namespace quendo::ui {

// "Über...": product, maker, version, edition and system information.
class TAboutBox : public QDialog
{
    Q_OBJECT
public:
    TAboutBox(const app::RunContext &run, const FormLook &look, QWidget *parent = nullptr);
};

} // namespace quendo::ui
