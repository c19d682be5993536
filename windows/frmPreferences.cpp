/*
 * Builds and runs the preferences window for the names and percent rates of two taxes, whether tax
 * 1 is taxed by tax 2, the hourly labour rate and whether labour is taxed. The constructor lays
 * out three tabs, then calls Form_Load, which fills the controls from the "RegPreferences"
 * settings. saveSettings writes the seven values back in the order given by settingKeys. OK and
 * the close box store the values, and Cancel and Escape only hide the window. PreferencesPort and
 * Conv1/Conv2 read the controls' current contents through instance(), so other windows see unsaved
 * edits too.
 */
#include "windows/frmPreferences.h"

#include "shell/common/OwnedWindow.h"
#include "shell/common/SectionSettings.h"
#include "shell/common/SettingsCommand.h"
#include "shell/common/WindowPlace.h"
#include "shell/rules/TaxRules.h"
#include "shell/widgets/MaskEdBox.h"
#include "shell/widgets/WrapButton.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Setting names in the same order as the values list built in saveSettings; each index pairs a key
// with a value, so both lists must keep seven entries in the same order.
const QStringList &settingKeys()
{
    static const QStringList keys{u"Text1"_s,  u"Text2"_s,   u"Combo1"_s, u"Combo2"_s,
                                  u"Check1"_s, u"mskRate"_s, u"Check2"_s};
    return keys;
}

// Left and top alignment keeps a wrapped paragraph at the top of its cell when the layout gives it
// extra height.
QLabel *wrappingLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// A sunken horizontal rule between groups on the tax tab.
QFrame *separator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Editable, so a rate that is not in the list can be typed; NoInsert keeps typed rates out of the
// drop-down list. The items are whole percents as text, from 0 to 25 with 8 left out.
QComboBox *rateCombo(const QString &name, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr); // the text stays as typed
    for (int percent = 0; percent <= 25; ++percent) {
        if (percent != 8) {
            combo->addItem(QString::number(percent));
        }
    }
    // Leaves room for about four characters, such as "12.5", whatever the longest item is.
    combo->setMinimumContentsLength(4);
    return combo;
}

// A check box beside a warning icon, its caption wrapping beside it.
QWidget *importantRow(QCheckBox *box, QWidget *parent)
{
    // Zero margins let the row line up with the rest of the tab. The icon is aligned to the top so
    // that it sits beside the caption's first line, and stretch 1 gives the check box all the
    // width left for wrapping.
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *icon = new QLabel(row);
    icon->setPixmap(row->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(box, 1);
    return row;
}

// Only Qt::Checked gives the yes value, so a partially checked box is stored as no.
QString checkText(const QCheckBox *box)
{
    return SectionSettings::yesNo(box->checkState() == Qt::Checked);
}

} // namespace

// Each child is created with this window as parent, and the layouts below place it on its tab.
// Form_Load runs last, once every control it fills exists.
frmPreferences::frmPreferences()
    : m_tab(new QTabWidget(this)), m_text1(new QLineEdit(this)), m_text2(new QLineEdit(this)),
      m_combo1(rateCombo(u"Combo1"_s, this)), m_combo2(rateCombo(u"Combo2"_s, this)),
      m_check1(new Wrapped<QCheckBox>(
          u"IMPORTANT!  If you are in a region where Tax 1 is taxed by Tax 2 it will be necessary "
          "for you to click on the Check Box so that when the \"+ T and T\" button is pressed it "
          "will perform the appropriate calculations. See: Define Taxes in Help for more details."_s,
          this)),
      m_check2(new Wrapped<QCheckBox>(
          u"IMPORTANT!  Checking this box will cause Labor costs to be taxed during calculations "
          "of a quote.  Leaving it unchecked will cause the Labor costs to be untaxed.  Check "
          "with your local Taxation offices to determine the proper method of calculation."_s,
          this)),
      m_mskRate(new MaskEdBox(this)), m_cmdOK(new QPushButton(u"OK"_s, this)),
      m_cmdCancel(new QPushButton(u"Cancel"_s, this))
{
    setObjectName(u"frmPreferences"_s);
    setWindowTitle(u"Varnol   Preferences"_s);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // Object names match the setting keys for the controls that are stored.
    ownedwindows::belongToMainWindow(this);
    m_tab->setObjectName(u"SSTab1"_s);
    m_text1->setObjectName(u"Text1"_s);
    m_text2->setObjectName(u"Text2"_s);
    m_check1->setObjectName(u"Check1"_s);
    m_check2->setObjectName(u"Check2"_s);
    m_mskRate->setObjectName(u"mskRate"_s);
    m_mskRate->setMaxLength(64);
    m_mskRate->setCurrencyFormat(true);
    m_cmdOK->setObjectName(u"cmdOK"_s);
    m_cmdCancel->setObjectName(u"cmdCancel"_s);
    // Enter in any field presses OK, which stores the values.
    m_cmdOK->setDefault(true);

    // General
    auto *general = new QWidget(m_tab);
    auto *generalLayout = new QVBoxLayout(general);
    generalLayout->addWidget(wrappingLabel(
        u"Please select the Define Tax% tab to define your preferences  concerning taxation in your "
        "region.  If need be, contact your local taxation offices to determine tax rates, and how "
        "taxing is mathmatically performed when two taxes are involved, as there are two methods "
        "possible. See help files for details."_s +
            u"\n\n"_s +
            u"The Define Labor tab is straight forward in that you provide your companies hourly "
            "rate. Also, note the instructions next to the checkbox to determine if labor is taxed "
            "or not taxed in your region."_s,
        general));
    generalLayout->addStretch(1);
    m_tab->addTab(general, u"General"_s);

    // Define Tax %
    auto *taxes = new QWidget(m_tab);
    auto *taxLayout = new QVBoxLayout(taxes);
    taxLayout->addWidget(
        wrappingLabel(u"Please type in the names of the taxes you use in your region."_s, taxes));
    auto *names = new QFormLayout;
    names->addRow(u"Tax 1"_s, m_text1);
    names->addRow(u"Tax 2"_s, m_text2);
    taxLayout->addLayout(names);
    taxLayout->addWidget(separator(taxes));
    taxLayout->addWidget(importantRow(m_check1, taxes));
    taxLayout->addWidget(separator(taxes));
    taxLayout->addWidget(wrappingLabel(
        u"It is required you select a percentage value from each of the Combo Boxes below to be "
        "used by the \"+ T and T\" button below the Detail Grid.  If you are in a region that only "
        "uses one tax, then simply select 0% for Tax 2."_s,
        taxes));
    auto *rates = new QHBoxLayout;
    const auto percentLabel = [taxes] {
        auto *label = new QLabel(u"%"_s, taxes);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        return label;
    };
    rates->addWidget(new QLabel(u"Tax 1"_s, taxes));
    rates->addWidget(m_combo1);
    rates->addWidget(percentLabel());
    rates->addSpacing(24);
    rates->addWidget(new QLabel(u"Tax 2"_s, taxes));
    rates->addWidget(m_combo2);
    rates->addWidget(percentLabel());
    rates->addStretch(1);
    taxLayout->addLayout(rates);
    taxLayout->addStretch(1);
    m_tab->addTab(taxes, u"Define Tax %"_s);

    // Define Labor
    auto *labour = new QWidget(m_tab);
    auto *labourLayout = new QVBoxLayout(labour);
    labourLayout->addWidget(importantRow(m_check2, labour));
    labourLayout->addSpacing(12);
    auto *rateRow = new QHBoxLayout;
    rateRow->addWidget(new QLabel(u"Enter the Company Rate for Labor Costs.  >>"_s, labour));
    m_mskRate->setMinimumWidth(80);
    rateRow->addWidget(m_mskRate);
    rateRow->addWidget(new QLabel(u"\\ HOUR"_s, labour));
    rateRow->addStretch(1);
    labourLayout->addLayout(rateRow);
    labourLayout->addStretch(1);
    m_tab->addTab(labour, u"Define Labor"_s);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdCancel);
    buttons->addWidget(m_cmdOK);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tab, 1);
    layout->addLayout(buttons);

    // Tab follows each page top to bottom, then the buttons left to right.
    QWidget *order[] = {m_tab,    m_text1,  m_text2,   m_check1,    m_combo1,
                        m_combo2, m_check2, m_mskRate, m_cmdCancel, m_cmdOK};
    // Each pair links one widget to the next, so the chain follows the array from the tab bar to
    // OK.
    for (size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }

    connect(m_cmdOK, &QPushButton::clicked, this, &frmPreferences::cmdOK_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmPreferences::cmdCancel_Click);

    // The window always opens on the General tab.
    m_tab->setCurrentIndex(0);
    resize(420, 440);
    Form_Load();
}

frmPreferences::~frmPreferences() = default;

// Centres the window, then fills each control. An empty stored rate shows as "0", so both combos
// always show a rate even before anything has been saved. applyYesNo sets each check box from its
// stored text.
void frmPreferences::Form_Load()
{
    windowplace::place(this);
    SectionSettings settings(u"RegPreferences"_s, u"Preferences"_s);
    const auto read = [&settings](const QString &key) { return settings.read(key); };
    m_text1->setText(read(u"Text1"_s));
    m_text2->setText(read(u"Text2"_s));
    const QString rate1 = read(u"Combo1"_s);
    m_combo1->setEditText(rate1.isEmpty() ? u"0"_s : rate1);
    const QString rate2 = read(u"Combo2"_s);
    m_combo2->setEditText(rate2.isEmpty() ? u"0"_s : rate2);
    SectionSettings::applyYesNo(m_check1, read(u"Check1"_s));
    m_mskRate->setText(read(u"mskRate"_s));
    SectionSettings::applyYesNo(m_check2, read(u"Check2"_s));
}

// SettingsCommand carries the message the user sees when writing fails. commit() reports whether
// all seven writes were stored, and the callers keep the window open when it returns false.
bool frmPreferences::saveSettings()
{
    SettingsCommand command(u"The Preferences window stays open with your entries; click OK to try again."_s);
    SectionSettings settings(u"RegPreferences"_s);
    // currentText gives the edit text, so a typed rate is stored even when it is not one of the
    // items.
    const QStringList values{m_text1->text(),         m_text2->text(),     m_combo1->currentText(),
                             m_combo2->currentText(), checkText(m_check1), m_mskRate->text(),
                             checkText(m_check2)};
    const QStringList &keys = settingKeys();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        settings.write(keys[i], values[i]);
    }
    return command.commit();
}

void frmPreferences::cmdOK_Click()
{
    // Nothing was stored: the window stays with the entries so that they are not lost.
    if (saveSettings()) {
        hide();
    }
}

void frmPreferences::cmdCancel_Click()
{
    hide();
}

// Escape goes through the same path as Cancel: the window is hidden and nothing is stored.
void frmPreferences::reject()
{
    cmdCancel_Click();
}

// When storing fails, the close is refused and the window stays loaded with its entries. Otherwise
// the window is unloaded after the close is accepted.
void frmPreferences::closeEvent(QCloseEvent *event)
{
    if (!saveSettings()) {
        event->ignore();
        return;
    }
    event->accept();
    unload();
}

namespace {

// Hands out the controls' live contents, not the stored ones. Each call goes through instance(),
// which loads the window hidden when it is not loaded.
class PreferencesPort final : public TaxesAndLabour {
public:
    TaxAndLabourValues values() override
    {
        const frmPreferences &w = frmPreferences::instance();
        TaxAndLabourValues v;
        v.tax1Name = w.Text1()->text();
        v.tax2Name = w.Text2()->text();
        v.tax1Percent = w.Combo1()->currentText();
        v.tax2Percent = w.Combo2()->currentText();
        v.taxOnTax = w.Check1()->isChecked();
        v.labourRate = w.mskRate()->text();
        v.labourTaxed = w.Check2()->isChecked();
        return v;
    }
    double Conv1() override { return frmPreferences::instance().Conv1(); }
    double Conv2() override { return frmPreferences::instance().Conv2(); }
};

} // namespace

// A single function-local object lives until program exit and is shared by every caller.
TaxesAndLabour &frmPreferences::port()
{
    static PreferencesPort port;
    return port;
}

// rateFraction reads the combo's edit text, so a typed rate counts even when it is not in the
// list.
double frmPreferences::Conv1()
{
    return taxrules::rateFraction(m_combo1->currentText());
}

double frmPreferences::Conv2()
{
    return taxrules::rateFraction(m_combo2->currentText());
}
