#pragma once

#include "common/money.h"

#include <QString>

namespace quendo::entry::ui {

// An amount as the entry and split screens show it: German, two decimals.
inline QString amountText(double value)
{
    return common::formatAmount(value, 2);
}

} // namespace quendo::entry::ui
