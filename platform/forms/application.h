#pragma once

#include <QApplication>

namespace pendrel {

// The program's application object. Ending the program unwinds with
// ProgramEnd up to here, where the event loop is told to quit; a failure that
// escaped every procedure is written to the console instead of tearing the
// program down.
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace pendrel
