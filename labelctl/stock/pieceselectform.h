#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace vulbl {

// The stock chooser: the paper kind, a product of that kind, one of the
// product's stocks with its size, layout and page size beside the list, or,
// for "Custom Envelope", the envelope's width and height. Every list and
// value comes from the stock catalogue. Shown by ShowPieceSelect.
class PieceSelectForm : public QDialog
{
    Q_OBJECT

public:
    explicit PieceSelectForm(QWidget* parent = nullptr);

    // The current stock, the name OK hands back. Setting it selects the
    // stock's paper kind, product and row.
    QString currentStock() const;
    void setCurrentStock(const QString& name);

    // True only after OK.
    bool accepted() const;
    void setAccepted(bool value);

    // The handlers, as the controls run them.
    void paper_opt_Click(int index);
    void product_cbo_Click();
    void piece_lst_Click();
    void ok_btn_Click();
    void cancel_btn_Click();
    // Cancel, Esc and the close box: not accepted.
    void reject() override;

    // Fills the product list from a paper kind's section of ListFile, or the
    // piece list from a product's section, and selects the first row.
    void LoadProductList(const QString& section);
    void LoadPieceList(const QString& section);
    // Shows the catalogue's size, layout and page size of a stock.
    void ShowPieceInfo(const QString& pieceName);

    QLabel* printer_lbl;
    QRadioButton* paper_opt[3] = {};  // 1 cut sheet, 2 continuous
    QLabel* product_lbl;
    QComboBox* product_cbo;
    QLabel* piece_lbl;
    QListWidget* piece_lst;
    QLabel* info_lbl;
    QFrame* piece_information_frame;
    QLabel* type_lbl;
    QLabel* type_txt;
    QLabel* size_lbl;
    QLabel* size_txt;
    QLabel* layout_lbl;
    QLabel* layout_txt;
    QLabel* page_size_lbl;
    QLabel* page_size_txt;
    QGroupBox* FrameCustomSize;
    QLabel* Label1;
    QLineEdit* TextCustomWidth;
    QLabel* Label2;
    QLineEdit* TextCustomHeight;
    QPushButton* ok_btn;
    QPushButton* cancel_btn;
    QLabel* piece_txt;                 // hidden: the current stock
    QRadioButton* data_was_accepted_chk;  // hidden: set by OK

    // The catalogue the lists and the information are read from.
    QString ListFile;
    // Set while a handler fills lists, so that filling one list does not set
    // off the handlers of the others.
    int16_t Busy = 0;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Fits the designed places to the font in use (see the source).
    void fitToFont();
    // Runs when the current stock changes.
    void piece_txt_Change();
    // Each time the window becomes active: cut sheet when no kind is set.
    void Form_Activate();
    // Hides and empties a list, fills it with each entry's text before its
    // first comma, selects the first row (running its handler), shows it.
    void fillList(QWidget* list, const QString& section, const QString& key, int limit);
    // The custom envelope's size box, checked before OK; false (after the
    // message) when it does not hold a positive number.
    bool checkCustomSize(QLineEdit* box, const QString& message);
};

} // namespace vulbl
