/*
 * Builds the store's error: what() carries message, path in parentheses and any detail in brackets
 * for protocols, while text() joins only message and path for boxes.
 */
#include "storeerror.h"

namespace quendo::store {

StoreError::StoreError(Kind kind, QString path, QString message, QString detail)
    : std::runtime_error((message + QStringLiteral(" (") + path + QLatin1Char(')')
                          + (detail.isEmpty() ? QString() : QStringLiteral(" [") + detail + QLatin1Char(']')))
                             .toStdString()),
      m_kind(kind),
      m_path(std::move(path)),
      m_message(std::move(message)),
      m_detail(std::move(detail))
{
}

QString StoreError::text() const
{
    // With no path the table line is left out rather than shown empty.
    if (m_path.isEmpty())
        return m_message;
    return m_message + QStringLiteral("\nTabelle: ") + m_path;
}

} // namespace quendo::store
