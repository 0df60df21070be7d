// The support upload on a disk too full for its report. A process of its
// own: the child it forks must not inherit the network threads of earlier
// uploads.

#include "exchange/upload/frmuploaddatabase.h"
#include "tests/support/childprocess.h"
#include "tests/support/scriptedprompts.h"

#include "platform/forms/forms.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace pendrel;
using namespace pendrel::test;
using namespace Qt::StringLiterals;

// The full disk is told in the program's words; nothing is sent, no partial
// report is left and the window can be used again.
TEST(UploadFullDisk, ReportThatCannotBeWrittenSendsNothing)
{
    QTemporaryDir data;
    const QString small = data.path() + u"/small"_s;
    ASSERT_TRUE(QDir().mkpath(small));
    const int result = runOnSmallFileSystem(small, 64, [&] {
        const QString database = small + u"/qlnpnd.mdb"_s;
        {
            QFile file(database);
            if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(4096, 'd')) != 4096)
                return 10;
            QFile filler(small + u"/filler"_s);
            if (!filler.open(QIODevice::WriteOnly))
                return 11;
            const QByteArray block(1024, 'f');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        auto* window = Forms::findOrCreate<frmUploadDatabase>(u"frmUploadDatabase"_s);
        window->UploadDataPath = database;
        window->UploadProgramType = u"Full"_s;
        // Nothing listens here: a connection attempt would show its own message.
        window->endpoints = {u"127.0.0.1"_s, 1, u"u"_s, u"p"_s, u"in"_s, u"127.0.0.1:1"_s};
        window->show();
        window->TextName->setText(u"Ann"_s);
        window->TextEmail->setText(u"ann@example.org"_s);
        window->TextDescription->setPlainText(u"Crash"_s);
        scriptedPrompts().asked.clear();
        scriptedPrompts().answer(vbOK);
        window->cmdUpload_Click();
        const auto& asked = scriptedPrompts().asked;
        if (asked.size() != 1 || asked.at(0).isMsgBox2 || asked.at(0).title != u"Not Enough Room"_s)
            return 1;
        if (QFile::exists(small + u"/upload.txt"_s))
            return 2;
        if (QDir(small).entryList(QDir::Files | QDir::Hidden) != QStringList{u"filler"_s, u"qlnpnd.mdb"_s})
            return 3;
        if (!window->isVisible() || !window->cmdUpload->isEnabled())
            return 4;
        return 0;
    });
    if (result == -1)
        GTEST_SKIP() << "no small file system can be mounted here";
    EXPECT_EQ(result, 0);
}
