/*
 * Shows a lamp as a round 16-pixel label whose style sheet colour follows the state: green, red,
 * and grey for Off.
 */
#include "lamplabel.h"

namespace quendo::update::ui {

LampLabel::LampLabel(QWidget *parent) : QLabel(parent)
{
    setFixedSize(16, 16);
    setLamp(Lamp::Off);
}

void LampLabel::setLamp(Lamp lamp)
{
    m_lamp = lamp;
    const char *colour = lamp == Lamp::Green ? "#1fae3a" : lamp == Lamp::Red ? "#d7261e" : "#c8c8c8";
    setStyleSheet(
        QStringLiteral("background-color: %1; border: 1px solid #555; border-radius: 8px;").arg(QLatin1String(colour)));
}

} // namespace quendo::update::ui
