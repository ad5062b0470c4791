/*
 * Sets the application-wide style and palette, and prepares each screen as it is created.
 * PrepareForm scales the font and size to the screen, stores the help file path as a property,
 * puts hints on record-navigator buttons and attaches grid search bars. For named forms it also
 * adds a FormPlacement that restores and saves the window geometry. FormLook::of gathers these
 * inputs from the run context, while applyApplicationLook acts on the whole QApplication.
 */
#include "formlook.h"

#include "gridsearchbar.h"

#include "app/helpandsupport.h"
#include "app/look.h"
#include "app/runcontext.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColor>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QToolButton>
#include <QWidget>

namespace quendo::ui {

namespace {

QColor colorOf(quint32 value)
{
    // The packed value is split by the app helpers; the layout of its channels is theirs.
    return QColor(app::redOf(value), app::greenOf(value), app::blueOf(value));
}

// Restores a form's placement when it is first shown and keeps it when the
// form is hidden, under the form's name.
class FormPlacement : public QObject
{
public:
    // Parented to the form, so it is destroyed with it. Its state is keyed by the form's object
    // name, which is why PrepareForm only creates one for named forms.
    FormPlacement(QWidget *form, app::SettingsFactory settings)
        : QObject(form), m_form(form), m_state(form->objectName(), std::move(settings))
    {
        form->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_form)
            return false;
        // Restores only on the first Show; later shows keep whatever the user did during this run.
        if (event->type() == QEvent::Show && !m_restored) {
            m_restored = true;
            // The geometry is stored as a Base64 Latin-1 string under "Placement". A missing entry
            // yields an empty array, and the form then keeps its own size.
            const QByteArray geometry =
                QByteArray::fromBase64(m_state.readString(QStringLiteral("Placement")).toLatin1());
            if (!geometry.isEmpty())
                m_form->restoreGeometry(geometry);
        } else if (event->type() == QEvent::Hide && m_restored) {
            // Saved on every Hide after the first Show, so the last placement before closing wins.
            // A Hide before any Show saves nothing.
            m_state.writeString(QStringLiteral("Placement"), QString::fromLatin1(m_form->saveGeometry().toBase64()));
        }
        // Never consumes the event; the form still handles Show and Hide itself.
        return false;
    }

private:
    QWidget *m_form;
    app::FormState m_state;
    bool m_restored = false;
};

// The record navigators are known by their class; the one named BTRNavigator
// gets a hint for every button, every other one the short set. An empty
// entry leaves the button's own hint.
void applyNavigatorHints(QWidget *form)
{
    static const QStringList fullHints = {QStringLiteral("erster Datensatz"),
                                          QStringLiteral("vorheriger Datensatz"),
                                          QStringLiteral("nächster Datensatz"),
                                          QStringLiteral("letzter Datensatz"),
                                          QStringLiteral("Datensatz hinzufügen"),
                                          QStringLiteral("Datensatz löschen"),
                                          QStringLiteral("Datensatz bearbeiten"),
                                          QStringLiteral("Datensatz speichern"),
                                          QStringLiteral("Änderungen am Datensatz verwerfen"),
                                          QStringLiteral("Anzeige aktualisieren")};
    static const QStringList shortHints = {QString(), QStringLiteral("... vorheriger"), QStringLiteral("... nächster")};
    for (QWidget *navigator : form->findChildren<QWidget *>()) {
        // Matched by class name through inherits(), so this code needs no link to the navigator
        // type.
        if (!navigator->inherits(kRecordNavigatorClass))
            continue;
        const QStringList &hints = navigator->objectName() == u"BTRNavigator" ? fullHints : shortHints;
        // The buttons in their fixed order: first, prior, next, last, insert, ...
        const QList<QToolButton *> buttons = navigator->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly);
        // Stops at the shorter of the hint list and the button list. With the short set only the
        // first three buttons are looked at, and the first of them keeps its own hint.
        for (qsizetype i = 0; i < hints.size() && i < buttons.size(); ++i) {
            if (hints.at(i).isEmpty())
                continue;
            buttons.at(i)->setToolTip(hints.at(i));
            // The hint doubles as the accessible name, so screen readers announce the same text.
            buttons.at(i)->setAccessibleName(hints.at(i));
        }
    }
}

} // namespace

FormLook FormLook::of(const app::RunContext &run)
{
    FormLook look;
    look.programDir = run.session.programDir;
    look.scalingMarker = run.editions.scaling;
    look.terminal = run.terminalSettings;
    look.settings = run.settings;
    return look;
}

void applyApplicationLook(const app::ProgramSettings &settings)
{
    // The Fusion style and its standard palette are the base every mode starts from.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette = QApplication::style()->standardPalette();
    QString sheet;
    // In terminal-server mode the selection is fixed and no scheme style sheet is built, so the
    // menus stay plain.
    if (settings.tsModus) {
        palette.setColor(QPalette::Highlight, QColor(Qt::yellow));
        palette.setColor(QPalette::HighlightedText, QColor(Qt::black));
    } else {
        const app::SelectionColors selection = app::tableSelectionColors(settings.tableColorSchema);
        palette.setColor(QPalette::Highlight, colorOf(selection.background));
        palette.setColor(QPalette::HighlightedText, colorOf(selection.text));
        const quint32 scheme = app::schemeColorValue(settings.colorSchema);
        // A scheme value of zero leaves the menus unstyled.
        if (scheme != 0) {
            const QColor menu = colorOf(scheme);
            // The text colour follows the menu's lightness: below 128 (a dark menu) it is white,
            // otherwise black. The selected item uses a darker shade of the menu colour (factor
            // 125).
            const QColor text = menu.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black);
            sheet = QStringLiteral("QMenuBar, QMenu { background-color: %1; color: %2; }"
                                   "QMenuBar::item:selected, QMenu::item:selected { background-color: %3; }")
                        .arg(menu.name(), text.name(), menu.darker(125).name());
        }
    }
    QApplication::setPalette(palette);
    // An empty sheet is still set, so a sheet from an earlier call is cleared.
    qApp->setStyleSheet(sheet);
}

void PrepareForm(QWidget *form, const FormLook &look, bool allowScaling)
{
    if (allowScaling && look.scalingMarker) {
        // A form not yet on a screen uses the primary screen; with no screen at all, scaling is
        // skipped.
        const QScreen *screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QSize size = screen->size();
            const auto percent = app::scalingPercent(size.width(), size.height(), qRound(screen->logicalDotsPerInch()),
                                                     look.terminal.defaultWidth, look.terminal.defaultHeight);
            // When scalingPercent gives no value, the form is left at its designed size.
            if (percent) {
                QFont font = form->font();
                // Example: a 9-point font at 120 percent becomes 10.8 points, then is clamped to
                // the terminal's minimum and maximum font size when doMenu is set. The form grows
                // by the same percentage, for example 800x600 to 960x720.
                double points = font.pointSizeF() * *percent / 100.0;
                if (look.terminal.doMenu)
                    points = qBound(double(look.terminal.defaultMinFontSize), points,
                                    double(look.terminal.defaultMaxFontSize));
                font.setPointSizeF(points);
                form->setFont(font);
                form->resize(form->size() * (*percent) / 100);
                if (look.terminal.doMenu) {
                    // Menu bars get the same point size and are set non-bold.
                    for (QMenuBar *bar : form->findChildren<QMenuBar *>()) {
                        QFont menuFont = bar->font();
                        menuFont.setPointSizeF(points);
                        menuFont.setBold(false);
                        bar->setFont(menuFont);
                    }
                }
            }
        }
    }
    form->setProperty("helpFile", app::helpFilePath(look.programDir));
    applyNavigatorHints(form);
    GridSearchBar::attachToGrids(form);
    // Only named forms keep their placement, because the name is the settings key.
    if (look.userSettings && !form->objectName().isEmpty())
        new FormPlacement(form, look.userSettings);
}

} // namespace quendo::ui
