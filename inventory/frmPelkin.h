#pragma once

#include <QMainWindow>

// The inventory source editor's main window.
class frmPelkin : public QMainWindow {
    Q_OBJECT
public:
    explicit frmPelkin(QWidget *parent = nullptr);
};
