/*
 * Finds the label library's file, loads it as a Qt plugin and makes label controls from it.
 * createLabelControl goes through labelLibrary, which works out the path afresh on each call and
 * compares it with that of its last load. The override and the load result are function statics,
 * so a new override takes effect at the next request.
 */
#include "labels/labelcontrol/labellibrary.h"

#include "platform/prompts/prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace pendrel {

namespace {

QString& pathOverride()
{
    static QString path;
    return path;
}

struct Loaded
{
    QString path;
    vulbl::vuLibrary* library = nullptr;
    QString problem;
};

Loaded& loaded()
{
    static Loaded state;
    return state;
}

const QString kFileName = QStringLiteral("libvuLbl_20.so");

} // namespace

QString labelLibraryPath()
{
    if (!pathOverride().isEmpty())
        return pathOverride();
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QString beside = programDir.filePath(kFileName);
    if (QFileInfo::exists(beside))
        return beside;
    // Returned without a check that the file exists, so a failed load names this path. With "lib"
    // as the library folder, a program in /opt/x/bin gets /opt/x/lib/libvuLbl_20.so.
    return QDir::cleanPath(programDir.filePath(QStringLiteral("../") + QStringLiteral(PENDREL_INSTALL_LIBDIR)
                                               + u'/' + kFileName));
}

void setLabelLibraryPath(const QString& path)
{
    pathOverride() = path;
}

vulbl::vuLibrary* labelLibrary(QString* problem)
{
    Loaded& state = loaded();
    const QString path = labelLibraryPath();
    // A failed load leaves the pointer null and so is tried again on the next call; a loaded
    // library is reused while the path stays the same.
    if (state.library == nullptr || state.path != path) {
        state = Loaded{path, nullptr, QString()};
        // Destroying the loader at the end of this block does not unload the plugin, so the
        // pointer kept in the state stays valid.
        QPluginLoader loader(path);
        QObject* root = loader.instance();
        state.library = qobject_cast<vulbl::vuLibrary*>(root);
        if (!state.library) {
            const QString reason = root ? QStringLiteral("It is not the label library of this program.")
                                        : loader.errorString();
            state.problem = QStringLiteral("The label library could not be loaded.\n\nFile: %1\nReason: %2")
                                .arg(QDir::toNativeSeparators(path), reason);
        }
    }
    if (problem)
        *problem = state.problem;
    return state.library;
}

vulbl::vuLabelControl* createLabelControl(QWidget* parent)
{
    QString problem;
    vulbl::vuLibrary* library = labelLibrary(&problem);
    vulbl::vuLabelControl* control =
        library ? library->createControl(QStringLiteral("vuLbl_20.vuLabel"), parent) : nullptr;
    if (!control) {
        // An empty text here means that the library loaded but gave no control; a failed load has
        // already filled it.
        if (problem.isEmpty())
            problem = QStringLiteral("The label library does not make the label control.\n\nFile: %1")
                          .arg(QDir::toNativeSeparators(labelLibraryPath()));
        MsgBox(problem, vbExclamation, QStringLiteral("Labels and Envelopes"));
    }
    return control;
}

} // namespace pendrel
