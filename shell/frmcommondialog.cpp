/*
 * Provides the window that hosts the colour dialog: instance finds or loads it, Form_Load places
 * it and shrinks it to nothing, and chooseColor passes the question on to the prompts.
 */
#include "shell/frmcommondialog.h"

#include "platform/forms/forms.h"
#include "platform/prompts/prompts.h"

#include <QGuiApplication>
#include <QScreen>

namespace pendrel {

frmCommonDialog::frmCommonDialog() : Form(QStringLiteral("frmCommonDialog"))
{
    setWindowTitle(QStringLiteral("Form1"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
}

frmCommonDialog* frmCommonDialog::instance()
{
    if (auto* loaded = qobject_cast<frmCommonDialog*>(Forms::find(QStringLiteral("frmCommonDialog"))))
        return loaded;
    return Forms::create<frmCommonDialog>();
}

void frmCommonDialog::Form_Load()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move((area.width() - width()) / 2, (area.height() - height()) / 2);
    }
    setFixedSize(0, 0);
}

QColor frmCommonDialog::chooseColor(const QColor& initial)
{
    QColor color = initial;
    // A cancel becomes an invalid colour, which mnuFontColor_Click tests to leave without storing;
    // black is valid and counts as a choice.
    return prompts().chooseColor(color) ? color : QColor();
}

} // namespace pendrel
