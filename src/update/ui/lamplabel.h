#pragma once

#include "update/updateassistant.h"

#include <QLabel>

namespace quendo::update::ui {

// A round status lamp: grey, green or red.
class LampLabel : public QLabel
{
    Q_OBJECT
public:
    explicit LampLabel(QWidget *parent = nullptr);
    void setLamp(Lamp lamp);
    Lamp lamp() const { return m_lamp; }

private:
    Lamp m_lamp = Lamp::Off;
};

} // namespace quendo::update::ui
