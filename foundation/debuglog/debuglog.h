#pragma once

#include "platform/forms/form.h"

#include <QString>

class QPlainTextEdit;

namespace pendrel {

// The debug log: an in-memory trace, newest entry first, shown in the hidden
// window frmDebug. Nothing is written to a file.
class DebugLog
{
public:
    // The log cuts back to its newest KeepAfterCut characters once it is
    // longer than MaxLength.
    static constexpr int MaxLength = 15000;
    static constexpr int KeepAfterCut = 5000;

    static QString text();
    static void setText(const QString& text);

    // Puts one entry in front ("time: message" and CR LF) and applies the cut.
    static void add(const QString& message);
};

// Adds a message to the debug log and brings frmDebug to the top of the
// window order (a hidden frmDebug stays hidden).
void message(const QString& text);

// The window of the debug log, captioned "Pendrel Debug Window".
class frmDebug : public Form
{
    Q_OBJECT

public:
    frmDebug();

    QPlainTextEdit* TextDebug;

    // The loaded window, loaded hidden when it is not.
    static frmDebug* instance();

    // Shows the log's current text.
    void refresh();
};

} // namespace pendrel
