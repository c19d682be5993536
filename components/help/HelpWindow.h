#pragma once

#include "components/help/HelpIndex.h"

#include <QWidget>

class QLineEdit;
class QListWidget;
class QPushButton;
class QTextBrowser;

namespace help {

// The help window: the keyword index on the left (a search box that moves the index to the first
// keyword beginning with what is typed, the index, the topics of the chosen keyword) and the
// topic shown on the right.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // With an owner, the window belongs to it: the window system keeps it above the owner.
    explicit HelpWindow(QWidget *owner = nullptr);

    // Where the help window opens on a screen whose free area is `screen`: at the right edge,
    // centred from top to bottom, so the owner's menus and tools stay in sight.
    static QRect place(const QRect &screen, const QSize &size);

    // Reads the topics of `folder`; false when it holds none.
    bool openFolder(const QString &folder);
    QString folder() const { return m_folder; }
    // Puts `partial` in the search box and moves the index to it.
    void searchFor(const QString &partial);
    // Shows the topic chosen in the topics list.
    void displaySelected();
    // Shows the contents topic; false when the folder has none.
    bool displayContents();

    const HelpIndex &index() const { return m_index; }
    QLineEdit *txtKeyword() const { return m_keyword; }
    QListWidget *lstIndex() const { return m_list; }
    QListWidget *lstTopics() const { return m_topics; }
    QPushButton *cmdDisplay() const { return m_display; }
    QTextBrowser *txtTopic() const { return m_browser; }

private:
    void keywordEdited(const QString &text);
    void keywordChosen(int row);
    void showTopic(const QString &path);

    HelpIndex m_index;
    QString m_folder;
    QLineEdit *m_keyword;
    QListWidget *m_list;
    QListWidget *m_topics;
    QPushButton *m_display;
    QTextBrowser *m_browser;
};

// The help window now open, or null.
HelpWindow *openHelpWindow();

} // namespace help
