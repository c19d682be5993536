#pragma once

#include "components/spell/TextWords.h"

#include <QDialog>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;
class QWidget;

namespace richtext {
class RichTextControl;
}
namespace spell {
class SpellChecker;
}

namespace letter {

// The spelling check of a letter: walks its words from the start, stops at each word the
// dictionary does not know (selecting it in the letter) and changes it in place, so that the
// letter keeps its fonts, colours, paragraphs, pictures and merge fields. Words inside merge
// fields are not checked.
class SpellCheckSession final {
public:
    // `ownWords` are right as they stand (the client's names and address the letter was merged
    // with): the check passes over them.
    SpellCheckSession(richtext::RichTextControl &control, spell::SpellChecker &checker,
                      const QStringList &ownWords = {});

    // Moves to the next word not in the dictionary and selects it; false when none is left.
    bool findNext();
    QString word() const { return m_word.text; }
    QStringList suggestions() const;

    // Puts `replacement` in place of the word (in the word's own format), then goes on after it;
    // the word itself leaves the letter as it was.
    void change(const QString &replacement);
    void ignore();
    void ignoreAll();
    // Adds the word to the user's own words.
    void add();
    // Words checked so far.
    int wordsChecked() const { return m_checked; }
    // Lets the dictionary work out the suggestions for the stop after this one while the user
    // reads this one.
    void prepareNext();

private:
    // The next word at or after `from` that is not in the dictionary (nor ignored), outside merge
    // fields; `counted` words checked on the way are added to wordsChecked.
    std::optional<spell::WordSpan> nextUnknown(int from, bool counted);
    bool inMergeField(const spell::WordSpan &word);

    richtext::RichTextControl &m_control;
    spell::SpellChecker &m_checker;
    spell::WordSpan m_word;
    int m_position = 0;
    int m_checked = 0;
    QSet<QString> m_ignored;
    // The walk over the letter's words, and the merge fields of the paragraph it is in.
    spell::WordWalk m_walk;
    int m_fieldsBlock = -1;
    std::vector<std::pair<int, int>> m_fields;
};

// The modal spelling check: the word not in the dictionary, the dictionary's suggestions, and
// Change, Ignore, Ignore All, Add and Cancel. The box under "Not in Dictionary:" shows the word
// as the letter has it until the user picks a suggestion or types there; Change (the default)
// writes what the box holds.
class SpellCheckDialog final : public QDialog {
    Q_OBJECT
public:
    SpellCheckDialog(SpellCheckSession &session, QWidget *parent);

    QLineEdit *txtWord() const { return m_word; }
    QListWidget *lstSuggestions() const { return m_list; }
    // True when the walk reached the letter's end (not cancelled).
    bool finished() const { return m_finished; }

private:
    void showWord();
    void next();

    SpellCheckSession &m_session;
    QLineEdit *m_word;
    QListWidget *m_list;
    QPushButton *m_change;
    bool m_finished = false;
};

// The "Spelling Suggestions" window of F7: the dictionary's words for the selection; Replace
// writes the chosen one in its place.
class frmCorrections final : public QDialog {
    Q_OBJECT
public:
    explicit frmCorrections(QWidget *parent);

    QListWidget *lstCorrections() const { return m_list; }
    // Fills the list, selects its first entry and shows the window modally. The chosen word, or ""
    // when the window was cancelled.
    QString ShowSuggestions(const QStringList &suggestions);

private:
    QListWidget *m_list;
    QString m_chosen;
};

// The letter window's spelling commands: F7's suggestions and the spelling check.
class LetterSpelling final : public QObject {
    Q_OBJECT
public:
    LetterSpelling(QWidget *window, richtext::RichTextControl *control);

    // A dictionary was found.
    bool available() const;
    // F7: suggestions for the selection, or for the word at the caret when nothing is selected.
    void suggestForSelection();
    // Edit > SpellCheck; the words of `ownText` (what the letter was merged with) are not offered
    // for change.
    void checkLetter(const QString &ownText = {});
    // The window is closing.
    void release() {}

private:
    // The word F7 would offer suggestions for; empty when there is none.
    QString wordAtCaret() const;

    QWidget *m_window;
    richtext::RichTextControl *m_control;
    // Restarted by every move of the caret: when the caret rests, the dictionary works out the
    // suggestions for the word there, so that F7 shows them at once.
    QTimer *m_rest;
};

} // namespace letter
