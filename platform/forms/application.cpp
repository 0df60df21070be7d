#include "platform/forms/application.h"

#include "platform/errors/apperror.h"
#include "platform/errors/programend.h"
#include "platform/forms/usercommand.h"

#include <QDebug>

namespace pendrel {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    const UserCommandScope command(event);
    try {
        return QApplication::notify(receiver, event);
    } catch (const ProgramEnd&) {
        setProgramEnding(true);
        quitEventLoops();
    } catch (const AppError& error) {
        qCritical().noquote() << "Unhandled error" << error.number() << error.description();
    } catch (const std::exception& error) {
        qCritical() << "Unhandled exception:" << error.what();
    }
    return false;
}

} // namespace pendrel
