#pragma once

#include "shell/common/LoadedWindow.h"

#include <QStringList>
#include <QWidget>

#include <array>

class MaskEdBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The record detail window: one record of the main grid as 17 labelled fields. Save Changes
// overwrites a row (the grid's current row, or the row of the part number it appended last) or
// appends a record, after which the grid is sorted and its formulas and zero-stock marks renewed.
// It keeps four pick lists (locations, how inventoried, two vendor lists) in the settings.
class frmInvDetail : public QWidget, public LoadedWindow<frmInvDetail> {
    Q_OBJECT
public:
    static constexpr int kFields = 17;

    // Form_Load: centred; the product lines offered (not for the demo list) and the four pick
    // lists read from the settings.
    frmInvDetail();
    // Leaves its boxes' signals and key filters before its own part is gone: a box losing the
    // focus while the window is being destroyed must not reach this window's members.
    ~frmInvDetail() override;

    // The part number of the record this window appended last; "" when it has not appended since
    // it was filled, cleared or loaded.
    QString strCurrentPartNumber;

    QComboBox *Combo1() const { return m_combo[0]; }
    QComboBox *Combo2() const { return m_combo[1]; }
    QComboBox *Combo3() const { return m_combo[2]; }
    QComboBox *Combo4() const { return m_combo[3]; }
    QComboBox *Combo5() const { return m_combo[4]; }
    MaskEdBox *MaskEdBox1() const { return m_mask[0]; }
    MaskEdBox *MaskEdBox3() const { return m_mask[2]; }
    MaskEdBox *MaskEdBox6() const { return m_mask[5]; }
    // Field n (1 to 17), in field order.
    QWidget *field(int n) const { return m_fields[size_t(n - 1)]; }
    QPushButton *button(const QString &name) const;

    // The texts of the 17 fields, and filling them (as a double-click on a grid row does).
    QStringList fields() const;
    void setFields(const QStringList &texts);
    void ClearFields();

    void cmdSave_Click();
    // Asks first when the fields hold a record the user typed and has not saved (Save, Discard,
    // Cancel), so that a new record never throws one away unasked.
    void cmdAdd_Click();
    void cmdHelp_Click();
    void cmdExit_Click();

    // The main window is closing: the window unloads with it (storing its pick lists).
    static void closeWithMainWindow();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct PickList {
        QComboBox *box;
        const char16_t *object;
        const char16_t *section;
        const char16_t *prefix;
        bool sorted;
        int readCount;
    };

    void Form_Load();
    void Form_Unload();
    // Save Changes; false when a required field was missing and nothing was written.
    bool saveRecord();
    void comboKeyPress(PickList &list, QKeyEvent *event);
    PickList *pickListOf(QObject *box);

    std::array<QComboBox *, 5> m_combo{};
    std::array<MaskEdBox *, 6> m_mask{};
    std::array<QWidget *, kFields> m_fields{};
    std::array<PickList, 4> m_lists{};
    bool m_unloaded = false;
    // The user typed into a field since the fields were last filled, cleared or saved.
    bool m_typed = false;
};
