#pragma once

#include <QFont>
#include <QObject>
#include <QString>

// The one common dialog of a control: Open, Save As and Font share it, and its settings and last
// results stay in it from one call to the next. Every dialog goes through the program's dialog seam.
class CommonDialog final : public QObject {
public:
    explicit CommonDialog(QObject *parent);

    // Settings, and the results of the last file dialog.
    QString fileName;  // in: the name proposed; out: the chosen file's full path
    QString fileTitle; // out: the chosen file's name without its folder
    QString filter;    // "Description|pattern|Description|pattern"
    QString defaultExt;
    QString initDir; // kept from one dialog to the next; empty leaves the dialog where it starts
    // Off (as the dialog starts), a cancel just returns false; on, it throws TrovelError 32755.
    bool cancelError = false;
    // In: what the font dialog shows; out: what was chosen. Starts with the application's font.
    QFont font;

    // True when the user chose; false for a cancel while cancelError is off.
    bool showOpen();
    bool showSave();
    bool showFont();

private:
    bool cancelled() const;
    void takeFile(const QString &path);
};
