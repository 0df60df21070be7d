/*
 * Shows a message in a modal window with up to ten buttons and reports the caption that closed it.
 * showMsgBox2 creates the box, calls prepare and then run, and unloads it at the end. prepare has
 * layoutMsgBox2 work out all positions in twips and applies them to the widgets in pixels. Clicks,
 * Enter and Esc all reach cmdButton_Click, which either acts and leaves the box open or stores the
 * caption in Tag and hides the window, where run picks it up.
 */
#include "foundation/msgbox/frmmsgbox2.h"

#include "foundation/errors/steps.h"
#include "foundation/help/helphook.h"
#include "platform/forms/captionfit.h"
#include "platform/forms/forms.h"
#include "platform/prompts/prompts.h"
#include "platform/runtime/twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace pendrel {

// The panel that holds the wrapped message; its drawing is kept and repainted.
class MsgTextPanel : public QWidget
{
public:
    explicit MsgTextPanel(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("picMsgText"));
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Base);
        setForegroundRole(QPalette::Text);
    }

    void setPieces(const QStringList& pieces)
    {
        mPieces = pieces;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Text));
        const QFontMetrics metrics(font());
        int y = 0;
        for (const QString& piece : mPieces) {
            for (const QString& line : splitTextLines(piece)) {
                // drawText() takes the baseline, while y is the top of the line, hence the ascent:
                // with a height of 16 and an ascent of 12 the baselines lie at 12, 28 and 44.
                painter.drawText(0, y + metrics.ascent(), line);
                y += metrics.height();
            }
        }
    }

private:
    QStringList mPieces;
};

namespace {

QRect toPixels(const QRect& twips)
{
    // Position and size are converted, not the corners, because QRect's right() and bottom() are
    // one less than left plus width and top plus height.
    return QRect(twipsToPixels(twips.left()), twipsToPixels(twips.top()),
                 twipsToPixels(twips.width()), twipsToPixels(twips.height()));
}

} // namespace

frmMsgBox2::frmMsgBox2() : Form(QStringLiteral("frmMsgBox2"))
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    auto* inner = new QWidget(this);
    setCentralWidget(inner);

    picFrame = new QWidget(inner);
    picFrame->setObjectName(QStringLiteral("picFrame"));
    picFrame->setAutoFillBackground(true);
    picFrame->setBackgroundRole(QPalette::Base);
    picFrame->move(0, 0);

    picMsgText = new MsgTextPanel(picFrame);
    picMsgText->resize(twipsToPixels(MsgBox2Sizes::PanelWidth),
                       twipsToPixels(MsgBox2Sizes::PanelHeight));

    for (int i = 0; i < 10; ++i) {
        auto* button = new QPushButton(inner);
        button->setObjectName(QStringLiteral("cmdButton%1").arg(i));
        // A focused button without autoDefault ignores Enter, so the key travels on to the form's
        // keyPressEvent, which presses the OK entry.
        button->setAutoDefault(false);
        button->resize(twipsToPixels(MsgBox2Sizes::ButtonWidth),
                       twipsToPixels(MsgBox2Sizes::ButtonHeight));
        button->hide();
        // i is captured by value, since the loop variable is gone by the time a click arrives.
        connect(button, &QPushButton::clicked, this, [this, i] { cmdButton_Click(i); });
        cmdButton.append(button);
    }

    chkDontShow = new QCheckBox(QStringLiteral("Don't Show this Again"), inner);
    chkDontShow->setObjectName(QStringLiteral("chkDontShow"));
    chkDontShow->setGeometry(toPixels(QRect(MsgBox2Sizes::CheckBoxLeft, 0,
                                            MsgBox2Sizes::CheckBoxWidth,
                                            MsgBox2Sizes::CheckBoxHeight)));
    chkDontShow->hide();
}

MsgBox2Surroundings frmMsgBox2::surroundings() const
{
    MsgBox2Surroundings around;
    around.frameExtraWidth = pixelsToTwips(frameGeometry().width() - geometry().width());
    around.frameExtraHeight = pixelsToTwips(frameGeometry().height() - geometry().height());
    // The main window is the program's first loaded window.
    const QList<Form*> forms = Forms::loaded();
    // If this box is itself the first loaded window, mainWindow stays empty and the layout centres
    // the box on the screen.
    if (!forms.isEmpty() && forms.first() != this) {
        const QRect main = forms.first()->frameGeometry();
        around.mainWindow = QRect(pixelsToTwips(main.left()), pixelsToTwips(main.top()),
                                  pixelsToTwips(main.width()), pixelsToTwips(main.height()));
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        around.screen = QSize(pixelsToTwips(screen->geometry().width()),
                              pixelsToTwips(screen->geometry().height()));
    return around;
}

void frmMsgBox2::prepare(const QString& text, const QString& buttons, const QString& title,
                         int helpContextId, bool showAgainBox)
{
    setWindowTitle(title);
    mMessage = text;
    // Copy takes the message from this property, so the clipboard gets the text as passed in, not
    // the wrapped pieces.
    picMsgText->setProperty("Tag", text);

    // The panel also paints with this font; measuring with another one would break lines at the
    // wrong places.
    const FontTextMeasurer measure(picMsgText->font());
    mLayout = layoutMsgBox2(text, buttons, showAgainBox, measure, surroundings());

    picMsgText->setPieces(mLayout.text.pieces);
    picMsgText->setGeometry(toPixels(mLayout.textPanel));
    picFrame->resize(twipsToPixels(mLayout.frame.width()), twipsToPixels(mLayout.frame.height()));

    if (mLayout.showCheckBox) {
        chkDontShow->move(twipsToPixels(MsgBox2Sizes::CheckBoxLeft),
                          twipsToPixels(mLayout.checkBoxTop));
        chkDontShow->show();
    } else {
        chkDontShow->hide();
    }

    // Enter presses the OK entry, wherever the focus is; a box without one
    // takes the button that has the focus as its default, the first as it
    // comes up, so that Enter still answers it.
    const bool hasDefault = std::any_of(mLayout.buttons.cbegin(), mLayout.buttons.cend(),
                                        [](const MsgBox2Button& b) { return b.isDefault; });
    QPushButton* focused = nullptr;  // the default, else the first
    for (int i = 0; i < cmdButton.size(); ++i) {
        QPushButton* button = cmdButton.at(i);
        if (i < mLayout.buttons.size()) {
            const MsgBox2Button& b = mLayout.buttons.at(i);
            button->setText(b.caption);
            button->setGeometry(toPixels(QRect(b.left, b.top, b.width, b.height)));
            // keyPressEvent handles Enter only for a default entry. Without one, autoDefault lets
            // the focused button answer Enter itself.
            button->setAutoDefault(!hasDefault);
            button->setDefault(b.isDefault);
            button->setProperty("isCancel", b.isCancel);
            button->show();
            // The first button is taken at once and gives way only to the first default one:
            // "Yes,OK,Cancel" moves from Yes to OK and stays there.
            if (focused == nullptr || (b.isDefault && !focused->isDefault()))
                focused = button;
        } else {
            button->setAutoDefault(false);
            button->hide();
        }
    }
    if (focused != nullptr)
        focused->setFocus();

    setFixedSize(twipsToPixels(mLayout.inner.width()), twipsToPixels(mLayout.inner.height()));
    // A button as wide as its caption's text has no room for its own
    // border in the font in use: the row makes that room, widening the box.
    fitToFonts(this);
    // The layout's window rectangle is the outer one, which suits move(), as that places a window
    // by the corner of its frame.
    move(twipsToPixels(mLayout.window.left()), twipsToPixels(mLayout.window.top()));
    // Tag has two uses: it holds the help topic number while the box is open, for the Help button
    // to read, and the caption once a closing button is pressed. With topic 120 it goes from "120"
    // to "Yes".
    Tag = QString::number(helpContextId);
}

QString frmMsgBox2::run(bool& showAgain)
{
    showModal();
    DoEvents();
    // Esc leaves as if nothing had been touched: a tick in the box counts
    // only with a button the user pressed.
    showAgain = mLeftByEscape || !chkDontShow->isChecked();
    return Tag;
}

void frmMsgBox2::cmdButton_Click(int index)
{
    const QString caption = cmdButton.at(index)->text();
    const QString lower = caption.toLower();
    // Captions are compared whole, ignoring only case. The button list is split at its commas
    // without trimming, so " Help" with a leading blank would close the box instead.
    if (lower == u"help" || lower == u"read faq") {
        openHelpTopic(Tag.toInt(), nullptr);
    } else if (lower == u"copy") {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(picMsgText->property("Tag").toString());
        MsgBox(QStringLiteral("Error was copied to your clipboard.  You may now paste it into an email"),
               vbOKOnly, QStringLiteral("Copy to Clipboard Successful"));
    } else {
        Tag = caption;
        // The window is hidden, not destroyed, so run() can still read Tag and the check box.
        hide();
    }
}

void frmMsgBox2::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (event->key() == Qt::Key_Escape) {
        // "Yes,No,Cancel" gives 2, the Cancel button; "Yes,No" gives -1, and Esc is then swallowed
        // with the box left open.
        const int index = escapeButtonIndex(mLayout);
        if (index >= 0 && index < cmdButton.size()) {
            // This is never set back, which relies on showMsgBox2 making a new box for each
            // message.
            mLeftByEscape = true;
            cmdButton.at(index)->click();
        }
        return;
    }
    for (int i = 0; i < mLayout.buttons.size() && i < cmdButton.size(); ++i) {
        if (enter && mLayout.buttons.at(i).isDefault) {
            cmdButton.at(i)->click();
            return;
        }
    }
    Form::keyPressEvent(event);
}

void frmMsgBox2::closeEvent(QCloseEvent* event)
{
    // The box has no close box: only its buttons close it.
    if (event->spontaneous()) {
        // Spontaneous events come from the window system, such as a close by keyboard; a close()
        // called by the program itself is not spontaneous and goes through.
        event->ignore();
        return;
    }
    Form::closeEvent(event);
}

QString showMsgBox2(const QString& text, const QString& buttons, const QString& title,
                    int helpContextId, bool& showAgain)
{
    QString result;
    runProcedure(u"MsgBox2", u"MsgBx2", [&](Steps& step) {
        frmMsgBox2* box = nullptr;
        step(10, [&] { box = Forms::create<frmMsgBox2>(); });
        if (box == nullptr)
            step.leave();
        struct Unloader {
            frmMsgBox2* box;
            // The destructor unloads the box however the procedure is left, by exception too. It
            // is declared after the null test, so box is set here.
            ~Unloader() { Forms::unload(box); }
        } unloader{box};
        // showAgain goes in by value as the offer of the check box; run() then overwrites the same
        // variable with the answer, so prepare() has to come first.
        step(20, [&] { box->prepare(text, buttons, title, helpContextId, showAgain); });
        step(30, [&] { result = box->run(showAgain); });
    });
    return result;
}

} // namespace pendrel
