/*
 * Shows the dialog that sends a user's database and a short report to the support server, and runs
 * that upload from start to end. cmdUpload_Click is the main path: it checks the entries, writes
 * the report, copies the database, sends both by FTP and then submits a notification form. The
 * steps pump events while they wait, so Cancel and the FTP signals run nested inside it. They talk
 * to it through shared members: UploadCancelled asks for a stop, mCloses tells that the window was
 * closed meanwhile, and mUploading decides what Cancel does. ResetFields brings the controls back
 * for the next use.
 */
#include "exchange/upload/frmuploaddatabase.h"

#include "data/copies/committedcopy.h"
#include "data/folders/databasefolders.h"
#include "foundation/errors/steps.h"
#include "foundation/help/help.h"
#include "foundation/helpers/listhelpers.h"
#include "platform/errors/apperror.h"
#include "platform/forms/forms.h"
#include "platform/net/formposter.h"
#include "platform/net/ftpclient.h"
#include "platform/prompts/prompts.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/twips.h"

#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTextEdit>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

const QString kName = u"frmUploadDatabase"_s;
const QString kModule = u"frmUploadDatabase"_s;
constexpr int kHelpContext = 5900;

const QString kInstructions =
    u"If you need assistance from Quillon in resolving a problem, please enter your contact "
    "information and click Send Your Data.  This information and your program data file will "
    "be submitted to Quillon Software's Helpdesk."_s;
// Shown in their place when no support server is configured.
const QString kNotSetUp =
    u"Sending your data to Quillon Software is not set up in this installation, so Send Your "
    "Data is not available.  You can still view the data that would be sent."_s;

QLabel* label(const QString& text, const QString& name, QWidget* parent, bool bold,
              bool right = true)
{
    auto* control = new QLabel(text, parent);
    control->setObjectName(name);
    QFont font = control->font();
    font.setBold(bold);
    control->setFont(font);
    // A plain QLabel centres its text vertically; top alignment keeps a caption level with the
    // first line of its box when the label is taller than its text.
    if (right)
        control->setAlignment(Qt::AlignRight | Qt::AlignTop);
    return control;
}

// The captions beside the entry boxes keep their right edge and reach left
// as far as their text takes, in the font they are drawn in; when that is
// more than the frame leaves them, the column moves right and the boxes
// begin that much later, keeping their right edge. The hint below the last
// caption widens with the column. Each caption is as tall as its text.
void fitCaptionColumn(const QList<QLabel*>& captions, QLabel* hint, const QList<QWidget*>& boxes)
{
    // Works in two passes, because the shift is the largest any caption needs and must be known
    // before the first one moves. The lists must not be empty, and the last caption must be the
    // one above the hint.
    const int margin = twipsToPixels(45);
    int shift = 0;
    for (QLabel* caption : captions) {
        // QRect::right() is x + width - 1, so 1 is added to get the true edge.
        const int right = caption->geometry().right() + 1;
        // Example: margin 3, a caption ending at 166 whose text takes 180: 3 + 180 - 166 gives a
        // shift of 17. Captions that fit give a negative number, and shift stays 0.
        shift = std::max(shift, margin + caption->sizeHint().width() - right);
    }
    for (QLabel* caption : captions) {
        const int right = caption->geometry().right() + 1 + shift;
        // Continuing the example with x 16: the right edge is now 183, min(16, 3) is 3, and the
        // caption spans 3 to 183. A short caption keeps its old x and only gets wider, so its
        // right-aligned text still ends at the column's edge.
        const int left = std::max(margin, std::min(caption->x(), right - caption->sizeHint().width()));
        caption->setGeometry(left, caption->y(), right - left,
                             std::max(caption->height(), caption->sizeHint().height()));
    }
    // What is added to x is taken from the width: a box at 176, 329 wide, shifted by 17 becomes
    // 193, 312 wide, and still ends at 505.
    for (QWidget* box : boxes)
        box->setGeometry(box->x() + shift, box->y(), box->width() - shift, box->height());
    // The hint begins below the last caption and keeps its bottom edge,
    // unless its text needs more.
    const QRect last = captions.last()->geometry();
    // Read after the captions were resized, since the last one may have grown. With a hint at 136
    // to 217 and a caption ending at 141, the hint starts at 141 and is 76 high, or higher if the
    // wrapped text needs it.
    const int top = std::max(hint->y(), last.bottom() + 1);
    const int width = hint->width() + shift;
    const int bottom = hint->geometry().bottom() + 1;
    hint->setGeometry(hint->x(), top, width,
                      std::max(bottom - top, hint->heightForWidth(width)));
}

// The buttons keep their order, their spacing and the row's right edge;
// each is as wide as its caption takes.
void fitButtonRow(const QList<QPushButton*>& buttons)
{
    // Goes from the last button to the first, so the row grows to the left. Example with spacing
    // 15: the last button ends at 537 and needs 80 instead of 73, so it starts at 457 and the one
    // before it must end at 442.
    const int spacing = twipsToPixels(225);
    int right = buttons.last()->geometry().right() + 1;
    for (auto button = buttons.crbegin(); button != buttons.crend(); ++button) {
        const int width = std::max((*button)->width(), (*button)->sizeHint().width());
        (*button)->setGeometry(right - width, (*button)->y(), width, (*button)->height());
        right -= width + spacing;
    }
}

} // namespace

// Builds the controls at fixed design positions in twips, then fits them to the real font, and
// only then sizes the window, because that size is read from the fitted geometry. The event filter
// and signals are connected last, when the widgets they refer to exist.
frmUploadDatabase::frmUploadDatabase() : Form(kName), endpoints(shippedUploadEndpoints())
{
    setWindowTitle(u"Send Us Your Data"_s);
    // No close button: the window closes through Cancel or at the end of an upload.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    auto* central = new QWidget(this);
    setCentralWidget(central);

    LabelInstructions = new QLabel(kInstructions, central);
    LabelInstructions->setObjectName(u"LabelInstructions"_s);
    LabelInstructions->setWordWrap(true);
    QFont instructions = LabelInstructions->font();
    instructions.setPointSizeF(9.75);
    LabelInstructions->setFont(instructions);
    setGeometryTwips(LabelInstructions, 240, 120, 7815, 855);

    // The status line and progress bar occupy the same area as the instructions. Form_Load,
    // cmdUpload_Click and ResetFields therefore show either the one or the other, never both.
    LabelStatus = label(u"Uploading Data: "_s, u"LabelStatus"_s, central, true, false);
    setGeometryTwips(LabelStatus, 240, 120, 7695, 255);
    ProgressBar1 = new QProgressBar(central);
    ProgressBar1->setObjectName(u"ProgressBar1"_s);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    setGeometryTwips(ProgressBar1, 240, 480, 7695, 255);

    Frame1 = new QFrame(central);
    // EnableContainer is given this same text when the entries are locked and unlocked, so the two
    // must stay alike.
    Frame1->setObjectName(u"Frame1"_s);
    Frame1->setFrameShape(QFrame::Box);
    setGeometryTwips(Frame1, 240, 960, 7815, 3615);
    QLabel* name = label(u"Name:"_s, u"Label1"_s, Frame1, true);
    setGeometryTwips(name, 240, 360, 2250, 195);
    TextName = new QLineEdit(Frame1);
    TextName->setObjectName(u"TextName"_s);
    setGeometryTwips(TextName, 2640, 360, 4935, 285);
    QLabel* email = label(u"Email:"_s, u"Label2"_s, Frame1, true);
    setGeometryTwips(email, 240, 720, 2250, 195);
    TextEmail = new QLineEdit(Frame1);
    TextEmail->setObjectName(u"TextEmail"_s);
    setGeometryTwips(TextEmail, 2640, 720, 4935, 285);
    QLabel* phone = label(u"Phone (optional):"_s, u"Label3"_s, Frame1, false);
    setGeometryTwips(phone, 240, 1080, 2250, 195);
    TextTelephone = new QLineEdit(u" "_s, Frame1);
    TextTelephone->setObjectName(u"TextTelephone"_s);
    setGeometryTwips(TextTelephone, 2640, 1080, 4935, 285);
    QLabel* ticket = label(u"Helpdesk Problem ID (optional):"_s, u"Label4"_s, Frame1, false);
    setGeometryTwips(ticket, 240, 1440, 2250, 195);
    TextHelpDeskTicket = new QLineEdit(u" "_s, Frame1);
    TextHelpDeskTicket->setObjectName(u"TextHelpDeskTicket"_s);
    setGeometryTwips(TextHelpDeskTicket, 2640, 1440, 4935, 285);
    QLabel* description = label(u"Description of the problem:"_s, u"Label5"_s, Frame1, true);
    setGeometryTwips(description, 45, 1800, 2370, 315);
    QLabel* hint = label(u"Please include specific error messages and numbers or a full "
                         "description of the problem."_s,
                         u"Label6"_s, Frame1, false, false);
    // Word wrap lets the hint grow in height; fitCaptionColumn asks for that height with
    // heightForWidth.
    hint->setWordWrap(true);
    setGeometryTwips(hint, 120, 2040, 2295, 1215);
    TextDescription = new QTextEdit(Frame1);
    TextDescription->setObjectName(u"TextDescription"_s);
    // Pasted formatting is dropped, which matches the report: it takes the description as plain
    // text.
    TextDescription->setAcceptRichText(false);
    TextDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setGeometryTwips(TextDescription, 2640, 1800, 4935, 1605);

    cmdUpload = new QPushButton(u"Send Your Data"_s, central);
    cmdUpload->setObjectName(u"cmdUpload"_s);
    setGeometryTwips(cmdUpload, 1800, 4680, 1575, 375);
    CommandViewData = new QPushButton(u"View Data to be Sent"_s, central);
    CommandViewData->setObjectName(u"CommandViewData"_s);
    setGeometryTwips(CommandViewData, 3600, 4680, 1815, 375);
    cmdCancel = new QPushButton(u"Cancel"_s, central);
    cmdCancel->setObjectName(u"cmdCancel"_s);
    setGeometryTwips(cmdCancel, 5640, 4680, 1095, 375);
    cmdHelp = new QPushButton(u"Help"_s, central);
    cmdHelp->setObjectName(u"cmdHelp"_s);
    setGeometryTwips(cmdHelp, 6960, 4680, 1095, 375);
    // An auto-default button in a dialog becomes the default when it gets the focus. Switched off,
    // the default state that keyPressEvent tests is left to the setDefault calls in this class.
    for (QPushButton* button : {cmdUpload, CommandViewData, cmdCancel, cmdHelp})
        button->setAutoDefault(false);
    fitCaptionColumn({name, email, phone, ticket, description}, hint,
                     {TextName, TextEmail, TextTelephone, TextHelpDeskTicket, TextDescription});
    fitButtonRow({cmdUpload, CommandViewData, cmdCancel, cmdHelp});
    // The buttons stand below the frame, where the design puts them, and the
    // window is as tall as it takes to show them whole; the frame and the
    // last button keep as much room to the right as the frame has on its left.
    setFixedSize(Frame1->geometry().right() + 1 + Frame1->x(),
                 cmdHelp->geometry().bottom() + 1 + twipsToPixels(120));
    cmdUpload->setDefault(true);

    setTabOrder(TextName, TextEmail);
    setTabOrder(TextEmail, TextTelephone);
    setTabOrder(TextTelephone, TextHelpDeskTicket);
    setTabOrder(TextHelpDeskTicket, TextDescription);
    setTabOrder(TextDescription, cmdUpload);
    setTabOrder(cmdUpload, CommandViewData);
    setTabOrder(CommandViewData, cmdCancel);
    setTabOrder(cmdCancel, cmdHelp);
    // Tab moves on to the next control instead of entering a tab character, so the order set above
    // also works from the description.
    TextDescription->setTabChangesFocus(true);
    TextDescription->installEventFilter(this);

    FtpClient1 = new FtpClient(this);
    WebBrowser1 = new FormPoster(this);

    connect(cmdUpload, &QPushButton::clicked, this, [this] { cmdUpload_Click(); });
    connect(CommandViewData, &QPushButton::clicked, this, [this] { CommandViewData_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    // These handlers can run while cmdUpload_Click is still inside a client call or DoEvents. It
    // has to check for their effects after such calls.
    connect(FtpClient1, &FtpClient::error, this,
            [this](int code, const QString& message) { FtpClient1_OnError(code, message); });
    connect(FtpClient1, &FtpClient::progress, this,
            [this](qint64, qint64, int, int percent) { FtpClient1_OnProgress(percent); });
}

// Puts the window into its idle look: no cancel pending, instructions visible, status and bar
// hidden.
void frmUploadDatabase::Form_Load()
{
    runProcedure(u"Form_Load", kModule, [&](Steps& step) {
        step(10, [&] {
            UploadCancelled = false;
            LabelStatus->hide();
            ProgressBar1->hide();
            LabelInstructions->show();
            LabelInstructions->move(LabelStatus->pos());
            DoEvents();
        });
    });
}

QString frmUploadDatabase::BuildSysData() const
{
    return buildSysData(currentSystemFacts(UploadDataPath, UploadProgramType));
}

// Used both for the report that is sent and for CommandViewData_Click, so the user is shown the
// text built the same way as the one that goes out.
QString frmUploadDatabase::BuildData() const
{
    return buildContactPart(TextName->text(), TextEmail->text(), TextTelephone->text(),
                            TextHelpDeskTicket->text(), TextDescription->toPlainText())
        + u"\r\n"_s + BuildSysData();
}

// DoEvents repaints the new text and bar, but also delivers waiting clicks. Cancel may have run by
// the time this returns.
void frmUploadDatabase::setStatus(const QString& text, int progress)
{
    LabelStatus->setText(text);
    ProgressBar1->setValue(progress);
    DoEvents();
}

void frmUploadDatabase::cmdUpload_Click()
{
    // Set until the report is written and the copy to send is made: nothing
    // is sent without them, and the window comes back for another try
    // however the failing write ended the procedure.
    bool notReady = false;
    runProcedure(u"cmdUpload_Click", kModule, [&](Steps& step) {
        // Without a real server nothing is written or sent; the window stays
        // open, so the report can still be viewed.
        if (!uploadIsSetUp(endpoints)) {
            prompts().msgBox(u"Sending your data to Quillon Software is not set up in this "
                             "installation.  Nothing was sent."_s,
                             vbExclamation | vbOKOnly, u"Send Us Your Data"_s);
            return;
        }
        // Both early returns come before mUploading is set and before notReady becomes true, so
        // the window is left just as it was, with the entries in place. Entries of blanks only
        // count as empty.
        if (TextName->text().trimmed().isEmpty() || TextEmail->text().trimmed().isEmpty()
            || TextDescription->toPlainText().trimmed().isEmpty()) {
            prompts().msgBox(
                u"You must enter Name, Email and Description before uploading your data"_s,
                vbCritical | vbOKOnly, u"Send Us Your Data"_s);
            return;
        }
        // Cancel is left enabled, as it is the way to stop a running upload. Disabling cmdUpload
        // also keeps Enter from starting a second upload, since keyPressEvent tests it.
        step(20, [&] {
            mUploading = true;
            EnableContainer(this, u"Frame1"_s, false);
            CommandViewData->setEnabled(false);
            cmdUpload->setEnabled(false);
            cmdHelp->setEnabled(false);
            LabelInstructions->hide();
            LabelStatus->show();
            ProgressBar1->show();
            setStatus(u"Connecting to Quillon Software"_s, 0);
        });
        // Remembers how often the window had been closed when this upload began. If the count is 3
        // here and an FTP error closes the window, it becomes 4 and the comparisons below end the
        // procedure. A flag would not do as well, because closing also resets the window's state.
        const int closes = mCloses;
        QString stamp;
        // Taken once and used in both remote names, so the report and the database of one upload
        // can be matched.
        step(30, [&] { stamp = uploadStamp(Now()); });
        const QString reportPath = QFileInfo(UploadDataPath).absolutePath() + u'/' + kUploadReportName;
        notReady = true;
        // Declared outside the step because a QTemporaryFile normally deletes its file when
        // destroyed, and step 90 still has to send it.
        std::unique_ptr<QTemporaryFile> report;
        step(40, [&] {
            const QString data = BuildData();
            writeUploadFile(reportPath, data);
            report = writeSentUploadFile(data);
        });
        // What is sent is a copy read through the engine, with what other
        // users or programs saved meanwhile or still keep in the log beside
        // the file; it goes once sent. A file the engine does not read (a
        // damaged one, say) is sent as it stands.
        std::optional<dao::PageCopy> copy;
        QString sent;
        step(45, [&] {
            if (!report)
                return;   // nothing is sent without this upload's report
            try {
                // The copy is held outside the step for the same reason: sent is only a path, and
                // the file behind it is needed until step 110.
                copy.emplace(committedCopyBeside(UploadDataPath, UploadDataPath));
                sent = copy->path();
            } catch (const AppError& error) {
                // Only errors that mean the engine cannot read the file fall back to the original.
                // Others are thrown on, which skips the line that clears notReady, and nothing is
                // sent.
                if (!unreadableDatabase(error.number()))
                    throw;
                sent = UploadDataPath;
            }
            // Must stay the last statement of the step, so that a failure anywhere before it
            // leaves notReady set.
            notReady = false;
        });
        // The return inside step 45 leaves only that step; this one ends the procedure.
        // ResetFields is still called below, after runProcedure.
        if (notReady)
            return;
        // Starts as a failure value: if the step ends before connect returns, the upload is
        // treated as not connected. stored below works the same way.
        int connected = -1;
        step(50, [&] {
            FtpClient1->host = endpoints.ftpHost;
            FtpClient1->port = endpoints.ftpPort;
            FtpClient1->user = endpoints.ftpUser;
            FtpClient1->password = endpoints.ftpPassword;
            // In passive mode the client opens the data connection too, so the server need not
            // reach back through the user's firewall.
            FtpClient1->passive = true;
            connected = FtpClient1->connect();
        });
        if (connected != 0) {
            prompts().msgBox(u"Unable to Connect to Quillon Software.  You may have a firewall "
                             "which is preventing access to the Internet from the software."_s,
                             vbOKOnly, u"Connection Error"_s);
            closeUpload();
            return;
        }
        // Fills the bar for the finished stage before the next one starts again at 0.
        step(70, [&] {
            setStatus(LabelStatus->text(), 100);
            setStatus(u"Uploading Problem Description"_s, 0);
        });
        step(80, [&] { FtpClient1->changeFolder(endpoints.ftpFolder); });
        // A failure the error event has reported ends the upload: the user was
        // told it failed, so nothing more goes out.
        if (mCloses != closes)
            return;
        step(90, [&] { FtpClient1->putFile(report->fileName(), remoteReportName(stamp)); });
        if (mCloses != closes)
            return;
        step(100, [&] { setStatus(u"Uploading Database"_s, 0); });
        const QString databaseName = remoteDatabaseName(stamp, UploadDataPath);
        int stored = -1;
        // Disconnects in the same step whether or not the file was stored, as the notification
        // that follows does not use FTP.
        step(110, [&] {
            stored = FtpClient1->putFile(sent, databaseName);
            FtpClient1->disconnect();
        });
        if (stored != 0 || mCloses != closes)
            return;
        step(130, [&] { setStatus(u"Upload Complete"_s, 100); });
        step(140, [&] {
            QUrl page;
            page.setScheme(u"http"_s);
            page.setAuthority(endpoints.notifyHost);
            page.setPath(u"/uploadnotify/"_s);
            WebBrowser1->navigate(page);
            // The values can only be filled in once the page is there. Cancel ends the wait
            // through UploadCancelled, since no FTP transfer is left to stop.
            while (!WebBrowser1->isLoaded() && !UploadCancelled)
                DoEvents();
            // Leaves only this step, so a cancelled notification still reaches closeUpload, which
            // clears the flag and resets the window.
            if (UploadCancelled)
                return;
            QString sysData = BuildSysData();
            // Puts the system data on one line: "A\r\nB" becomes "A, B".
            sysData.replace(u"\r\n"_s, u", "_s);
            WebBrowser1->setValue(u"CustomerName"_s, TextName->text());
            WebBrowser1->setValue(u"Email"_s, TextEmail->text());
            WebBrowser1->setValue(u"Phone"_s, TextTelephone->text());
            WebBrowser1->setValue(u"helpdesk"_s, TextHelpDeskTicket->text());
            // QTextEdit separates lines with \n alone, while form data uses \r\n line ends.
            WebBrowser1->setValue(u"Desc"_s,
                                  TextDescription->toPlainText().replace(u'\n', u"\r\n"_s));
            WebBrowser1->setValue(u"uploadfile"_s, databaseName);
            WebBrowser1->setValue(u"sysdata"_s, sysData);
            WebBrowser1->submit();
            prompts().msgBox(u"File was uploaded successfully to Quillon Software"_s, vbOKOnly,
                             u"Upload Complete"_s);
        });
        closeUpload();
    });
    // Reached even when runProcedure ended early. Later failures go through closeUpload, which
    // resets the controls itself.
    if (notReady)
        ResetFields();
}

// Common end for a finished upload, a failed connection and an FTP error. mCloses goes up so that
// a cmdUpload_Click still on the stack sees that its window was closed and stops. The window is
// hidden, not destroyed, and can be shown again.
void frmUploadDatabase::closeUpload()
{
    DoEvents();
    ++mCloses;
    hide();
    UploadCancelled = false;
    ResetFields();
}

// When idle, Cancel just closes the window. During an upload it only asks for the stop and waits
// for the client; the closing is left to the error handler or to cmdUpload_Click.
void frmUploadDatabase::cmdCancel_Click()
{
    runProcedure(u"cmdCancel_Click", kModule, [&](Steps& step) {
        if (!mUploading) {
            step(10, [&] {
                ++mCloses;
                hide();
                UploadCancelled = false;
                ResetFields();
            });
            return;
        }
        step(20, [&] {
            // Set before cancel(), so that an error event caused by the cancelling shows no
            // message.
            UploadCancelled = true;
            FtpClient1->cancel();
            DoEvents();
            FtpClient1->disconnect();
            LabelStatus->setText(u"Cancelling Upload"_s);
            // Pumps events until the client is idle, because the transfer can only wind down while
            // events are handled.
            while (FtpClient1->state() > 0)
                DoEvents();
        });
    });
}

// After a cancel the failure is expected and stays silent. The flag has to be tested before
// closeUpload, which clears it.
void frmUploadDatabase::FtpClient1_OnError(int code, const QString& message)
{
    runProcedure(u"FtpClient1_OnError", kModule, [&](Steps& step) {
        step(10, [&] {
            if (!UploadCancelled) {
                prompts().msgBox(u"Error Uploading Database.  Error Code: "_s
                                     + QString::number(code) + u" Error Message: "_s + message,
                                 vbCritical | vbOKOnly, u"Upload Error"_s);
            }
            closeUpload();
        });
    });
}

void frmUploadDatabase::FtpClient1_OnProgress(int percent)
{
    runProcedure(u"FtpClient1_OnProgress", kModule, [&](Steps& step) {
        step(10, [&] {
            // QProgressBar ignores values outside its range, and the bar would stand still.
            // Clamped, -1 shows as 0 and 130 as 100.
            ProgressBar1->setValue(std::clamp(percent, 0, 100));
            // Keeps the window painting and lets a click on Cancel through during a long transfer.
            DoEvents();
        });
    });
}

// Undoes what step 20 of cmdUpload_Click changed. The entered texts are not cleared here, so
// another try need not start from empty boxes.
void frmUploadDatabase::ResetFields()
{
    runProcedure(u"ResetFields", kModule, [&](Steps& step) {
        step(10, [&] {
            mUploading = false;
            EnableContainer(this, u"Frame1"_s, true);
            CommandViewData->setEnabled(true);
            // Enables cmdUpload only if a server is configured; a plain setEnabled(true) would
            // offer sending where it is not set up.
            showSetUp();
            cmdHelp->setEnabled(true);
            LabelInstructions->show();
            LabelStatus->hide();
            ProgressBar1->hide();
            ProgressBar1->setValue(0);
            DoEvents();
        });
    });
}

// Reads endpoints anew on each call, because they can be replaced after construction, as the
// full-disk test does before it shows the window.
void frmUploadDatabase::showSetUp()
{
    const bool setUp = uploadIsSetUp(endpoints);
    LabelInstructions->setText(setUp ? kInstructions : kNotSetUp);
    cmdUpload->setEnabled(setUp);
}

void frmUploadDatabase::showEvent(QShowEvent* event)
{
    // Said as the window opens, before anything is typed into it.
    if (!mUploading)
        showSetUp();
    Form::showEvent(event);
}

// Needs neither complete entries nor a configured server: it shows whatever the report would hold
// at this moment.
void frmUploadDatabase::CommandViewData_Click()
{
    runProcedure(u"CommandViewData_Click", kModule, [&](Steps& step) {
        step(10, [&] {
            prompts().msgBox(u"The following information will be sent to Quillon Software in "
                             "addition to your database:\r\n\r\n"_s
                                 + BuildData(),
                             vbOKOnly, u"View Data"_s);
        });
    });
}

void frmUploadDatabase::cmdHelp_Click()
{
    runProcedure(u"cmdHelp_Click", kModule,
                 [&](Steps& step) { step(10, [&] { ShowHelpContext(kHelpContext, this); }); });
}

// Only watches the focus and passes events on to the base class, so the editor still gets them.
// While the description has the focus cmdUpload is not the default, and keyPressEvent does not
// send.
bool frmUploadDatabase::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the description starts a new line rather than sending.
    if (watched == TextDescription) {
        if (event->type() == QEvent::FocusIn)
            cmdUpload->setDefault(false);
        else if (event->type() == QEvent::FocusOut)
            cmdUpload->setDefault(true);
    }
    return Form::eventFilter(watched, event);
}

// Receives the keys that the focused control did not take. Escape acts like Cancel, also during an
// upload, and goes no further even if the button is disabled.
void frmUploadDatabase::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (cmdCancel->isEnabled())
            cmdCancel_Click();
        return;
    }
    // Covers both the main Enter key and the one on the keypad. The isEnabled test blocks Enter
    // while an upload runs or no server is set up, since cmdUpload_Click is called directly here
    // and not through the button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && cmdUpload->isDefault() && cmdUpload->isEnabled()) {
        cmdUpload_Click();
        return;
    }
    Form::keyPressEvent(event);
}

} // namespace pendrel
