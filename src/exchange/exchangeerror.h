#pragma once

#include <QString>

#include <stdexcept>

namespace quendo::exchange {

// Why an exchange file could not be written or read, as the German text the
// user sees and the protocol keeps.
class ExchangeError : public std::runtime_error
{
public:
    explicit ExchangeError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

} // namespace quendo::exchange
