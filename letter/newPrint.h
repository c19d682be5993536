#pragma once

#include "components/richtext/PagePrinting.h"

#include <QDialog>
#include <QImage>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace letter {

class PagePicture;

// The letter's print dialog: page range, the four margins of the text in centimetres, storing the
// text area in the letter, an extra page break at the job's end, printing on the default printer,
// and a preview of one page at a third of its size with a full-size view of any part of it. The
// preview draws each page exactly as the printer gets it. It fills the program's print block
// (PrintModule.h); what it knows of the paper it reads from the default printer when it opens.
class newPrint final : public QDialog {
    Q_OBJECT
public:
    explicit newPrint(QWidget *parent);

    // Controls, by their names.
    QRadioButton *OptionAll() const { return m_all; }
    QRadioButton *OptionPages() const { return m_pages; }
    QLineEdit *Text1() const { return m_from; }
    QLineEdit *Text2() const { return m_to; }
    QLineEdit *Text3() const { return m_left; }
    QLineEdit *Text4() const { return m_top; }
    QLineEdit *Text5() const { return m_right; }
    QLineEdit *Text6() const { return m_bottom; }
    QPushButton *Command5() const { return m_set; }
    QPushButton *Command6() const { return m_store; }
    QCheckBox *Check1() const { return m_check1; }
    QPushButton *Command3() const { return m_print; }
    QPushButton *Command4() const { return m_cancel; }
    QPushButton *btnView() const { return m_view; }
    QPushButton *Command1() const { return m_prev; }
    QPushButton *Command2() const { return m_next; }
    QLabel *Label7() const { return m_label7; }
    // The one-third page.
    QWidget *picView() const;
    QFrame *previewFrame() const { return m_previewFrame; }
    QScrollBar *HScroll1() const { return m_hScroll; }
    QScrollBar *VScroll1() const { return m_vScroll; }
    // The page drawn last, at full size (the printable area at 96 pixels per inch).
    const QImage &hiddenPic() const { return m_hiddenPic; }
    bool fullSizeShown() const;
    const richtext::PageGeometry &paper() const { return m_paper; }
    // Where the four margin marks stand, in pixels of the one-third page (left, top, right, bottom).
    QRect marginMarks() const { return m_marks; }

    // The steps the buttons share.
    void CheckIndents();
    // Reads the margins into the print block; refuses (with a beep, the block unchanged) a text
    // area that would be smaller than one line of the letter.
    bool ReadPrintSettings();
    void RenderPreviewPage();
    // A click on the one-third page at `point` (its pixels) opens the full-size view there.
    void openFullSize(const QPoint &point);
    void closeFullSize();

private:
    void buildSettings();
    void buildPreview();
    void pageRange();
    void print();
    void view();
    void setMargins();
    void storePageSize();
    void showPage(int delta);
    void fitNarrow();
    void fitWide();
    void placeFullSize();

    richtext::PageGeometry m_paper;
    qint32 m_offsetRight = 0;
    qint32 m_offsetBottom = 0;
    QFrame *m_settings = nullptr;
    QRadioButton *m_all = nullptr;
    QRadioButton *m_pages = nullptr;
    QLineEdit *m_from = nullptr;
    QLineEdit *m_to = nullptr;
    QLineEdit *m_left = nullptr;
    QLineEdit *m_top = nullptr;
    QLineEdit *m_right = nullptr;
    QLineEdit *m_bottom = nullptr;
    QPushButton *m_set = nullptr;
    QPushButton *m_store = nullptr;
    QCheckBox *m_check1 = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_view = nullptr;
    QFrame *m_previewFrame = nullptr;
    QPushButton *m_prev = nullptr;
    QPushButton *m_next = nullptr;
    QLabel *m_label7 = nullptr;
    QWidget *m_pageView = nullptr;
    PagePicture *m_picView = nullptr;
    PagePicture *m_full = nullptr;
    QScrollBar *m_hScroll = nullptr;
    QScrollBar *m_vScroll = nullptr;
    QImage m_hiddenPic;
    QRect m_marks;
    bool m_previewOpen = false;
};

} // namespace letter
