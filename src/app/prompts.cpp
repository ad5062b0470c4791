/*
 * Turns the numeric message box type codes into calls on the Prompts interface and reports whether
 * the user answered OK or Yes.
 */
#include "prompts.h"

namespace quendo::app {

bool messageBox(Prompts &prompts, const QString &caption, const QString &text, int type)
{
    switch (type) {
    case 0:
        prompts.warning(text, caption);
        return true;
    case 2:
        return prompts.question(text, caption, false);
    case 3:
        return prompts.question(text, caption, true);
    // Type 1 and any unknown code land here.
    default:
        prompts.information(text, caption);
        return true;
    }
}

} // namespace quendo::app
