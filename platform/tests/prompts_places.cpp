// The save dialog's places beside the folders (the CD writers).

#include "platform/prompts/qtprompts.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

// Answers the save dialog from inside its own modal loop, once for each case: a queued callback
// picks an entry in the places box by index and accepts, then the checks read what saveFile left
// in the choice.
TEST(SaveDialogPlaces, APlaceChosenComesBackWithTheNameTyped)
{
    QTemporaryDir folder;
    const QStringList writers = {u"CD writer: ACME Burner (/dev/sr0)"_s, u"CD writer: ACME Other (/dev/sr1)"_s};
    // Chosen: nothing beside the folder, the second writer; none offered.
    const std::pair<int, QString> cases[] = {{0, QString()}, {2, writers.at(1)}, {-1, QString()}};
    // Index 0 is the extra entry for no place, so the writers start at 1 and index 2 gives
    // writers.at(1). With -1 the list stays empty, and the dialog must then have no places box.
    for (const auto& [index, place] : cases) {
        SCOPED_TRACE(index);
        FileChoice choice;
        choice.title = u"Back Up Database"_s;
        choice.filter = u"Pendrel backup file (*.pnd) | *.pnd"_s;
        choice.fileName = folder.filePath(u"Backup.pnd"_s);
        choice.defaultExt = u"pnd"_s;
        if (index >= 0)
            choice.places = writers;
        bool offered = false;
        // Queued first because saveFile returns only after the dialog closes. The index is copied
        // since C++17 lambdas can't capture a structured binding directly.
        QTimer::singleShot(0, [&, index = index] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* places = dialog->findChild<QComboBox*>(u"places"_s);
            offered = places != nullptr;
            if (places) {
                EXPECT_EQ(places->count(), writers.size() + 1);
                places->setCurrentIndex(index);
            }
            // Called by name because QFileDialog declares accept() protected.
            QMetaObject::invokeMethod(dialog, "accept");
        });

        ASSERT_TRUE(QtPrompts().saveFile(choice));
        EXPECT_EQ(offered, index >= 0);
        EXPECT_EQ(choice.place, place);
        EXPECT_EQ(QFileInfo(choice.fileName).fileName(), u"Backup.pnd"_s);
    }
}

} // namespace
} // namespace pendrel
