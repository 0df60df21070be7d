#pragma once

#include "labelctl/editor/layoutmath.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;

namespace vulbl {

class PieceLayoutEditForm;

namespace editor {

// One item box of the editor: its place in window twips, drawn with the
// item's caption, font, colour, alignment and border.
class ItemBox : public QWidget
{
    Q_OBJECT

public:
    ItemBox(PieceLayoutEditForm* form, int index, QWidget* parent);

    int index() const { return mIndex; }
    BoxGeometry geometryTwips() const { return mGeometry; }
    void setGeometryTwips(const BoxGeometry& geometry);

    QString caption() const { return mCaption; }
    void setCaption(const QString& caption);
    int alignment() const { return mAlignment; }  // 0 left, 1 right, 2 centre
    void setAlignment(int alignment);
    int border() const { return mBorder; }  // 0 none, 1 single
    void setBorder(int border);
    bool shown() const { return mShown; }
    void setShown(bool shown);
    QFont boxFont() const { return mFont; }
    void setBoxFont(const QFont& font);
    int32_t foreColor() const { return mForeColor; }  // as the record holds it
    void setForeColor(int32_t color);
    QColor background() const { return mBackground; }
    void setBackground(const QColor& color);
    // The item's font size, unscaled, as text.
    QString Tag;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    PieceLayoutEditForm* mForm;
    int mIndex;
    BoxGeometry mGeometry;
    QString mCaption;
    int mAlignment = 0;
    int mBorder = 0;
    bool mShown = false;
    QFont mFont;
    int32_t mForeColor = 0;
    QColor mBackground;
};

// One of the eight sizing handles around the selected box.
class Handle : public QWidget
{
    Q_OBJECT

public:
    Handle(PieceLayoutEditForm* form, int index, QWidget* parent);
    int index() const { return mIndex; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    PieceLayoutEditForm* mForm;
    int mIndex;
};

} // namespace editor

// The piece layout editor's window: the piece with its seven item boxes and
// the bar code's box, the position panel, the Format and Display menus, the
// in-place text editor, OK and Cancel. ShowLayoutEditor loads it from the
// records, shows it and writes it back; the window itself touches no record.
class PieceLayoutEditForm : public QDialog
{
    Q_OBJECT

public:
    explicit PieceLayoutEditForm(QWidget* parent = nullptr);

    // The scale the piece is drawn at; set by the driver before loading.
    float EditorScale = 1;

    // Fields the driver fills before showing: the piece size in window twips
    // and each box's vertical alignment (index 1 to 8, 0 top, 1 middle,
    // 2 bottom), which the window only keeps and hands back.
    double pieceWidthTwips = 0;
    double pieceHeightTwips = 0;
    std::array<int, 9> VerticalAlign{};
    bool data_was_accepted_chk = false;

    // Sizes the window and the piece area to the piece and places the panels.
    void FitWindowToPiece();

    // Runs once when the window is first shown: centres a window that does
    // not lie wholly on its screen, then normalises the boxes and selects
    // box 1.
    void Activate();

    // Selection, handles and the position boxes.
    void lbl_Click(int index);
    void PlaceHandles(int index);
    void HideHandles();
    void ShowItemGeometry(int index);
    void StopMove();
    void NormalizeItems();
    void SetFormatMarks(int index);
    void BeginTextEdit(int index);

    // The mouse on a box or a handle (twips inside it), as the widgets report it.
    void itemMouseDown(int index, Qt::MouseButton button, double x, double y,
                       const QPoint& globalPos);
    void itemMouseMove(int index, double x, double y);
    void itemMouseUp(int index);
    void handleMouseDown(int index);
    void handleMouseMove(int index, double x, double y);
    void handleMouseUp(int index);

    // The key-release check of a position box.
    void positionKeyUp(QLineEdit* box);
    // A spin bar's change.
    void spinChanged(QScrollBar* bar, int value);

    // The commands.
    void formatJustify(int index);
    void formatAlignment(int index);
    void formatBorders();
    void displayMenuOpened();
    void displayItem(int index);
    void ok_btn_Click();
    void cancel_btn_Click();
    void reject() override;

    bool Loading = true;
    // Each box as the opening pass left it (index 1 to 8), once it has run.
    std::array<editor::BoxGeometry, 9> OpenedGeometry{};
    bool Opened = false;
    int SelectedItem = 1;
    bool Moving = false;
    double GrabX = 0;
    double GrabY = 0;
    bool Resizing = false;
    bool ResizeBusy = false;
    int MinClientWidth = 0;
    // Beeps so far; a refused key or a spin bar stopped at a bound beeps.
    int beeps = 0;

    QMenuBar* menu_bar;
    QMenu* format_mnu;
    QMenu* display_mnu;
    std::array<QAction*, 3> format_justify_mnu{};
    std::array<QAction*, 3> format_alignment_mnu{};
    QAction* format_borders_mnu;
    std::array<QAction*, 9> display_item_mnu{};  // entries 1, 2, 3 and 5
    QWidget* client;  // the inner area, in twips
    QWidget* piece_frame;
    std::array<editor::ItemBox*, 9> item{};  // 1 to 8
    std::array<editor::Handle*, 9> dot{};    // 0 to 8
    QFrame* position_frame;
    QLabel* item_lbl;
    QLineEdit* top_txt;
    QLineEdit* left_txt;
    QLineEdit* height_txt;
    QLineEdit* width_txt;
    QScrollBar* top_scr;
    QScrollBar* left_scr;
    QScrollBar* height_scr;
    QScrollBar* width_scr;
    QFrame* button_frame;
    QPushButton* ok_btn;
    QPushButton* cancel_btn;
    QPlainTextEdit* edit_txt;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool hasSelection() const;
    editor::ItemBox* selected() const;
    void applyPositionText(QLineEdit* box);
    // Puts the selected item's value back into a box whose text is no number.
    void showKeptValue(QLineEdit* box);
    void beep();

    bool mActivated = false;
    int mSpinDepth = 0;
};

} // namespace vulbl
