// Loading the label library at run time and making its control by name.

#include "labels/labelcontrol/labellibrary.h"
#include "tests/support/printers.h"
#include "tests/support/scriptedprompts.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pendrel;
using pendrel::test::scriptedPrompts;

namespace {

// Runs the label library loader against a real library file, a path with no file and a file of
// plain text. The fixture sets the library path before each test and replaces it afterwards, so a
// path set inside a test does not reach the next one. Failures are checked at two levels:
// labelLibrary returns null and fills the caller's string, while createLabelControl returns null
// and asks a prompt.
class LabelLibrary : public ::testing::Test
{
protected:
    void SetUp() override { setLabelLibraryPath(QStringLiteral(PENDREL_LABEL_LIBRARY)); }
    void TearDown() override { setLabelLibraryPath(QString()); }
};

TEST_F(LabelLibrary, MakesTheControlByItsIdentifierAndItsEventsReachTheHost)
{
    QString problem;
    vulbl::vuLibrary* library = labelLibrary(&problem);
    ASSERT_NE(library, nullptr) << problem.toStdString();
    EXPECT_TRUE(problem.isEmpty());
    // An identifier the library does not make gives null, even with the library itself loaded.
    EXPECT_EQ(library->createControl(u"vuLbl_20.vuSheet"_qs, nullptr), nullptr);

    std::unique_ptr<vulbl::vuLabelControl> control(createLabelControl(nullptr));
    ASSERT_TRUE(control);
    QList<int> clicks;
    QObject::connect(control.get(), &vulbl::vuLabelControl::Click,
                     [&](int16_t action) { clicks << action; });
    control->InitProperties();
    // Drops any clicks raised by InitProperties, so the list compared below holds only what
    // MoveFirstPiece sent.
    clicks.clear();
    control->MoveFirstPiece();
    EXPECT_EQ(clicks, QList<int>{1});
    EXPECT_EQ(control->CurrentPiece(), 1);  // the first piece, even before any is added

    // The records come from the library and are the control's own.
    const vulbl::ItemRef item = control->ItemProperties(3);
    EXPECT_EQ(item->TextControl(), u"<<Item3>>");
    EXPECT_EQ(control->ItemProperties(3), item);
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(LabelLibrary, AMissingOrForeignFileIsNamedWithItsReason)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(u"libvuLbl_20.so"_qs);
    setLabelLibraryPath(missing);
    QString problem;
    EXPECT_EQ(labelLibrary(&problem), nullptr);
    EXPECT_TRUE(problem.contains(missing)) << problem.toStdString();

    // The answer is queued before the call that prompts; the single prompt counted below also
    // shows that labelLibrary alone asked nothing.
    scriptedPrompts().answer(vbOK);
    EXPECT_EQ(createLabelControl(nullptr), nullptr);
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_TRUE(scriptedPrompts().asked[0].text.startsWith(u"The label library could not be loaded."));
    EXPECT_TRUE(scriptedPrompts().asked[0].text.contains(missing));

    // A file that is no library of ours.
    QFile foreign(dir.filePath(u"libforeign.so"_qs));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("not a library");
    // Closing flushes the bytes to disk before the loader opens the file.
    foreign.close();
    setLabelLibraryPath(foreign.fileName());
    EXPECT_EQ(labelLibrary(&problem), nullptr);
    // The string still held the missing file's message, so finding the new name shows it was
    // written again.
    EXPECT_TRUE(problem.contains(foreign.fileName()));
    EXPECT_TRUE(problem.contains(u"Reason: "));
}

} // namespace
