#pragma once

#include "app/prompts.h"

#include <QPointer>
#include <QWidget>

namespace quendo::ui {

// The four message boxes of the program as Qt message boxes, in front of the
// active window (or of the given parent).
class QtPrompts : public app::Prompts
{
public:
    explicit QtPrompts(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    void information(const QString &text, const QString &caption = {}) override;
    void warning(const QString &text, const QString &caption = {}) override;
    void error(const QString &text, const QString &caption = {}) override;
    bool question(const QString &text, const QString &caption = {}, bool defaultNo = false) override;
    bool questionWithHelp(const QString &text, const std::function<void()> &help) override;

private:
    QWidget *parentWidget() const;
    QPointer<QWidget> m_parent;
};

} // namespace quendo::ui
