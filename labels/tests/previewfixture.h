#pragma once

// A Home main database with an image library, the shipped stock catalogue
// and a recording main window, for the label preview's tests.

#include "imagesfixture.h"
#include "previewfake.h"

#include "data/datastate.h"
#include "foundation/options/options.h"
#include "foundation/shellstate.h"
#include "labels/labeltexts/labelrun.h"
#include "platform/shellfolders/shellfolders.h"
#include "tests/support/recordingmainwindow.h"

namespace pendrel::test {

class PreviewTest : public ImageLibraryTest
{
protected:
    void SetUp() override
    {
        ImageLibraryTest::SetUp();
        setShellFolderPath(CSIDL_SYSTEMX86, QStringLiteral(PENDREL_STOCK_SOURCE));
        labelRun() = LabelRun{};
        labelRun().LabelMode = QStringLiteral("Labels");
        CurrentActivity = QStringLiteral("L");
        ReturnActivity.clear();
        CurrentStock.clear();
        UpdatingControls = false;
    }
    void TearDown() override
    {
        ImageLibraryTest::TearDown();
        setShellFolderPath(CSIDL_SYSTEMX86, QString());
        labelRun() = LabelRun{};
        ReturnActivity.clear();
        UpdatingControls = false;
    }

    // Label texts 1 to n as the run holds them (entry 0 is no label).
    static void setLabels(int count)
    {
        QStringList texts{QString()};
        for (int i = 1; i <= count; ++i)
            texts << QStringLiteral("Name %1\rStreet %1\r").arg(i);
        labelRun().LabelTextArray = texts;
    }

    // A stored label image chosen as option 800.
    int32_t chooseImage()
    {
        const int32_t number = store(picture(QStringLiteral("logo.png"), 80, 60));
        SetNOption(800, number);
        return number;
    }

    RecordingMainWindow mainWindow;
};

} // namespace pendrel::test
