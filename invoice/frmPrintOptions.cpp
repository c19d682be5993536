/*
 * Holds the options for printing a quote's master or detail grid, and prints it. Form_Load fills
 * the controls from the "RegPrintOptions" settings. Save Settings writes the same keys back and
 * unloads only when the write commits. putStartupDefaults puts in default margins and checks when
 * a margin box holds no choice. The GridPrinting port forwards PrintDG and PrintMG to the window's
 * single instance, whose printGrid turns the controls into spread::PrintOptions, asks for a
 * printer and has the current quote window's figures print the grid.
 */
#include "invoice/frmPrintOptions.h"

#include "components/basic/BasicError.h"
#include "components/basic/Dates.h"
#include "components/printing/PrintService.h"
#include "components/spread/widget/SheetPrinter.h"
#include "components/ui/Dialogs.h"
#include "shell/api/GridPrinting.h"
#include "shell/api/ProgramState.h"
#include "shell/api/QuoteFigures.h"
#include "shell/api/QuoteWorkspace.h"
#include "shell/common/AppContext.h"

#include "shell/common/OwnedWindow.h"
#include "shell/common/SectionSettings.h"
#include "shell/common/SettingsCommand.h"
#include "shell/common/WindowPlace.h"
#include "shell/widgets/WrapButton.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QColor EntryBackground(0xFF, 0xFF, 0xC0); // &H00C0FFFF&: pale yellow

// Entry boxes get the pale yellow base with black text, whatever text colour the style uses.
void paintEntry(QWidget *w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, EntryBackground);
    p.setColor(QPalette::Text, Qt::black);
    w->setPalette(p);
}

QLabel *wrappingLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

QFont boldFont(const QWidget *w, double points)
{
    QFont f = w->font();
    f.setPointSizeF(points);
    f.setBold(true);
    return f;
}

// Only a fully checked box is saved as yes; a partly checked one is saved as no.
QString checkedText(const QCheckBox *b)
{
    return SectionSettings::yesNo(b->checkState() == Qt::Checked);
}

QString selectedText(const QRadioButton *b)
{
    return SectionSettings::yesNo(b->isChecked());
}

// The entries the margin boxes (top, bottom, left, right) take when left unset: 1.00 inch above
// and below, .75 inch at the sides.
constexpr int kDefaultMargin[4] = {2, 2, 1, 1};

// A margin box that holds no choice: empty, or its prompt.
bool marginUnset(const QString &text)
{
    // A text that is neither empty nor exactly this prompt counts as a choice, even when it is not
    // in marginChoices.
    return text.isEmpty() || text == u"Select an option >>"_s;
}

} // namespace

const QStringList &frmPrintOptions::marginChoices()
{
    // Positions in this list matter, because kDefaultMargin and printGrid use them: each entry is
    // a quarter inch more than the one before.
    static const QStringList list{u".5 inch"_s,   u".75 inch"_s,  u"1.00 inch"_s, u"1.25 inch"_s,
                                  u"1.50 inch"_s, u"1.75 inch"_s, u"2.00 inch"_s};
    return list;
}

frmPrintOptions::frmPrintOptions()
    : m_text1(new QLineEdit(u"Text1"_s, this)), m_text2(new QLineEdit(u"Text2"_s, this)),
      m_chkDate(new Wrapped<QCheckBox>(u"If you want to provide the current Date and Time in your Header?"_s,
                                       this)),
      m_chkPageNumbers(
          new Wrapped<QCheckBox>(u"If you want to provide Page Numbers in ;your Footer?"_s, this)),
      m_chkGridlines(new Wrapped<QCheckBox>(u"If you want to print the grid lines?"_s, this)),
      m_chkBorder(new Wrapped<QCheckBox>(u"If you want a Border around the grid?"_s, this)),
      m_chkColor(new Wrapped<QCheckBox>(u"If you want to print in color?"_s, this)),
      m_chkColumnHeaders(
          new Wrapped<QCheckBox>(u"If you want to print the Column Headers of the grid?"_s, this)),
      m_option1(new Wrapped<QRadioButton>(
          u"If you want Varnol to always accept the printer default orientation."_s, this)),
      m_option2(new Wrapped<QRadioButton>(
          u"If you want Varnol to automatically detect the orientation and change it if your "
          "quote will not fit on the one page."_s,
          this)),
      m_cmdSaveSettings(new QPushButton(u"Save Settings"_s, this)),
      m_cmdCancel(new QPushButton(u"Cancel"_s, this))
{
    setObjectName(u"frmPrintOptions"_s);
    setWindowTitle(u"Varnol  Print Options"_s);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    ownedwindows::belongToMainWindow(this);

    // The object names are also the settings keys that Form_Load and cmdSaveSettings_Click use for
    // each control.
    const struct {
        QWidget *w;
        const char16_t *name;
    } names[] = {{m_text1, u"Text1"},
                 {m_text2, u"Text2"},
                 {m_chkDate, u"chkDate"},
                 {m_chkPageNumbers, u"chkPageNumbers"},
                 {m_chkGridlines, u"chkGridlines"},
                 {m_chkBorder, u"chkBorder"},
                 {m_chkColor, u"chkColor"},
                 {m_chkColumnHeaders, u"chkColumnHeaders"},
                 {m_option1, u"Option1"},
                 {m_option2, u"Option2"},
                 {m_cmdSaveSettings, u"cmdSaveSettings"},
                 {m_cmdCancel, u"cmdCancel"}};
    for (const auto &n : names) {
        n.w->setObjectName(QString::fromUtf16(n.name));
    }
    const char16_t *marginNames[] = {u"TopMargin", u"BottomMargin", u"LeftMargin", u"RightMargin"};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = new QComboBox(this);
        m_margins[i]->setObjectName(QString::fromUtf16(marginNames[i]));
        // The boxes are editable with no insert policy and no completer: typed text stays in the
        // edit field, is never added to the list and is not completed from it.
        m_margins[i]->setEditable(true);
        m_margins[i]->setInsertPolicy(QComboBox::NoInsert);
        m_margins[i]->setCompleter(nullptr);
        m_margins[i]->addItems(marginChoices());
        // The prompt stands only until Form_Load puts in the saved text.
        m_margins[i]->setEditText(u"Select an Option >>"_s);
        paintEntry(m_margins[i]);
    }
    paintEntry(m_text1);
    paintEntry(m_text2);
    for (QPushButton *b : {m_cmdSaveSettings, m_cmdCancel}) {
        b->setFont(boldFont(b, 12));
        b->setAutoDefault(false);
        b->setMinimumSize(180, 34);
    }
    for (auto *w : {static_cast<Wrapped<QCheckBox> *>(m_chkDate),
                    static_cast<Wrapped<QCheckBox> *>(m_chkPageNumbers)}) {
        w->setPreferredTextWidth(170);
    }
    static_cast<Wrapped<QRadioButton> *>(m_option1)->setPreferredTextWidth(190);
    static_cast<Wrapped<QRadioButton> *>(m_option2)->setPreferredTextWidth(190);

    // Header and footer across the top.
    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(14);
    grid->addWidget(wrappingLabel(u"Label1"_s,
                                  u"If you want to provide a Header, ie.: Company name, then please "
                                  "type it in the Text Box provided. >>"_s,
                                  this),
                    0, 0);
    grid->addWidget(m_text1, 0, 1);
    grid->addWidget(m_chkDate, 0, 2);
    grid->addWidget(wrappingLabel(u"Label2"_s,
                                  u"If you want to provide a Footer, please type it in the Text "
                                  "Box provided. >>"_s,
                                  this),
                    1, 0);
    grid->addWidget(m_text2, 1, 1);
    grid->addWidget(m_chkPageNumbers, 1, 2);
    m_text1->setMinimumWidth(240);

    // Left: what is printed; middle: the margins; right: the buttons.
    auto *checks = new QVBoxLayout;
    for (QCheckBox *b : {m_chkGridlines, m_chkBorder, m_chkColor, m_chkColumnHeaders}) {
        checks->addWidget(b);
    }
    checks->addStretch(1);
    grid->addLayout(checks, 2, 0);

    auto *margins = new QGridLayout;
    auto *title = new QLabel(u"SET MARGINS"_s, this);
    title->setObjectName(u"Label7"_s);
    title->setFont(boldFont(title, 18));
    title->setAlignment(Qt::AlignCenter);
    margins->addWidget(title, 0, 0, 1, 2);
    const char16_t *captions[] = {u"TOP", u"BOTTOM", u"LEFT", u"RIGHT"};
    for (int i = 0; i < 4; ++i) {
        auto *label = new QLabel(QString::fromUtf16(captions[i]), this);
        label->setObjectName(u"Label"_s + QString::number(3 + i));
        label->setBuddy(m_margins[i]);
        margins->addWidget(label, i + 1, 0);
        margins->addWidget(m_margins[i], i + 1, 1);
    }
    margins->setRowStretch(5, 1);
    grid->addLayout(margins, 2, 1);

    auto *buttons = new QVBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdSaveSettings);
    buttons->addWidget(m_cmdCancel);
    grid->addLayout(buttons, 2, 2);

    auto *options = new QHBoxLayout;
    options->addWidget(m_option1, 1);
    options->addWidget(m_option2, 1);
    options->addStretch(1);
    grid->addLayout(options, 3, 0, 1, 3);

    // Tab moves through this order; each pair links one widget to the next, so the 16 widgets give
    // 15 links.
    QWidget *order[] = {m_text1,        m_text2,      m_chkDate,    m_chkPageNumbers,
                        m_chkGridlines, m_chkBorder,  m_chkColor,   m_chkColumnHeaders,
                        m_margins[0],   m_margins[1], m_margins[2], m_margins[3],
                        m_cmdCancel,    m_option1,    m_option2,    m_cmdSaveSettings};
    for (size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }

    connect(m_cmdSaveSettings, &QPushButton::clicked, this, &frmPrintOptions::cmdSaveSettings_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmPrintOptions::cmdCancel_Click);

    Form_Load();
}

frmPrintOptions::~frmPrintOptions() = default;

void frmPrintOptions::Form_Load()
{
    windowplace::place(this);
    // Each control is set from the key of its own object name.
    SectionSettings settings(u"RegPrintOptions"_s, u"frmPrintOptions"_s);
    const auto read = [&settings](const QString &key) { return settings.read(key); };
    m_text1->setText(read(u"Text1"_s));
    m_text2->setText(read(u"Text2"_s));
    SectionSettings::applyYesNo(m_chkDate, read(u"chkDate"_s));
    SectionSettings::applyYesNo(m_chkPageNumbers, read(u"chkPageNumbers"_s));
    SectionSettings::applyYesNo(m_chkGridlines, read(u"chkGridlines"_s));
    SectionSettings::applyYesNo(m_chkBorder, read(u"chkBorder"_s));
    SectionSettings::applyYesNo(m_chkColor, read(u"chkColor"_s));
    SectionSettings::applyYesNo(m_chkColumnHeaders, read(u"chkColumnHeaders"_s));
    // An option button cleared by "False" is cleared even though it is in a group.
    const auto applyOption = [](QRadioButton *b, const QString &setting) {
        // "True" checks the button and, through the group, clears the other one; any other text
        // leaves it alone. Option2 is applied last, so it wins when both read "True".
        if (setting == u"True"_s) {
            b->setChecked(true);
        } else if (setting == u"False"_s && b->isChecked()) {
            b->setAutoExclusive(false);
            b->setChecked(false);
            b->setAutoExclusive(true);
        }
    };
    applyOption(m_option1, read(u"Option1"_s));
    applyOption(m_option2, read(u"Option2"_s));
    // Margin boxes take the saved text as their typed text, whether or not it is one of the
    // choices.
    m_margins[0]->setEditText(read(u"TopMargin"_s));
    m_margins[1]->setEditText(read(u"BottomMargin"_s));
    m_margins[2]->setEditText(read(u"LeftMargin"_s));
    m_margins[3]->setEditText(read(u"RightMargin"_s));
}

void frmPrintOptions::cmdSaveSettings_Click()
{
    // The command is made before the writes, and its commit decides whether they hold; its message
    // tells the user the window stays open.
    SettingsCommand command(
        u"The Print Options window stays open with your choices; click Save Settings to try again."_s);
    SectionSettings settings(u"RegPrintOptions"_s);
    // These are the keys Form_Load reads. Check boxes and option buttons are saved through yesNo,
    // and margins are saved as their typed text.
    const std::pair<QString, QString> values[] = {
        {u"Text1"_s, m_text1->text()},
        {u"Text2"_s, m_text2->text()},
        {u"chkDate"_s, checkedText(m_chkDate)},
        {u"chkPageNumbers"_s, checkedText(m_chkPageNumbers)},
        {u"chkGridlines"_s, checkedText(m_chkGridlines)},
        {u"chkBorder"_s, checkedText(m_chkBorder)},
        {u"chkColor"_s, checkedText(m_chkColor)},
        {u"chkColumnHeaders"_s, checkedText(m_chkColumnHeaders)},
        {u"Option1"_s, selectedText(m_option1)},
        {u"Option2"_s, selectedText(m_option2)},
        {u"TopMargin"_s, m_margins[0]->currentText()},
        {u"BottomMargin"_s, m_margins[1]->currentText()},
        {u"LeftMargin"_s, m_margins[2]->currentText()},
        {u"RightMargin"_s, m_margins[3]->currentText()},
    };
    for (const auto &[key, value] : values) {
        settings.write(key, value);
    }
    // When the commit fails, the window returns with its choices still in place for another try.
    if (!command.commit()) {
        return;
    }
    unload();
}

void frmPrintOptions::cmdCancel_Click()
{
    unload();
}

void frmPrintOptions::reject()
{
    // Escape goes the same way as Cancel: the window unloads without saving.
    cmdCancel_Click();
}

void frmPrintOptions::closeEvent(QCloseEvent *event)
{
    event->accept();
    unload();
}

bool frmPrintOptions::putStartupDefaults()
{
    // When every margin box holds some text other than empty or the prompt, nothing changes and
    // false returns.
    if (std::none_of(std::begin(m_margins), std::end(m_margins),
                     [](const QComboBox *margin) { return marginUnset(margin->currentText()); })) {
        return false;
    }
    // One unset box is enough for all four margins to be reset, and for the grid line, border and
    // column header checks and Option1 to be turned on.
    for (int i = 0; i < 4; ++i) {
        // The entry's text is put in as well: the box may already stand on that index.
        m_margins[i]->setCurrentIndex(kDefaultMargin[i]);
        m_margins[i]->setEditText(m_margins[i]->itemText(kDefaultMargin[i]));
    }
    m_chkGridlines->setChecked(true);
    m_chkBorder->setChecked(true);
    m_chkColumnHeaders->setChecked(true);
    m_option1->setChecked(true);
    return true;
}

namespace {

class GridPrintingPort final : public GridPrinting {
public:
    // Each call goes to the window's instance, whose controls printGrid reads.
    void PrintDG() override { frmPrintOptions::instance().PrintDG(); }
    void PrintMG() override { frmPrintOptions::instance().PrintMG(); }
};

} // namespace

GridPrinting &frmPrintOptions::port()
{
    static GridPrintingPort port;
    return port;
}

void frmPrintOptions::PrintDG()
{
    printGrid(QuoteGrid::Detail, u"frmPrintOptions, PrintDG"_s);
}

void frmPrintOptions::PrintMG()
{
    printGrid(QuoteGrid::Master, u"frmPrintOptions, PrintMG"_s);
}

void frmPrintOptions::printGrid(QuoteGrid grid, const QString &title)
{
    try {
        spread::PrintOptions options;
        // The date is today's from the program's context, formatted by formatMmmDdYyyy, and only
        // when chkDate is checked; otherwise that part of the header is empty.
        const QString date =
            m_chkDate->isChecked() ? basic::formatMmmDdYyyy(AppContext::instance().today()) : QString();
        // In the header, Text1 goes after /c and the date after /r; the footer does the same with
        // Text2 and "Page #".
        options.header = u"/c "_s + m_text1->text() + u" /r "_s + date + u" /n "_s;
        const QString page = m_chkPageNumbers->isChecked() ? u"Page #"_s : QString();
        options.footer = u"/c "_s + m_text2->text() + u" /r "_s + page + u" /p/n "_s;
        options.gridLines = m_chkGridlines->isChecked();
        options.columnHeaders = m_chkColumnHeaders->isChecked();
        options.color = m_chkColor->isChecked();
        options.border = m_chkBorder->isChecked();
        int *margins[] = {&options.marginTop, &options.marginBottom, &options.marginLeft,
                          &options.marginRight};
        for (int i = 0; i < 4; ++i) {
            // A margin left unset prints with the default the start puts in; a text that is none
            // of the entries leaves the margin as it was.
            const QString text = m_margins[i]->currentText();
            // Example: an unset bottom box takes entry 2 and prints 1440. ".75 inch" is entry 1
            // and gives 1080, so each entry adds 360 to the 720 of ".5 inch".
            const qsizetype entry = marginUnset(text) ? kDefaultMargin[i] : marginChoices().indexOf(text);
            if (entry >= 0) {
                *margins[i] = 720 + 360 * int(entry);
            }
        }
        options.rowHeaders = false;
        options.shadows = false;
        options.usedAreaOnly = true;
        options.abortText = u"Printing - Click Cancel to quit"_s;
        // This single space also names the printer's job below.
        options.jobName = u" "_s;
        // Without an orientation option the grid prints in the printer's orientation, the default.
        options.fit = m_option2->isChecked() && !m_option1->isChecked();
        // The dialog shows the printer the grid prints on: the PDF file it names (on a computer
        // without a printer), or one the user types there, is the file written.
        printing::PrintService &service = printing::PrintService::instance();
        // The printer is made before the dialog so that the dialog shows it. The guard is set up
        // right after, so every later return or throw discards the job.
        const std::unique_ptr<QPrinter> printer = service.printerForDialog(options.jobName);
        // A job that did not print leaves no file behind (a printed one is already finished).
        const auto drop = qScopeGuard([&service, &printer] { service.discardJob(*printer); });
        ui::PrintDialogRequest request;
        request.allowPageRange = false;
        request.printer = printer.get();
        // A refused dialog returns with nothing printed, and the guard discards the job.
        if (!ui::dialogs().printDialog(request).accepted) {
            return;
        }
        QuoteWorkspace *workspace = programState().port<QuoteWorkspace>();
        // The grid printed belongs to the workspace's current quote window. With no workspace, or
        // no figures for that window, the error below is raised and shown as a message.
        QuoteFigures *figures =
            workspace != nullptr ? programState().figures(workspace->CurrentFormNum()) : nullptr;
        if (figures == nullptr) {
            throw basic::BasicError(basic::ErrObjectVariableNotSet);
        }
        figures->printGrid(grid, options, printer.get());
        // The window unloads only after the grid was handed to the printer; an error leaves it
        // open.
        unload();
    } catch (const basic::BasicError &e) {
        // A cancel ends quietly; any other BasicError is shown with its number and description
        // under the caller's title.
        if (e.number() == basic::ErrCancel) {
            return;
        }
        ui::msgBox(QString::number(e.number()) + u"Description: "_s + e.description(), ui::Buttons::OK,
                   ui::Icon::Critical, title);
    }
}
