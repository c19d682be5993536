/*
 * Runs the single help window. A static QPointer holds the open window, and showKeywordSearch
 * either reuses it or builds a new one and loads its folder. Typing in the search box calls
 * findPartial and moves the index. The change of index row fills the topics list and chooses its
 * first topic. Enter, a double click or Display then shows that topic in a browser that reads
 * local files only when they are regular files.
 */
#include "components/help/HelpWindow.h"

#include "components/files/FileReading.h"
#include "components/help/Help.h"
#include "components/ui/Dialogs.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace help {

namespace {

// The QPointer becomes null when the window is deleted, including by being closed, so the next
// request builds a new window.
QPointer<HelpWindow> &window()
{
    static QPointer<HelpWindow> w;
    return w;
}

// A topic, or a picture in it, larger than this is not read.
constexpr qint64 MaxResourceSize = qint64(16) * 1024 * 1024;

// Shows topics read from regular files only: a link to a pipe or a device shows nothing instead
// of waiting on it or reading without end.
class TopicBrowser final : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

    QVariant loadResource(int type, const QUrl &name) override
    {
        // Relative names, such as pictures in a topic, are resolved against the topic now shown.
        const QUrl url = name.isRelative() ? source().resolved(name) : name;
        if (!url.isLocalFile()) {
            return QTextBrowser::loadResource(type, name);
        }
        const files::ReadResult read = files::readRegularFile(url.toLocalFile(), MaxResourceSize);
        // A failed read gives an empty QVariant, so the browser shows nothing for it.
        return read.ok() ? QVariant(read.bytes) : QVariant();
    }
};

} // namespace

namespace {

Qt::WindowFlags helpWindowFlags(const QWidget *owner)
{
    // With an owner the window is a dialog, which the window system keeps above the owner; without
    // one it is a window of its own.
    return (owner != nullptr ? Qt::Dialog : Qt::Window) | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
}

} // namespace

HelpWindow::HelpWindow(QWidget *owner)
    : QWidget(owner, helpWindowFlags(owner)), m_keyword(new QLineEdit(this)), m_list(new QListWidget(this)),
      m_topics(new QListWidget(this)), m_display(new QPushButton(u"&Display"_s, this)),
      m_browser(new TopicBrowser(this))
{
    setObjectName(u"HelpWindow"_s);
    setWindowTitle(ui::programTitle() + u" Help"_s);
    // Closing deletes the window, which clears the static pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    m_keyword->setObjectName(u"txtKeyword"_s);
    m_list->setObjectName(u"lstIndex"_s);
    m_topics->setObjectName(u"lstTopics"_s);
    m_display->setObjectName(u"cmdDisplay"_s);
    m_browser->setObjectName(u"txtTopic"_s);
    m_browser->setOpenExternalLinks(false);
    // The browser does not follow links itself; anchorClicked below decides where each one goes.
    m_browser->setOpenLinks(false);

    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto *prompt = new QLabel(u"&Type the first few letters of the word you're looking for:"_s, left);
    prompt->setWordWrap(true);
    prompt->setBuddy(m_keyword);
    leftLayout->addWidget(prompt);
    leftLayout->addWidget(m_keyword);
    leftLayout->addWidget(new QLabel(u"Click the index entry you want:"_s, left));
    leftLayout->addWidget(m_list, 3);
    leftLayout->addWidget(new QLabel(u"Topics found:"_s, left));
    leftLayout->addWidget(m_topics, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_display);
    leftLayout->addLayout(buttons);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(left);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({240, 480});
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(splitter);
    resize(760, 520);

    // Escape closes the window, wherever the keyboard is in it.
    auto *close = new QAction(this);
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    close->setShortcutContext(Qt::WindowShortcut);
    connect(close, &QAction::triggered, this, &QWidget::close);
    addAction(close);

    // textEdited fires only on typing, not on setText, which is why searchFor calls keywordEdited
    // itself.
    connect(m_keyword, &QLineEdit::textEdited, this, &HelpWindow::keywordEdited);
    connect(m_keyword, &QLineEdit::returnPressed, this, &HelpWindow::displaySelected);
    // Choosing row -1 also lands here, and topicsFor(-1) gives nothing, so the topics list
    // empties.
    connect(m_list, &QListWidget::currentRowChanged, this, &HelpWindow::keywordChosen);
    connect(m_list, &QListWidget::itemActivated, this, &HelpWindow::displaySelected);
    connect(m_topics, &QListWidget::itemActivated, this, &HelpWindow::displaySelected);
    connect(m_display, &QPushButton::clicked, this, &HelpWindow::displaySelected);
    connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        // Links between topics stay in the window; anything else opens on the desktop.
        const QString local = url.isRelative()    ? QFileInfo(m_folder + u'/' + url.path()).absoluteFilePath()
                              : url.isLocalFile() ? url.toLocalFile()
                                                  : QString();
        if (!local.isEmpty() && QFileInfo::exists(local)) {
            showTopic(local);
        } else if (!url.isRelative()) {
            ui::dialogs().openUrl(url);
        }
    });
}

bool HelpWindow::openFolder(const QString &folder)
{
    m_index.load(folder);
    if (m_index.isEmpty()) {
        return false;
    }
    // Stored absolute so that showKeywordSearch can compare it with the folder it is asked for.
    m_folder = QFileInfo(folder).absoluteFilePath();
    m_list->clear();
    m_list->addItems(m_index.keywords());
    return true;
}

void HelpWindow::searchFor(const QString &partial)
{
    m_keyword->setText(partial);
    keywordEdited(partial);
}

void HelpWindow::keywordEdited(const QString &text)
{
    if (text.trimmed().isEmpty()) {
        // Nothing asked for yet: the index stands at its top with no entry chosen.
        m_list->setCurrentRow(-1);
        m_list->scrollToTop();
        m_topics->clear();
        return;
    }
    // Never -1 here, since the index holds keywords whenever the window was opened on a folder.
    const int row = m_index.findPartial(text);
    if (row >= 0) {
        m_list->setCurrentRow(row);
        m_list->scrollToItem(m_list->item(row), QAbstractItemView::PositionAtTop);
    }
}

void HelpWindow::keywordChosen(int row)
{
    m_topics->clear();
    for (const HelpTopic &topic : m_index.topicsFor(row)) {
        auto *item = new QListWidgetItem(topic.title, m_topics);
        item->setData(Qt::UserRole, topic.path);
    }
    if (m_topics->count() > 0) {
        // The first topic is chosen, so Enter or Display shows it without a click.
        m_topics->setCurrentRow(0);
    }
}

void HelpWindow::displaySelected()
{
    // With no topic chosen, nothing happens.
    if (QListWidgetItem *item = m_topics->currentItem()) {
        showTopic(item->data(Qt::UserRole).toString());
    }
}

bool HelpWindow::displayContents()
{
    const int contents = m_index.contentsTopic();
    if (contents < 0) {
        return false;
    }
    showTopic(m_index.topics()[contents].path);
    return true;
}

QRect HelpWindow::place(const QRect &screen, const QSize &size)
{
    constexpr int Margin = 16;
    // Keeps a 16-pixel margin. For a free area of 0,0,1920×1080 and a size of 760×520: x =
    // 1919+1−16−760 = 1144, y = (1080−520)/2 = 280, so the right edge stands 16 pixels in from the
    // screen's edge. A window larger than the screen is shrunk to fit first.
    const QSize fitted = size.boundedTo(screen.size() - QSize(2 * Margin, 2 * Margin));
    return {QPoint(screen.right() + 1 - Margin - fitted.width(),
                   screen.top() + (screen.height() - fitted.height()) / 2),
            fitted};
}

void HelpWindow::showTopic(const QString &path)
{
    // Lets the browser find resources named relative to the help folder.
    m_browser->setSearchPaths({m_folder});
    m_browser->setSource(QUrl::fromLocalFile(path));
}

HelpWindow *openHelpWindow()
{
    return window().data();
}

bool hasHelp(const QString &helpFolder)
{
    // Loads a whole index only to see whether it has any topic.
    HelpIndex index;
    index.load(helpFolder);
    return !index.isEmpty();
}

bool showKeywordSearch(const QString &helpFolder, const QString &initialKeyword, QWidget *owner)
{
    QPointer<HelpWindow> &w = window();
    // A window is reused only for the same folder (compared as absolute paths) and the same owner;
    // otherwise a new one takes its place.
    if (w.isNull() || w->folder() != QFileInfo(helpFolder).absoluteFilePath() || w->parentWidget() != owner) {
        // Held in a unique_ptr, so a folder with no topic deletes the new window and leaves any
        // open one as it was.
        auto fresh = std::make_unique<HelpWindow>(owner);
        if (!fresh->openFolder(helpFolder)) {
            return false;
        }
        const QScreen *screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
        if (screen != nullptr) {
            fresh->setGeometry(HelpWindow::place(screen->availableGeometry(), fresh->size()));
        }
        // The old window goes only once the new one has loaded.
        delete w.data();
        w = fresh.release();
    }
    w->show();
    w->searchFor(initialKeyword); // once shown, so that the index scrolls to the entry
    if (initialKeyword.trimmed().isEmpty()) {
        // No keyword shows the contents topic; a keyword shows the first topic of the entry it
        // moved to.
        w->displayContents();
    } else {
        w->displaySelected();
    }
    w->raise();
    w->activateWindow();
    w->txtKeyword()->setFocus();
    return true;
}

void closeHelp()
{
    // With no window open the pointer is null, and deleting null does nothing.
    delete window().data();
}

} // namespace help
