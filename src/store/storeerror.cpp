#include "storeerror.h"

namespace quendo::store {

StoreError::StoreError(Kind kind, QString path, QString message)
    : std::runtime_error((message + QStringLiteral(" (") + path + QLatin1Char(')')).toStdString()),
      m_kind(kind),
      m_path(std::move(path)),
      m_message(std::move(message))
{
}

QString StoreError::text() const
{
    if (m_path.isEmpty())
        return m_message;
    return m_message + QStringLiteral("\nTabelle: ") + m_path;
}

} // namespace quendo::store
