#pragma once

#include "app/printercheck.h"

namespace quendo::app {
class Prompts;
}

namespace quendo::ui {

// The system's default printer, until the report engine brings its own check.
class DefaultPrinterCheck : public app::PrinterCheck
{
public:
    explicit DefaultPrinterCheck(app::Prompts &prompts) : m_prompts(prompts) {}
    bool GetPrinter() override;

private:
    app::Prompts &m_prompts;
};

} // namespace quendo::ui
