/*
 * Keeps the trace in one string for the whole process and mirrors it into a text window. message()
 * adds an entry and then has the window copy the whole string; DebugLog::add and setText change
 * only the string, so the window shows older text until its next refresh().
 */
#include "foundation/debuglog/debuglog.h"

#include "foundation/errors/steps.h"
#include "platform/forms/forms.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/twips.h"

#include <QLocale>
#include <QPlainTextEdit>

namespace pendrel {

namespace {

QString& logText()
{
    static QString text;
    return text;
}

// The time of day in the system's time format, to the second.
QString timeOfDay()
{
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    format.remove(QStringLiteral(" t")).remove(u't');
    return QLocale().toString(Now().time(), format.trimmed());
}

} // namespace

QString DebugLog::text()
{
    return logText();
}

void DebugLog::setText(const QString& text)
{
    logText() = text;
}

void DebugLog::add(const QString& message)
{
    QString text = timeOfDay() + QStringLiteral(": ") + message + QStringLiteral("\r\n") + logText();
    // The newest entry stands in front, so truncating drops the oldest text, perhaps in mid-entry.
    // A text of 15000 characters stays whole; one of 15001 shrinks to 5000, so the next cut is
    // about 10000 characters away.
    if (text.size() > MaxLength)
        text.truncate(KeepAfterCut);
    logText() = text;
}

void message(const QString& text)
{
    // A step that fails here goes to ErrorProc, which calls message() again; the depth limit there
    // ends the loop.
    runProcedure(u"message", u"MISC", [&](Steps& step) {
        step(10, [&] { DebugLog::add(text); });
        step(20, [&] { frmDebug::instance()->refresh(); });
        step(30, [&] { DoEvents(); });
        step(40, [&] {
            frmDebug* window = frmDebug::instance();
            if (window->isVisible())
                window->raise();
        });
        step(50, [&] { DoEvents(); });
    });
}

frmDebug::frmDebug() : Form(QStringLiteral("frmDebug"))
{
    setWindowTitle(QStringLiteral("Pendrel Debug Window"));
    TextDebug = new QPlainTextEdit(this);
    TextDebug->setObjectName(QStringLiteral("TextDebug"));
    TextDebug->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TextDebug->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The text box fills the window's inner area.
    setCentralWidget(TextDebug);
    resize(twipsToPixels(4680), twipsToPixels(3090));
}

frmDebug* frmDebug::instance()
{
    if (auto* loaded = qobject_cast<frmDebug*>(Forms::find(QStringLiteral("frmDebug"))))
        return loaded;
    return Forms::create<frmDebug>();
}

void frmDebug::refresh()
{
    TextDebug->setPlainText(DebugLog::text());
}

} // namespace pendrel
