/*
 * Spelling support for the letter window. SpellCheckSession walks the document's words from a
 * position, skips text inside merge fields and words on its ignore list, and stops at each word
 * the checker rejects. SpellCheckDialog drives one session: each button acts on the current word,
 * then asks for the next stop, and the dialog accepts itself when none is left. frmCorrections is
 * F7's pick-list. LetterSpelling ties both to the rich-text control, building a fresh session for
 * each check, and restarting a single-shot timer on every Change so that the word at the caret is
 * prepared once the caret rests.
 */
#include "letter/LetterSpelling.h"

#include "components/richtext/RichTextControl.h"
#include "components/richtext/RichTextDocument.h"
#include "components/spell/SpellChecker.h"
#include "components/ui/Dialogs.h"
#include "shell/common/AppContext.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBlock>
#include <QTextFragment>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using richtext::RichTextControl;

namespace letter {
namespace {

// How long the caret rests before the suggestions for its word are worked out ahead.
constexpr int RestMs = 150;

} // namespace

// --- The walk over the letter ---

SpellCheckSession::SpellCheckSession(RichTextControl &control, spell::SpellChecker &checker,
                                     const QStringList &ownWords)
    : m_control(control), m_checker(checker), m_ignored(ownWords.begin(), ownWords.end()),
      m_walk(*control.document())
{
}

// The placeholders of merge fields are not words of the letter. A paragraph's fields are read
// once, when the walk enters it.
bool SpellCheckSession::inMergeField(const spell::WordSpan &word)
{
    // The field spans are cached per block number, and entering another paragraph rebuilds them
    // from that block's fragments.
    const QTextBlock &block = m_walk.block();
    if (block.blockNumber() != m_fieldsBlock) {
        m_fieldsBlock = block.blockNumber();
        m_fields.clear();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // A fragment whose format carries a positive tag number counts as a merge field. Its
            // span is stored as document positions from its start up to, but not including, its
            // end.
            if (fragment.charFormat().intProperty(richtext::TagNumberProperty) > 0) {
                m_fields.emplace_back(fragment.position(), fragment.position() + fragment.length());
            }
        }
    }
    // Only the word's start is tested, so a word that begins inside a field is skipped even if it
    // runs past the field's end.
    return std::any_of(m_fields.begin(), m_fields.end(), [&](const auto &field) {
        return word.start >= field.first && word.start < field.second;
    });
}

std::optional<spell::WordSpan> SpellCheckSession::nextUnknown(int from, bool counted)
{
    // Words are taken one after another until one fails the check; reaching the end of the letter
    // gives nullopt.
    while (auto word = m_walk.next(from)) {
        from = word->end;
        if (inMergeField(*word)) {
            continue;
        }
        // Only findNext counts words. prepareNext's look-ahead passes false, so the same words are
        // not counted twice.
        m_checked += counted ? 1 : 0;
        // Ignored words, whether the merged-in words or those from Ignore All, are matched
        // exactly, case included, before the dictionary is asked.
        if (!m_ignored.contains(word->text) && !m_checker.check(word->text)) {
            return word;
        }
    }
    return std::nullopt;
}

bool SpellCheckSession::findNext()
{
    // The search starts at the end of the last stop, so Ignore simply moves on past the word.
    const auto word = nextUnknown(m_position, true);
    if (!word) {
        // With no current word, suggestions() gives an empty list and change() does nothing.
        m_word = {};
        return false;
    }
    m_word = *word;
    m_position = word->end;
    // The word is shown selected: one move of the caret, so the view follows it once.
    m_control.setSelection(word->start, word->end - word->start);
    return true;
}

void SpellCheckSession::prepareNext()
{
    // The look-ahead neither moves m_position nor changes the selection; the word it finds is only
    // handed to the checker to prepare.
    if (const auto ahead = nextUnknown(m_position, false)) {
        m_checker.prepare(ahead->text);
    }
}

QStringList SpellCheckSession::suggestions() const
{
    return m_word.text.isEmpty() ? QStringList() : m_checker.suggest(m_word.text);
}

void SpellCheckSession::change(const QString &replacement)
{
    // With no current word, or a replacement equal to it, the letter is left untouched and the
    // walk goes on after the word.
    if (m_word.text.isEmpty() || replacement == m_word.text) {
        return;
    }
    m_control.setSelectionStart(m_word.start);
    m_control.setSelectionLength(m_word.end - m_word.start);
    m_control.setSelectedText(replacement);
    // The walk resumes just after the new text. For example, "teh" at 10–13 changed to "the"
    // resumes at 13, while "their" would resume at 15.
    m_position = m_word.start + int(replacement.size());
    // The edit shifts document positions, so the walk and the cached field spans are discarded. -1
    // matches no block number.
    m_walk.restart();
    m_fieldsBlock = -1;
}

// Ignore keeps no state, because findNext already resumes past the word.
void SpellCheckSession::ignore() {}

void SpellCheckSession::ignoreAll()
{
    // The ignore list lives only as long as the session, while add() hands the word to the
    // checker.
    m_ignored.insert(m_word.text);
}

void SpellCheckSession::add()
{
    m_checker.add(m_word.text);
}

// --- The spelling check's dialog ---

SpellCheckDialog::SpellCheckDialog(SpellCheckSession &session, QWidget *parent)
    : QDialog(parent), m_session(session)
{
    // The constructor ends by showing the session's current word, so the caller must have had
    // findNext succeed first.
    setObjectName(u"frmSpellCheck"_s);
    setWindowTitle(u"Spelling"_s);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setModal(true);
    auto *grid = new QGridLayout(this);
    auto *notFound = new QLabel(u"Not in Dictionary:"_s, this);
    m_word = new QLineEdit(this);
    m_word->setObjectName(u"txtWord"_s);
    notFound->setBuddy(m_word);
    auto *suggestions = new QLabel(u"Suggestions:"_s, this);
    m_list = new QListWidget(this);
    m_list->setObjectName(u"lstSuggestions"_s);
    suggestions->setBuddy(m_list);
    grid->addWidget(notFound, 0, 0);
    grid->addWidget(m_word, 1, 0);
    grid->addWidget(suggestions, 2, 0);
    grid->addWidget(m_list, 3, 0);
    auto *buttons = new QVBoxLayout();
    auto button = [&](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    m_change = button(u"cmdChange"_s, u"&Change"_s);
    QPushButton *ignore = button(u"cmdIgnore"_s, u"&Ignore"_s);
    QPushButton *ignoreAll = button(u"cmdIgnoreAll"_s, u"I&gnore All"_s);
    QPushButton *add = button(u"cmdAdd"_s, u"&Add"_s);
    buttons->addStretch();
    QPushButton *cancel = button(u"cmdCancel"_s, u"Cancel"_s);
    // No button is auto-default, so Enter always triggers Change.
    m_change->setDefault(true);
    grid->addLayout(buttons, 1, 1, 3, 1);
    grid->setColumnStretch(0, 1);
    resize(380, 280);

    // Choosing a suggestion copies it into the box. The empty text sent when the list is cleared
    // is ignored, so the box keeps the word.
    connect(m_list, &QListWidget::currentTextChanged, m_word, [this](const QString &text) {
        if (!text.isEmpty()) {
            m_word->setText(text);
        }
    });
    // Double-clicking a suggestion acts as Change with that suggestion.
    connect(m_list, &QListWidget::itemDoubleClicked, m_change, &QPushButton::click);
    connect(m_change, &QPushButton::clicked, this, [this] {
        m_session.change(m_word->text());
        next();
    });
    connect(ignore, &QPushButton::clicked, this, [this] {
        m_session.ignore();
        next();
    });
    connect(ignoreAll, &QPushButton::clicked, this, [this] {
        m_session.ignoreAll();
        next();
    });
    connect(add, &QPushButton::clicked, this, [this] {
        m_session.add();
        next();
    });
    // Cancel rejects the dialog and leaves m_finished false, so checkLetter shows no completion
    // message.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    showWord();
}

void SpellCheckDialog::showWord()
{
    m_list->clear();
    // The list is refilled for each stop from the session's current word.
    m_list->addItems(m_session.suggestions());
    // No suggestion is chosen ahead: the box shows the word not found, and Change keeps it.
    m_word->setText(m_session.word());
    m_word->setFocus();
    m_word->selectAll();
    // The next stop's suggestions are prepared only after this stop is on screen.
    m_session.prepareNext();
}

void SpellCheckDialog::next()
{
    if (m_session.findNext()) {
        showWord();
        return;
    }
    // The walk ran out of words: the dialog is marked finished and closes with accept.
    m_finished = true;
    accept();
}

// --- F7's suggestions ---

frmCorrections::frmCorrections(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"frmCorrections"_s);
    setWindowTitle(u"Spelling Suggestions"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    // The window has a fixed size, and its controls are placed at fixed geometry rather than by a
    // layout.
    setFixedSize(312, 209);
    m_list = new QListWidget(this);
    m_list->setObjectName(u"lstCorrections"_s);
    m_list->setGeometry(8, 8, 297, 160);
    auto *replace = new QPushButton(u"&Replace"_s, this);
    replace->setObjectName(u"cmdReplace"_s);
    replace->setGeometry(8, 176, 89, 25);
    replace->setDefault(true);
    auto *cancel = new QPushButton(u"&Cancel"_s, this);
    cancel->setObjectName(u"cmdCancel"_s);
    cancel->setGeometry(224, 176, 81, 25);
    // Replace with no current item still accepts, but m_chosen stays empty, which the caller
    // treats like Cancel.
    connect(replace, &QPushButton::clicked, this, [this] {
        if (QListWidgetItem *item = m_list->currentItem()) {
            m_chosen = item->text();
        }
        accept();
    });
    connect(m_list, &QListWidget::itemDoubleClicked, replace, &QPushButton::click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString frmCorrections::ShowSuggestions(const QStringList &suggestions)
{
    m_list->addItems(suggestions);
    m_list->setCurrentRow(0);
    // m_chosen is cleared before the window is shown, so a cancelled window returns empty text.
    m_chosen.clear();
    exec();
    return m_chosen;
}

// --- The letter window's commands ---

LetterSpelling::LetterSpelling(QWidget *window, RichTextControl *control)
    : QObject(window), m_window(window), m_control(control), m_rest(new QTimer(this))
{
    // The words the user adds are kept beside the program's settings for later runs.
    spell::setUserWordsFile(AppContext::instance().settingsFolder() + u"/userwords.txt"_s);
    // Because every Change restarts the single-shot timer, it fires only once the caret has rested
    // for RestMs without moving.
    m_rest->setSingleShot(true);
    m_rest->setInterval(RestMs);
    connect(m_control, &RichTextControl::Change, m_rest, qOverload<>(&QTimer::start));
    connect(m_rest, &QTimer::timeout, this, [this] {
        if (spell::SpellChecker *checker = spell::checker()) {
            checker->prepare(wordAtCaret());
        }
    });
}

QString LetterSpelling::wordAtCaret() const
{
    // A caret inside a merge field offers no word.
    if (m_control->TagNumber() != 0) {
        return {};
    }
    const int length = m_control->SelectionLength();
    if (length == 0) {
        const auto word = spell::wordAt(*m_control->document(), m_control->SelectionStart());
        return word ? word->text : QString();
    }
    // A selection longer than a word is not asked about.
    return length <= 100 ? m_control->SelectedText().trimmed() : QString();
}

bool LetterSpelling::available() const
{
    return spell::checker() != nullptr;
}

void LetterSpelling::suggestForSelection()
{
    spell::SpellChecker *checker = spell::checker();
    // The command does nothing without a dictionary, or when the caret is in a merge field.
    if (checker == nullptr || m_control->TagNumber() != 0) {
        return;
    }
    // With nothing selected, the word at the caret is selected first so that the replacement lands
    // on it.
    if (m_control->SelectionLength() == 0) {
        const auto word = spell::wordAt(*m_control->document(), m_control->SelectionStart());
        if (!word) {
            return;
        }
        m_control->setSelection(word->start, word->end - word->start);
    }
    const QString selected = m_control->SelectedText();
    const QString word = selected.trimmed();
    if (word.isEmpty()) {
        return;
    }
    const QStringList suggestions = checker->suggest(word);
    // When the dictionary has no suggestions, no window is shown.
    if (suggestions.isEmpty()) {
        return;
    }
    frmCorrections window(m_window);
    const QString chosen = window.ShowSuggestions(suggestions);
    if (chosen.isEmpty()) {
        return;
    }
    // The blanks around the word in the selection stay where they are.
    const qsizetype lead = selected.indexOf(word);
    // For example, a selection of " teh " has the word "teh" at lead 1, and choosing "the" writes
    // " the ".
    m_control->setSelectedText(selected.left(lead) + chosen + selected.mid(lead + word.size()));
}

void LetterSpelling::checkLetter(const QString &ownText)
{
    spell::SpellChecker *checker = spell::checker();
    if (checker == nullptr) {
        return;
    }
    // The words of the merged-in text become the session's ignore list.
    SpellCheckSession session(*m_control, *checker, spell::wordsOf(ownText));
    bool finished = true;
    // When the first search finds nothing, no dialog is shown and the completion message appears
    // at once.
    if (session.findNext()) {
        SpellCheckDialog dialog(session, m_window);
        dialog.exec();
        finished = dialog.finished();
    }
    if (finished) {
        ui::msgBox(u"The spelling check is complete."_s, ui::Buttons::OK, ui::Icon::Information);
    }
}

} // namespace letter
