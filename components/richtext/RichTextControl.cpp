/*
 * Runs a rich-text editor built on QTextEdit and gives it a property-style interface for the
 * selection, fonts, indents, tabs, page width, merge fields and files. It reports activity through
 * the Change, StateChanged, KeyDown, Click and PartsNotKept signals. Edits the control makes on
 * its own run inside a Silence guard, which swallows the document's step-by-step notifications;
 * one emitChange of the right kind follows, and NotifyOnReturn raises StateChanged after each
 * property writer. A whole-letter selection of a long letter is held in m_wholeSelected instead of
 * being shown, and selection() builds a cursor over it when an edit needs one. Before text,
 * formats or files enter the letter, its height, fonts and table cells are bounded, and a
 * whole-letter load swaps in a fresh document only once it passes.
 */
#include "components/richtext/RichTextControl.h"

#include "components/basic/BasicError.h"
#include "components/files/FileReading.h"
#include "components/files/FileWriting.h"
#include "components/richtext/EmbeddedObject.h"
#include "components/richtext/LayoutBound.h"
#include "components/richtext/RtfReader.h"
#include "components/richtext/RtfWriter.h"
#include "components/ui/Dialogs.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextImageFormat>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace richtext {
namespace {

// The type written for copied selections and the first one looked for when pasting; RtfMimeAlt is
// read only when RtfMime is absent.
const QString RtfMime = u"text/rtf"_s;
const QString RtfMimeAlt = u"application/rtf"_s;

// Whether a format carries a merge field's mark or a layout's break, which typed text never takes.
bool marked(const QTextCharFormat &format)
{
    // typeIn uses this to decide whether the caret's format must be cleaned before typed text goes
    // in.
    return format.hasProperty(TagNumberProperty) || format.hasProperty(LayoutBreakProperty);
}

// Whether a key puts text or a paragraph mark into the letter, as the editor takes keys: a
// printable character, a tab, Return or Enter; not a shortcut.
bool typesText(const QKeyEvent &event)
{
    // The keypad flag is dropped so that keypad Enter and keypad digits count like the main keys.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    // Return and Enter make a paragraph mark only when pressed bare or with Shift; with other
    // modifiers they go to the editor as keys that type nothing.
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) {
        return modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier;
    }
    // Ctrl and Ctrl+Shift combinations count as shortcuts even when the event carries text, such
    // as a control character.
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
        return false;
    }
    // Other_Format takes in invisible marks such as zero-width joiners, and a high surrogate
    // starts a character outside the basic plane, which the first QChar alone would not show as
    // printable.
    const QString text = event.text();
    return !text.isEmpty() && (text.at(0).isPrint() || text.at(0) == u'\t' ||
                               text.at(0).category() == QChar::Other_Format || text.at(0).isHighSurrogate());
}

// Drops every mark that ties a format to a merge field, its serial or a layout break. For an image
// format it also drops the object type, name and size, so the result can carry plain text; for
// example, text pasted at a picture gets the picture's font without itself becoming an image.
QTextCharFormat withoutTag(QTextCharFormat format)
{
    format.clearProperty(TagNumberProperty);
    format.clearProperty(TagSerialProperty);
    format.clearProperty(LayoutBreakProperty);
    if (format.isImageFormat()) {
        format.clearProperty(QTextFormat::ObjectType);
        format.clearProperty(QTextFormat::ImageName);
        format.clearProperty(QTextFormat::ImageWidth);
        format.clearProperty(QTextFormat::ImageHeight);
    }
    return format;
}

// Inserts plain text: CR LF, CR or LF start a new paragraph, a vertical tab is a line break.
void insertLines(QTextCursor &cursor, const QString &text, const QTextCharFormat &format)
{
    // Characters are collected in `line` and inserted in runs, so each stretch of a paragraph goes
    // in with one insertText call.
    QString line;
    auto flush = [&] {
        if (!line.isEmpty()) {
            cursor.insertText(line, format);
            line.clear();
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // For "a\r\nb" the CR and LF together make one paragraph mark, giving the paragraphs "a"
        // and "b"; "a\n\nb" gives an empty paragraph between them.
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
            flush();
            // The new paragraph copies the current block format and uses `format` for its mark, so
            // indents and alignment carry over to the following lines.
            cursor.insertBlock(cursor.blockFormat(), format);
        } else if (c == QChar(11)) {
            // QChar(11) is the vertical tab; in a QTextDocument a line separator breaks the line
            // inside the same paragraph.
            line += QChar::LineSeparator;
        } else {
            line += c;
        }
    }
    flush();
}

// The key code of a Qt key, as KeyDown numbers keys (F7 = 118, A = 65).
int keyDownCode(const QKeyEvent *event)
{
    // The Qt codes of letters and digits equal their uppercase ASCII values, which these key codes
    // use as well.
    const int key = event->key();
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
        return key;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        // The function keys run in sequence in both numberings: F7 is Key_F1 plus 6, which gives
        // 112 + 6 = 118.
        return 112 + (key - Qt::Key_F1);
    }
    // The shifted and unshifted symbols of one physical key share a code, so ';' and ':' both give
    // 186.
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return 186;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return 187;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 188;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return 189;
    case Qt::Key_Period:
    case Qt::Key_Greater: return 190;
    case Qt::Key_Slash:
    case Qt::Key_Question: return 191;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 219;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return 220;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 221;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return 222;
    default: return 255; // a key without a code of its own
    }
}

// These are the codes TabAlignment reports and setTabAlignment and TabAdd take: 0 left, 1 centre,
// 2 right, 3 delimiter. tabType turns any other number into a left tab, so the two functions undo
// each other for 0 to 3.
int tabAlignmentCode(QTextOption::TabType type)
{
    switch (type) {
    case QTextOption::CenterTab: return 1;
    case QTextOption::RightTab: return 2;
    case QTextOption::DelimiterTab: return 3;
    case QTextOption::LeftTab: break;
    }
    return 0;
}

QTextOption::TabType tabType(int code)
{
    switch (code) {
    case 1: return QTextOption::CenterTab;
    case 2: return QTextOption::RightTab;
    case 3: return QTextOption::DelimiterTab;
    default: return QTextOption::LeftTab;
    }
}

// A cursor over a range, made without asking the layout where the caret would stand.
QTextCursor rangeCursor(QTextDocument *document, int start, int end)
{
    // The cursor is detached from the editor, so setting it neither moves the visible caret nor
    // scrolls; the anchor is at start and the position at end.
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.endEditBlock();
    return cursor;
}

void prepareDocument(QTextDocument &document, const PageSetup &setup)
{
    // The letter, a freshly loaded document and the scratch documents roomFor builds all get these
    // defaults, so they are measured and laid out alike. The tab distance is held at 15 twips or
    // more, so a zero or negative defaultTab never reaches the layout.
    document.setDefaultFont(QFont(u"Times New Roman"_s, 12));
    document.setDocumentMargin(4);
    QTextOption option = document.defaultTextOption();
    option.setTabStopDistance(twipsToUnits(std::max(15, setup.defaultTab)));
    document.setDefaultTextOption(option);
    document.setUndoRedoEnabled(true);
}

// Guards a change the control makes on its own: it raises one `Change` of its own kind instead
// of the text notifications of every step.
struct Silence {
    // A counter rather than a flag lets guards nest. ClearDocument's guard stays in force while
    // the updateTabsEverywhere it reaches adds its own, and the control stays quiet until both
    // have ended.
    explicit Silence(int &counter) : m_counter(counter) { ++m_counter; }
    ~Silence() { --m_counter; }
    int &m_counter;
};

// Raises StateChanged when a property's writer returns, whichever way it returns.
struct NotifyOnReturn {
    explicit NotifyOnReturn(RichTextControl *control) : m_control(control) {}
    // Because the signal is raised in a destructor, it also follows early returns, such as a font
    // size that setSelectionFontSize refuses.
    ~NotifyOnReturn() { emit m_control->StateChanged(); }
    NotifyOnReturn(const NotifyOnReturn &) = delete;
    NotifyOnReturn &operator=(const NotifyOnReturn &) = delete;
    RichTextControl *m_control;
};

} // namespace

RichTextControl::RichTextControl(QWidget *parent) : QTextEdit(parent)
{
    setAcceptRichText(true);
    // The document's defaults come from the initial page setup. contentsChange feeds ChangeText,
    // caret moves feed ChangeParagraph and horizontal scrolling feeds ChangeScroll.
    prepareDocument(*document(), m_pageSetup);
    connect(document(), &QTextDocument::contentsChange, this, &RichTextControl::onContentsChange);
    connect(this, &QTextEdit::cursorPositionChanged, this, &RichTextControl::onCursorPositionChanged);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &RichTextControl::onHorizontalScroll);
    // Each of these editor signals is passed on as StateChanged, so a host that shows the
    // properties refreshes after any edit, caret move, selection, format change or scroll.
    for (auto changed :
         {&QTextEdit::textChanged, &QTextEdit::cursorPositionChanged, &QTextEdit::selectionChanged}) {
        connect(this, changed, this, &RichTextControl::StateChanged);
    }
    connect(this, &QTextEdit::currentCharFormatChanged, this, &RichTextControl::StateChanged);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &RichTextControl::StateChanged);
    setBorderStyle(m_borderStyle);
    // The wrap follows the page setup's text width rather than the widget's width, so resizing the
    // window never reflows the letter.
    applyWrapWidth();
}

RichTextControl::~RichTextControl() = default;

// Reports the kind of change, 1 for an edit of the letter or 0 for a mere move, and the caret's
// position; nothing is sent while any Silence guard is alive.
void RichTextControl::emitChange(int kind, bool edited)
{
    if (m_silent > 0) {
        return;
    }
    emit Change(kind, edited ? 1 : 0, textCursor().position());
}

void RichTextControl::onContentsChange(int, int removed, int added)
{
    // A notification that removes and adds nothing changes no text and is not reported.
    if (m_silent > 0 || (removed == 0 && added == 0)) {
        return;
    }
    emitChange(ChangeText, true);
}

// What is typed is the letter's own text, never a merge field's, whatever put the caret at a
// field's start or end. The editor gives typed text the format of the character before the caret
// (at a paragraph's start, the one after it), which there is the field's; a format set for typing
// lasts only until the caret is put again, even where a key leaves it in place (End at a line's
// end, Home at its start). So the format is made right just before the text goes in: the
// typing format loses the field's mark (and a layout break's). Text that replaces a selection takes
// the format of the caret's side of it, so a selection next to a field, or ending in one, is
// removed first, in one step with the typing. `insert` puts the text in.
void RichTextControl::typeIn(const std::function<void()> &insert)
{
    QTextCursor cursor = textCursor();
    // In a read-only control, or where the caret's format carries no mark, the key is handled as
    // the editor would handle it anyway.
    if (isReadOnly() || !marked(cursor.charFormat())) {
        insert();
        return;
    }
    const bool replaces = cursor.hasSelection();
    if (replaces) {
        // The edit block makes the removal and the typing a single undo step.
        cursor.beginEditBlock();
        cursor.removeSelectedText();
    }
    // The cleaned format is set on a cursor without a selection and handed to the editor, which
    // uses it for the next character that is typed.
    cursor.setCharFormat(withoutTag(cursor.charFormat()));
    setTextCursor(cursor);
    insert();
    if (replaces) {
        cursor.endEditBlock();
    }
}

void RichTextControl::onCursorPositionChanged()
{
    if (m_silent > 0) {
        return;
    }
    // Any caret move ends a held whole-letter selection, since the editor's own cursor now stands
    // for the selection again.
    m_wholeSelected = false;
    const QTextCursor cursor = textCursor();
    const int block = cursor.blockNumber();
    // ChangeParagraph is raised once on entering another paragraph, not on each move within one;
    // m_lastBlock keeps the paragraph last reported.
    if (block != m_lastBlock) {
        m_lastBlock = block;
        emitChange(ChangeParagraph, false);
    }
}

void RichTextControl::onHorizontalScroll()
{
    emitChange(ChangeScroll, false);
}

// Each change of the wrap lays the document out anew: only a real change is made.
void RichTextControl::applyWrapWidth()
{
    // Wrapping at a fixed pixel width is what makes the width below a width in layout units.
    if (lineWrapMode() != QTextEdit::FixedPixelWidth) {
        setLineWrapMode(QTextEdit::FixedPixelWidth);
    }
    // The text width is widened by the document margin on both sides so that the text itself wraps
    // at docWidth; with the 4-unit margin, a text width of 600 units wraps at 608. The width is
    // held at 1 or more.
    const int width =
        std::max(1, int(std::lround(twipsToUnits(m_pageSetup.docWidth) + 2 * document()->documentMargin())));
    if (lineWrapColumnOrWidth() != width) {
        setLineWrapColumnOrWidth(width);
    }
}

void RichTextControl::setPageSetup(const PageSetup &setup)
{
    // Compared before m_pageSetup is overwritten; the paragraphs' tab stops are rebuilt only when
    // the default tab really changed.
    const bool newTab = setup.defaultTab != m_pageSetup.defaultTab;
    m_pageSetup = setup;
    QTextOption option = document()->defaultTextOption();
    option.setTabStopDistance(twipsToUnits(std::max(15, setup.defaultTab)));
    document()->setDefaultTextOption(option);
    applyWrapWidth();
    if (newTab) {
        updateTabsEverywhere();
    }
}

// The layout's tab positions depend on the default tab distance wherever a paragraph's first line
// does not start at the text's edge.
void RichTextControl::updateTabsEverywhere()
{
    // The rebuild is the control's own work, so its per-paragraph format changes raise no Change.
    const Silence silence(m_silent);
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        // A paragraph with no tab stops of its own whose first line starts at the text's edge
        // needs no rebuild.
        if (!format.hasProperty(TabStopsProperty) && format.leftMargin() + format.textIndent() == 0) {
            continue;
        }
        updateLayoutTabs(format, m_pageSetup.defaultTab);
        // Only paragraphs whose format really changed are written back.
        if (format != block.blockFormat()) {
            cursor.setPosition(block.position());
            cursor.setBlockFormat(format);
        }
    }
    cursor.endEditBlock();
}

// ---- selection ---------------------------------------------------------------------------------

int RichTextControl::SelectionStart() const
{
    // While the whole letter is held, the start is 0 wherever the editor's caret stands.
    return m_wholeSelected ? 0 : textCursor().selectionStart();
}

void RichTextControl::setSelectionStart(int position)
{
    const NotifyOnReturn notify(this);
    m_wholeSelected = false;
    QTextCursor cursor = textCursor();
    // The last valid position is characterCount() - 1, since the count includes the final
    // paragraph mark; the letter "abc" has a count of 4 and positions 0 to 3.
    cursor.setPosition(std::clamp(position, 0, document()->characterCount() - 1));
    setTextCursor(cursor);
}

int RichTextControl::SelectionLength() const
{
    // selection() includes a held whole-letter selection, so the length then spans the whole
    // letter.
    const QTextCursor cursor = selection();
    return cursor.selectionEnd() - cursor.selectionStart();
}

void RichTextControl::setSelectionLength(int length)
{
    const NotifyOnReturn notify(this);
    const int start = SelectionStart();
    const int last = document()->characterCount() - 1;
    // A negative length counts as 0, and ToEnd or more selects to the end. For example, start 5
    // and length 10 in a letter whose last position is 8 gives end 8.
    const int end = length >= ToEnd ? last : std::clamp(start + std::max(0, length), start, last);
    if (start == 0 && end == last && last >= LongLetter) {
        // Showing this selection would lay the whole letter out first: it is held instead.
        m_wholeSelected = true;
        return;
    }
    selectRange(start, end);
}

void RichTextControl::setSelection(int start, int length)
{
    const int last = document()->characterCount() - 1;
    start = std::clamp(start, 0, last);
    const int end = length >= ToEnd ? last : std::clamp(start + std::max(0, length), start, last);
    // A whole selection of a long letter goes through the two property writers, so it is held the
    // same way; each writer also raises StateChanged.
    if (start == 0 && end == last && last >= LongLetter) {
        setSelectionStart(0);
        setSelectionLength(ToEnd); // held, not shown (see SelectionStart)
        return;
    }
    selectRange(start, end);
}

// An edit on a held selection gets a detached cursor over the whole letter; otherwise the editor's
// own cursor is returned.
QTextCursor RichTextControl::selection() const
{
    if (m_wholeSelected) {
        return rangeCursor(document(), 0, document()->characterCount() - 1);
    }
    return textCursor();
}

// The anchor goes at start and the caret at end, so an end before the start selects backwards. The
// held whole selection is dropped because the editor's cursor shows the selection again.
void RichTextControl::selectRange(int start, int end)
{
    m_wholeSelected = false;
    QTextCursor cursor = textCursor();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

QString RichTextControl::SelectedText() const
{
    // A held selection reads the text of the whole document instead of the editor cursor's
    // selection.
    return m_wholeSelected ? plainText(*document()) : plainText(textCursor());
}

void RichTextControl::setSelectedText(const QString &text)
{
    const NotifyOnReturn notify(this);
    QTextCursor cursor = selection();
    // The replacement takes the format of the selection's caret side, cleaned of marks, so
    // replacing a field's text gives plain letter text.
    const QTextCharFormat format = withoutTag(cursor.charFormat());
    {
        // The removal and the insertion form one undo step and raise a single ChangeText below
        // instead of one report per step.
        const Silence silence(m_silent);
        cursor.beginEditBlock();
        cursor.removeSelectedText();
        insertLines(cursor, text, format);
        cursor.endEditBlock();
        setTextCursor(cursor);
    }
    // The found field is no longer the selection, so TagNumber reports 0 until findNextTag finds a
    // field again.
    m_fieldNumber = 0;
    emitChange(ChangeText, true);
}

QString RichTextControl::Text() const
{
    return plainText(*document());
}

void RichTextControl::setText(const QString &text)
{
    const NotifyOnReturn notify(this);
    const QTextCharFormat format = withoutTag(currentCharFormat());
    {
        const Silence silence(m_silent);
        QTextCursor cursor(document());
        cursor.beginEditBlock();
        // Selecting from 0 to the last position takes in every paragraph, so the whole letter is
        // removed.
        cursor.setPosition(document()->characterCount() - 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        // The empty paragraph that is left gets a default block format, so no indent, alignment or
        // tab stops of the old letter carry over to the new text.
        cursor.setBlockFormat(QTextBlockFormat());
        cursor.setBlockCharFormat(format);
        insertLines(cursor, text, format);
        cursor.endEditBlock();
        // The caret ends at the start of the letter, not after the inserted text.
        cursor.setPosition(0);
        setTextCursor(cursor);
    }
    m_wholeSelected = false;
    m_fieldNumber = 0;
    emitChange(ChangeText, true);
}

bool RichTextControl::InsertRtf(const QString &fragment)
{
    // Rich text is 8-bit: characters beyond Latin-1 travel as \u escapes.
    QByteArray bytes;
    // Reserving one byte per character covers an all-Latin-1 fragment; every other character adds
    // several bytes.
    bytes.reserve(fragment.size());
    for (const QChar c : fragment) {
        if (c.unicode() < 256) {
            bytes += char(c.unicode());
        } else {
            bytes += "\\u" + QByteArray::number(qint16(c.unicode())) + '?';
        }
    }
    // The fragment replaces the current selection, including a held whole selection.
    QTextCursor cursor = selection();
    RtfReadResult result;
    {
        const Silence silence(m_silent);
        // The bytes are read as a fragment (the third argument), with the caret's cleaned format
        // as the base format.
        result = readRtf(bytes, cursor, true, withoutTag(currentCharFormat()));
        if (result.ok()) {
            // The editor's caret moves to where the read left the cursor only on success; a failed
            // read leaves the caret and the selection as they were.
            setTextCursor(cursor);
        }
    }
    if (!result.ok()) {
        return false;
    }
    m_fieldNumber = 0;
    emitChange(ChangeText, true);
    return true;
}

// ---- character and paragraph formatting --------------------------------------------------------

void RichTextControl::mergeCharFormat(const QTextCharFormat &format)
{
    // Whether anything is selected is checked before the merge. A format set with nothing selected
    // applies only to the next typed text, so it is not reported as an edit.
    const bool edits = selection().hasSelection();
    {
        const Silence silence(m_silent);
        // mergeCurrentCharFormat acts on the editor's cursor, which does not span a held
        // selection, so the held range is formatted through a detached cursor.
        if (m_wholeSelected) {
            selection().mergeCharFormat(format);
        } else {
            mergeCurrentCharFormat(format);
        }
    }
    if (edits) {
        emitChange(ChangeFormat, true);
    }
}

QString RichTextControl::SelectionFontName() const
{
    const QTextCharFormat format = currentCharFormat();
    // When letterFontName finds a name in the format, that name is reported; otherwise the family
    // of the format's font is reported.
    const QString name = letterFontName(format);
    return name.isEmpty() ? format.font().family() : name;
}

void RichTextControl::setSelectionFontName(const QString &name)
{
    const NotifyOnReturn notify(this);
    QTextCharFormat format;
    format.setFontFamilies(QStringList{name});
    mergeCharFormat(format);
}

bool RichTextControl::SelectionFontBold() const
{
    // A weight of DemiBold (600) or heavier counts as bold, so semibold text reports true; the
    // writer sets only Bold or Normal.
    return currentCharFormat().fontWeight() >= QFont::DemiBold;
}

void RichTextControl::setSelectionFontBold(bool bold)
{
    const NotifyOnReturn notify(this);
    QTextCharFormat format;
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    mergeCharFormat(format);
}

bool RichTextControl::SelectionFontItalic() const
{
    return currentCharFormat().fontItalic();
}

void RichTextControl::setSelectionFontItalic(bool italic)
{
    const NotifyOnReturn notify(this);
    QTextCharFormat format;
    format.setFontItalic(italic);
    mergeCharFormat(format);
}

double RichTextControl::SelectionFontSize() const
{
    const QTextCharFormat format = currentCharFormat();
    // Text without a size of its own reports the document's default size, 12 points as
    // prepareDocument sets it.
    if (format.hasProperty(QTextFormat::FontPointSize)) {
        return format.fontPointSize();
    }
    return document()->defaultFont().pointSizeF();
}

void RichTextControl::setSelectionFontSize(double points)
{
    const NotifyOnReturn notify(this);
    // The negated test also turns away NaN, so zero, negative and NaN sizes and sizes above 1638
    // points all change nothing.
    if (!(points > 0) || points > 1638) {
        return;
    }
    // Larger text on a selection must leave the letter short enough to show.
    const QTextCursor selected = selection();
    if (selected.hasSelection()) {
        // The letter's height is bounded as if the selection already had the new size; a refused
        // size leaves the letter untouched.
        const double height =
            layoutHeightBound(*document(), twipsToUnits(m_pageSetup.docWidth),
                              SizeChange{selected.selectionStart(), selected.selectionEnd(), points});
        if (!fitsTheScreen(height)) {
            ui::msgBox(tooTallText(height), ui::Buttons::OK, ui::Icon::Exclamation);
            return;
        }
    }
    QTextCharFormat format;
    format.setFontPointSize(points);
    mergeCharFormat(format);
}

int RichTextControl::FontColor() const
{
    const QTextCharFormat format = currentCharFormat();
    // Text without a colour of its own reports 0, black.
    if (!format.hasProperty(QTextFormat::ForegroundBrush)) {
        return 0;
    }
    const QColor color = format.foreground().color();
    // The colour is packed as 0xBBGGRR: red 0x12, green 0x34 and blue 0x56 give 0x563412.
    // setFontColor unpacks the same layout and ignores any bits above the 24 low ones.
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

void RichTextControl::setFontColor(int rgb)
{
    const NotifyOnReturn notify(this);
    QTextCharFormat format;
    format.setForeground(QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF));
    mergeCharFormat(format);
}

bool RichTextControl::stillFits(double width, const ParagraphChange &paragraphs)
{
    // The height is bounded with `paragraphs` already applied at `width`, before anything in the
    // letter changes.
    const double height = layoutHeightBound(*document(), width, SizeChange{}, paragraphs);
    // A letter already as tall (typed so) may still be changed in ways that make it no taller.
    if (fitsTheScreen(height) ||
        height <= layoutHeightBound(*document(), twipsToUnits(m_pageSetup.docWidth))) {
        return true;
    }
    ui::msgBox(tooTallText(height), ui::Buttons::OK, ui::Icon::Exclamation);
    return false;
}

void RichTextControl::mergeBlockFormat(const std::function<void(QTextBlockFormat &)> &change, int kind)
{
    // Each paragraph change is followed by updateLayoutTabs, so the tab stops follow the new
    // indents. The same lambda is used for the measurement and for the edit, so what is measured
    // is what is applied.
    const auto changed = [&](QTextBlockFormat &format) {
        change(format);
        updateLayoutTabs(format, m_pageSetup.defaultTab);
    };
    // Narrower paragraphs must leave the letter short enough to show.
    const QTextCursor selected = selection();
    if (!stillFits(twipsToUnits(m_pageSetup.docWidth),
                   ParagraphChange{selected.selectionStart(), selected.selectionEnd(), changed})) {
        return;
    }
    {
        const Silence silence(m_silent);
        QTextCursor cursor(document());
        cursor.beginEditBlock();
        // The walk runs from the paragraph of the selection's start up to and including the
        // paragraph of its end; with no selection that is only the caret's paragraph.
        const QTextBlock last = document()->findBlock(selected.selectionEnd());
        for (QTextBlock block = document()->findBlock(selected.selectionStart()); block.isValid();
             block = block.next()) {
            QTextBlockFormat format = block.blockFormat();
            changed(format);
            // setBlockFormat replaces the paragraph's format with the changed copy rather than
            // merging into it.
            cursor.setPosition(block.position());
            cursor.setBlockFormat(format);
            if (block == last) {
                break;
            }
        }
        cursor.endEditBlock();
    }
    emitChange(kind, true);
}

int RichTextControl::blockValue(const std::function<int(const QTextBlockFormat &)> &read) const
{
    // Reads one value per paragraph of the selection. The result is Mixed as soon as two values
    // differ, the shared value when all agree, and 0 when no paragraph was visited; left indents
    // of 720, 720 and 360 give Mixed at the third paragraph.
    const QTextCursor selected = selection();
    const QTextBlock last = document()->findBlock(selected.selectionEnd());
    std::optional<int> value;
    for (QTextBlock block = document()->findBlock(selected.selectionStart()); block.isValid();
         block = block.next()) {
        const int v = read(block.blockFormat());
        if (value && *value != v) {
            return Mixed;
        }
        value = v;
        if (block == last) {
            break;
        }
    }
    return value.value_or(0);
}

int RichTextControl::ParagraphAlignment() const
{
    // Only the caret's paragraph is read. The codes match the index into the writer's alignments
    // array: 0 left, 1 right, 2 centre, 3 justify.
    const Qt::Alignment align = textCursor().blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    if (align & Qt::AlignRight) {
        return 1;
    }
    if (align & Qt::AlignHCenter) {
        return 2;
    }
    if (align & Qt::AlignJustify) {
        return 3;
    }
    return 0;
}

void RichTextControl::setParagraphAlignment(int alignment)
{
    const NotifyOnReturn notify(this);
    static const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter,
                                               Qt::AlignJustify};
    // An out-of-range code changes nothing, though StateChanged is still raised.
    if (alignment < 0 || alignment > 3) {
        return;
    }
    mergeBlockFormat([&](QTextBlockFormat &f) { f.setAlignment(alignments[alignment]); }, ChangeFormat);
}

int RichTextControl::LeftIndent() const
{
    return blockValue([](const QTextBlockFormat &f) { return unitsToTwips(f.leftMargin()); });
}

void RichTextControl::setLeftIndent(int twips)
{
    const NotifyOnReturn notify(this);
    // The left indent is held between 0 and the text width; a negative docWidth counts as 0.
    const int left = std::clamp(twips, 0, std::max(0, m_pageSetup.docWidth));
    mergeBlockFormat(
        [&](QTextBlockFormat &f) {
            f.setLeftMargin(twipsToUnits(left));
            // The first line never starts left of the text's edge.
            if (unitsToTwips(f.textIndent()) < -left) {
                f.setTextIndent(twipsToUnits(-left));
            }
        },
        ChangeIndents);
}

int RichTextControl::FirstLineIndent() const
{
    return blockValue([](const QTextBlockFormat &f) { return unitsToTwips(f.textIndent()); });
}

void RichTextControl::setFirstLineIndent(int twips)
{
    const NotifyOnReturn notify(this);
    // Not held to the present left indent: the ruler moves the left indent under a first line that
    // keeps its place by writing the first-line indent before the left indent.
    const int width = std::max(0, m_pageSetup.docWidth);
    // With a text width of 9360 twips, the first-line indent is held between -9360 and 9360.
    const int first = std::clamp(twips, -width, width);
    mergeBlockFormat([&](QTextBlockFormat &f) { f.setTextIndent(twipsToUnits(first)); }, ChangeIndents);
}

int RichTextControl::RightIndent() const
{
    return blockValue([](const QTextBlockFormat &f) { return unitsToTwips(f.rightMargin()); });
}

void RichTextControl::setRightIndent(int twips)
{
    const NotifyOnReturn notify(this);
    // Held to the same range as the left indent.
    const int right = std::clamp(twips, 0, std::max(0, m_pageSetup.docWidth));
    mergeBlockFormat([&](QTextBlockFormat &f) { f.setRightMargin(twipsToUnits(right)); }, ChangeIndents);
}

// ---- page geometry -----------------------------------------------------------------------------

int RichTextControl::DocWidth() const
{
    return m_pageSetup.docWidth;
}

void RichTextControl::setDocWidth(int twips)
{
    const NotifyOnReturn notify(this);
    // A text area between a quarter inch and 22 inches.
    const int width = std::clamp(twips, 360, 31680);
    // An unchanged width returns before the fit check and raises no Change.
    if (width == m_pageSetup.docWidth) {
        return;
    }
    // A narrower text must leave the letter short enough to show.
    if (width < m_pageSetup.docWidth && !stillFits(twipsToUnits(width))) {
        return;
    }
    m_pageSetup.docWidth = width;
    // The wrap follows the new width at once, which lays the letter out anew.
    applyWrapWidth();
    emitChange(ChangeDocWidth, true);
}

int RichTextControl::PageHeight() const
{
    return m_pageSetup.pageHeight;
}

void RichTextControl::setPageHeight(int twips)
{
    const NotifyOnReturn notify(this);
    // Held to the same range as the width. The page height plays no part in the editor's layout,
    // so nothing is measured.
    const int height = std::clamp(twips, 360, 31680);
    if (height == m_pageSetup.pageHeight) {
        return;
    }
    m_pageSetup.pageHeight = height;
    emitChange(ChangeFormat, true);
}

// ---- tabs --------------------------------------------------------------------------------------

int RichTextControl::TabStep() const
{
    return m_pageSetup.defaultTab;
}

void RichTextControl::setTabStep(int twips)
{
    const NotifyOnReturn notify(this);
    // Held to the signed 16-bit range; the layout's distance itself is kept at 15 twips or more
    // when it is applied.
    const int step = std::clamp(twips, -32767, 32767);
    if (step == m_pageSetup.defaultTab) {
        return;
    }
    // Passing through setPageSetup takes the new step to the default text option and to each
    // paragraph's tab stops.
    PageSetup setup = m_pageSetup;
    setup.defaultTab = step;
    setPageSetup(setup);
    emitChange(ChangeParagraph, true);
}

int RichTextControl::TabCount() const
{
    // The tab count, positions and alignments come from the caret's paragraph only.
    return int(tabStops(textCursor().blockFormat()).size());
}

int RichTextControl::TabLocations(int index) const
{
    const QList<QTextOption::Tab> tabs = tabStops(textCursor().blockFormat());
    if (index < 0 || index >= tabs.size()) {
        return 0;
    }
    // Positions are rounded to whole twips; a stop at 1440.4 reports 1440.
    return int(std::lround(tabs[index].position));
}

int RichTextControl::TabAlignment(int index) const
{
    // A negative index stands for the alignment the next added tab will take, set with
    // setTabAlignment(-1, code).
    if (index < 0) {
        return m_nextTabAlignment;
    }
    const QList<QTextOption::Tab> tabs = tabStops(textCursor().blockFormat());
    if (index >= tabs.size()) {
        return 0;
    }
    return tabAlignmentCode(tabs[index].type);
}

void RichTextControl::setTabAlignment(int index, int alignment)
{
    if (index < 0) {
        m_nextTabAlignment = alignment;
        return;
    }
    const QList<QTextOption::Tab> tabs = tabStops(textCursor().blockFormat());
    if (index >= tabs.size()) {
        return;
    }
    // The stop is found again in each selected paragraph by its position, within half a twip.
    // Paragraphs that share the stop change together, and paragraphs without it keep their stops.
    const qreal position = tabs[index].position;
    mergeBlockFormat(
        [&](QTextBlockFormat &f) {
            QList<QTextOption::Tab> own = tabStops(f);
            for (QTextOption::Tab &tab : own) {
                if (std::abs(tab.position - position) < 0.5) {
                    tab.type = tabType(alignment);
                }
            }
            setTabStops(f, own, m_pageSetup.defaultTab);
        },
        ChangeParagraph);
}

void RichTextControl::TabAdd(double twips)
{
    // A negative or NaN position, or one past the text width, adds nothing.
    if (!(twips >= 0) || twips > m_pageSetup.docWidth) {
        return;
    }
    const int at = int(std::lround(twips));
    mergeBlockFormat(
        [&](QTextBlockFormat &f) {
            QList<QTextOption::Tab> tabs = tabStops(f);
            // A stop at the same rounded position is replaced, so adding at 1440 twice leaves one
            // stop with the latest alignment.
            tabs.removeIf([&](const QTextOption::Tab &t) { return std::lround(t.position) == at; });
            tabs.append(QTextOption::Tab(at, tabType(m_nextTabAlignment)));
            setTabStops(f, tabs, m_pageSetup.defaultTab);
        },
        ChangeParagraph);
}

void RichTextControl::TabDel(double twips)
{
    // An infinite or NaN position removes nothing.
    if (!std::isfinite(twips)) {
        return;
    }
    mergeBlockFormat(
        [&](QTextBlockFormat &f) {
            QList<QTextOption::Tab> tabs = tabStops(f);
            qsizetype nearest = -1;
            // Only the stop nearest the given position is removed, and only if it lies less than
            // TabHitTolerance + 0.5 twips away; at equal distance the first stop in the list wins.
            double best = TabHitTolerance + 0.5;
            for (qsizetype i = 0; i < tabs.size(); ++i) {
                const double distance = std::abs(double(std::lround(tabs[i].position)) - twips);
                if (distance < best) {
                    best = distance;
                    nearest = i;
                }
            }
            if (nearest >= 0) {
                tabs.removeAt(nearest);
                setTabStops(f, tabs, m_pageSetup.defaultTab);
            }
        },
        ChangeParagraph);
}

// ---- view --------------------------------------------------------------------------------------

int RichTextControl::ScrollHorz() const
{
    // The scroll bar counts in layout units; setScrollHorz converts back from twips and rounds to
    // the nearest unit.
    return unitsToTwips(horizontalScrollBar()->value());
}

void RichTextControl::setScrollHorz(int twips)
{
    const NotifyOnReturn notify(this);
    horizontalScrollBar()->setValue(int(std::lround(twipsToUnits(twips))));
}

void RichTextControl::setBorderStyle(int style)
{
    const NotifyOnReturn notify(this);
    // Any non-zero style counts as 1 and shows a styled frame; 0 removes the frame.
    m_borderStyle = style == 0 ? 0 : 1;
    setFrameShape(m_borderStyle == 0 ? QFrame::NoFrame : QFrame::StyledPanel);
}

QWidget *RichTextControl::hwnd() const
{
    // The viewport is the widget the text is painted on, not the outer frame around it.
    return viewport();
}

void RichTextControl::setEditMode(int mode)
{
    const NotifyOnReturn notify(this);
    // Codes outside Editable to Busy are ignored.
    if (mode < Editable || mode > Busy) {
        return;
    }
    m_editMode = mode;
    // Every mode except Editable makes the editor read-only; for modes other than ReadOnly, the
    // interaction flags that setReadOnly chose stay in force.
    setReadOnly(mode != Editable);
    if (mode == ReadOnly) {
        // Read-only still lets the reader select, copy and move through the text with the keys.
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
}

void RichTextControl::ClipboardAction(int action)
{
    // 1 cuts, 2 copies and 3 pastes; other codes do nothing. A paste goes through
    // insertFromMimeData, so pasted content passes the same room checks.
    switch (action) {
    case 1: cut(); break;
    case 2: copy(); break;
    case 3: paste(); break;
    default: break;
    }
}

QString RichTextControl::fileTooLargeText()
{
    // Shifting by 20 gives whole megabytes, rounded down; a limit of 10485760 bytes shows as 10.
    return u"The file is larger than %1 MB, the most a letter can hold."_s.arg(MaxEmbeddedFileSize >> 20);
}

void RichTextControl::InsertObject(const QString &object)
{
    // The argument must be a path after a leading '*'; anything else is an invalid property value.
    if (!object.startsWith(u'*')) {
        throw basic::BasicError(basic::ErrInvalidPropertyValue);
    }
    const QString path = object.mid(1);
    const files::ReadResult read = files::readRegularFile(path, MaxEmbeddedFileSize);
    // Each failed read becomes the BASIC error that matches its cause; a file that is too large
    // also carries the message naming the limit.
    switch (read.status) {
    case files::ReadStatus::Ok: break;
    case files::ReadStatus::Missing: throw basic::BasicError(basic::ErrFileNotFound);
    case files::ReadStatus::TooLarge: throw basic::BasicError(basic::ErrOutOfMemory, fileTooLargeText());
    default: throw basic::BasicError(basic::ErrPathFileAccess);
    }
    const QByteArray &data = read.bytes;
    // A file counts as a picture when QImage decodes it to a non-empty size; a file that does not
    // decode goes to the object branch.
    const QSize size = QImage::fromData(data).size();
    // Each resource gets a fresh serial in its URL, so two insertions of the same file never share
    // a resource name.
    const QUrl name(u"varnol-picture:%1"_s.arg(newTagSerial()));
    QTextImageFormat image;
    image.merge(withoutTag(currentCharFormat()));
    image.setName(name.toString());
    if (!size.isEmpty()) {
        // A picture: at its own size in pixels at 96 per inch, narrowed to the text width.
        const double scale = std::min(1.0, twipsToUnits(m_pageSetup.docWidth) / size.width());
        document()->addResource(QTextDocument::ImageResource, name, data);
        image.setWidth(size.width() * scale);
        image.setHeight(size.height() * scale);
    } else {
        // Any other file is kept as data, shown as an icon with its name.
        const QString fileName = QFileInfo(path).fileName();
        const ObjectIcon icon = objectIcon(fileName);
        document()->addResource(QTextDocument::ImageResource, name, icon.image);
        const QUrl objectName(u"varnol-object:%1"_s.arg(newTagSerial()));
        document()->addResource(QTextDocument::UserResource, objectName, packageData(fileName, data));
        image.setWidth(icon.shownWidth);
        image.setHeight(icon.shownHeight);
        image.setProperty(ObjectDataProperty, objectName.toString());
        image.setProperty(ObjectClassProperty, QString::fromLatin1(PackageClass));
        // The image format keeps the rich-text control words of an embedded object, holding the
        // icon's shown size in twips.
        image.setProperty(ObjectHeaderProperty,
                          QByteArray("\\objemb\\objw" + QByteArray::number(unitsToTwips(icon.shownWidth)) +
                                     "\\objh" + QByteArray::number(unitsToTwips(icon.shownHeight))));
    }
    {
        const Silence silence(m_silent);
        QTextCursor cursor = textCursor();
        cursor.insertImage(image);
        setTextCursor(cursor);
    }
    m_fieldNumber = 0;
    emitChange(ChangeText, true);
}

// ---- merge fields ------------------------------------------------------------------------------

int RichTextControl::TagNumber() const
{
    const QTextCursor cursor = textCursor();
    // A field number is reported only while the selection is exactly the field found last; any
    // other selection gives 0 without clearing m_fieldNumber.
    if (m_fieldNumber > 0 && cursor.selectionStart() == m_fieldStart && cursor.selectionEnd() == m_fieldEnd) {
        return m_fieldNumber;
    }
    return 0;
}

void RichTextControl::setTagNumber(int number)
{
    const NotifyOnReturn notify(this);
    // Only 0 is accepted, and it forgets the found field; any other number changes nothing.
    if (number == 0) {
        m_fieldNumber = 0;
    }
}

bool RichTextControl::findNextTag(bool fromCaret)
{
    // The search goes on from the current field's end unless asked to start at the caret or no
    // field is selected, so repeated calls step from field to field.
    const int from = fromCaret || TagNumber() == 0 ? SelectionStart() : m_fieldEnd;
    const TagRange range = nextTag(*document(), from);
    // When no further field exists, the found field is forgotten and the call returns false.
    if (range.number <= 0) {
        m_fieldNumber = 0;
        return false;
    }
    selectRange(range.start, range.end);
    m_fieldStart = range.start;
    m_fieldEnd = range.end;
    m_fieldNumber = range.number;
    return true;
}

void RichTextControl::selectFieldAtCaret(bool click)
{
    const QTextCursor cursor = textCursor();
    // A selection, such as one made by dragging, is kept as it is.
    if (cursor.hasSelection()) {
        return;
    }
    const int position = cursor.position();
    TagRange range = tagAt(*document(), position);
    if (click && range.number <= 0 && position > 0) {
        range = tagAt(*document(), position - 1); // a click on the right half of a field's last character
    }
    // On a move that is not a click, a caret at a field's start stays where it is, so the caret
    // can stand just before a field.
    if (range.number <= 0 || (!click && range.start == position)) {
        return;
    }
    selectRange(range.start, range.end);
    m_fieldStart = range.start;
    m_fieldEnd = range.end;
    m_fieldNumber = range.number;
}

// ---- files -------------------------------------------------------------------------------------

int RichTextControl::loadInto(const QByteArray &data)
{
    const QTextCursor selected = selection();
    // The selection counts as the whole letter when it starts at 0 and reaches the last position;
    // only then are the letter's page setup, headers and footers replaced.
    const bool whole =
        selected.selectionStart() == 0 && selected.selectionEnd() >= document()->characterCount() - 1;
    // The guard lasts until the function returns, so neither path raises Change.
    const Silence silence(m_silent);
    if (!whole) {
        // roomFor measures the data in a scratch document first; refused data leaves the letter
        // unchanged, and m_lastFileError says why.
        if (!roomFor(data, false, withoutTag(currentCharFormat()))) {
            return FileCannotOpen;
        }
        QTextCursor cursor = selected;
        const RtfReadResult result = readRtf(data, cursor, false, withoutTag(currentCharFormat()));
        m_lastFileError = rtfStatusText(result.status);
        m_loadIncomplete = result.incomplete;
        if (result.ok()) {
            m_wholeSelected = false;
            setTextCursor(cursor);
            // Read into part of the letter, a file's headers, footers and footnotes have no place.
            QStringList lost = result.partsNotKept;
            for (const RtfPart &part : result.parts) {
                const QString name = part.footnote > 0                       ? u"footnotes"_s
                                     : part.destination.startsWith("header") ? u"headers"_s
                                                                             : u"footers"_s;
                if (!lost.contains(name)) {
                    lost.append(name);
                }
            }
            reportPartsNotKept(lost);
        }
        // FileDamaged means the rich text could not be read; m_lastFileError then holds the
        // reader's status text.
        return result.ok() ? FileOk : FileDamaged;
    }
    // A whole document is read into a fresh one, which takes the old one's place once it read.
    auto *fresh = new QTextDocument(this);
    // The read uses a default setup; the file's own page setup comes back in result.pageSetup and
    // is applied below, only after the checks pass.
    prepareDocument(*fresh, PageSetup{});
    // No undo history is kept during the read, so the loaded letter starts with an empty undo
    // stack once undo is turned back on.
    fresh->setUndoRedoEnabled(false);
    QTextCursor cursor(fresh);
    const RtfReadResult result = readRtf(data, cursor, false);
    m_lastFileError = rtfStatusText(result.status);
    m_loadIncomplete = result.incomplete;
    if (!result.ok()) {
        delete fresh;
        return FileDamaged;
    }
    // The letter is given to the layout only when the screen can show it whole, and in time.
    if (const int fonts = shownFontCount({fresh}); fonts > MaxShownFonts) {
        delete fresh;
        m_lastFileError = tooManyFontsText(fonts);
        m_loadIncomplete = false;
        return FileCannotOpen;
    }
    if (const qint64 cells = shownTableCellCount({fresh}); cells > MaxShownTableCells) {
        delete fresh;
        m_lastFileError = tooManyTableCellsText(cells);
        m_loadIncomplete = false;
        return FileCannotOpen;
    }
    const double height = layoutHeightBound(*fresh, twipsToUnits(result.pageSetup.docWidth));
    if (!fitsTheScreen(height)) {
        delete fresh;
        m_lastFileError = tooTallText(height);
        m_loadIncomplete = false;
        return FileCannotOpen;
    }
    fresh->setUndoRedoEnabled(true);
    // The new letter's page setup first, so that it is laid out once, at its own width.
    prepareDocument(*fresh, result.pageSetup);
    m_pageSetup = result.pageSetup;
    applyWrapWidth();
    QTextDocument *old = document();
    // Cutting the old document's connections first keeps its signals from reaching the control
    // while it is replaced and deleted.
    disconnect(old, nullptr, this, nullptr);
    // The editor deletes the document it made itself; one we made is ours to delete.
    const bool ours = old->parent() == this;
    setDocument(fresh);
    // The editor's own signals come from QTextEdit and stay connected; only the document's
    // contentsChange has to be connected again.
    connect(fresh, &QTextDocument::contentsChange, this, &RichTextControl::onContentsChange);
    if (ours) {
        delete old;
    }
    // Headers, footers and document info come only with a whole-letter load, and rtf() writes them
    // back.
    m_extras = LetterExtras{result.parts, result.info};
    // The edit mode is applied again after the document swap.
    setEditMode(m_editMode);
    m_wholeSelected = false;
    // The editor's caret starts at the new letter's start; putting it there again would have the
    // editor measure the first line once more.
    if (textCursor().position() != 0 || textCursor().hasSelection()) {
        setTextCursor(QTextCursor(fresh));
    }
    m_fieldNumber = 0;
    // The fresh letter's caret is in its first paragraph, so the next move into another paragraph
    // reports ChangeParagraph.
    m_lastBlock = 0;
    reportPartsNotKept(result.partsNotKept);
    return FileOk;
}

bool RichTextControl::roomFor(const QByteArray &data, bool fragment, const QTextCharFormat &baseFormat)
{
    // The addition is read on its own first: the letter's layout takes what is put into it at once.
    QTextDocument addition;
    prepareDocument(addition, m_pageSetup);
    addition.setUndoRedoEnabled(false);
    QTextCursor cursor(&addition);
    if (!readRtf(data, cursor, fragment, baseFormat).ok()) {
        return true; // the read into the letter tells why
    }
    // The letter and the addition are counted together: the fonts shown, the table cells, and the
    // sum of the two height bounds at the current text width. The first limit that is passed sets
    // m_lastFileError and refuses the addition.
    return roomFor(addition);
}

bool RichTextControl::roomFor(const QTextDocument &addition)
{
    if (const int fonts = shownFontCount({document(), &addition}); fonts > MaxShownFonts) {
        m_lastFileError = tooManyFontsText(fonts);
        return false;
    }
    if (const qint64 cells = shownTableCellCount({document(), &addition}); cells > MaxShownTableCells) {
        m_lastFileError = tooManyTableCellsText(cells);
        return false;
    }
    const double width = twipsToUnits(m_pageSetup.docWidth);
    // The two heights are bounded separately and added, so the check does not need the addition
    // merged into the letter first.
    const double height = layoutHeightBound(*document(), width) + layoutHeightBound(addition, width);
    if (fitsTheScreen(height)) {
        return true;
    }
    m_lastFileError = tooTallText(height);
    return false;
}

void RichTextControl::reportPartsNotKept(const QStringList &parts)
{
    // The list is stored even when empty, so a new load replaces the one before; the signal goes
    // out only when something was lost.
    m_partsNotKept = parts;
    if (!parts.isEmpty()) {
        emit PartsNotKept(parts);
    }
}

void RichTextControl::setLoadFileAction(int action)
{
    const NotifyOnReturn notify(this);
    // Only action 1 does anything; any other value only raises StateChanged.
    if (action != 1) {
        return;
    }
    m_lastFileError.clear();
    m_loadIncomplete = false;
    // Reading needs the rich-text format and a file name; without them the status and message are
    // set and the letter is left as it is.
    if (m_fileFormat != FormatRtf || m_docFileName.isEmpty()) {
        m_loadStatus = FileBadFormat;
        m_lastFileError = u"Only rich text files can be read."_s;
        return;
    }
    // The file is read whole, up to MaxRtfSize bytes, before parsing; a file that is too large
    // gets the reader's own too-large message.
    const files::ReadResult read = files::readRegularFile(m_docFileName, MaxRtfSize);
    if (!read.ok()) {
        m_loadStatus = FileCannotOpen;
        m_lastFileError =
            read.status == files::ReadStatus::TooLarge ? rtfStatusText(RtfStatus::TooLarge) : read.reason;
        return;
    }
    // loadInto uses the current selection to decide whether the file replaces the letter or goes
    // in at the selection.
    m_loadStatus = loadInto(read.bytes);
}

void RichTextControl::setSaveFileAction(int action)
{
    const NotifyOnReturn notify(this);
    if (action != 1) {
        return;
    }
    m_lastFileError.clear();
    if (m_fileFormat != FormatRtf || m_docFileName.isEmpty()) {
        m_saveStatus = FileBadFormat;
        m_lastFileError = u"Only rich text files can be written."_s;
        return;
    }
    // On failure the writer fills m_lastFileError through the pointer it is given.
    if (!files::writeFileAtomically(m_docFileName, rtf(), &m_lastFileError)) {
        m_saveStatus = FileCannotOpen;
        return;
    }
    m_saveStatus = FileOk;
}

QByteArray RichTextControl::rtf() const
{
    // The headers, footers and info kept from the last whole load are written out with the text.
    return writeRtf(*document(), m_pageSetup, m_extras.parts, m_extras.info);
}

bool RichTextControl::setRtf(const QByteArray &rtf)
{
    // Selecting the whole document first makes loadInto take the whole-letter path, which replaces
    // the letter and its page setup.
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    setTextCursor(cursor);
    return loadInto(rtf) == FileOk;
}

void RichTextControl::ClearDocument()
{
    {
        const Silence silence(m_silent);
        document()->clear();
        QTextCursor cursor(document());
        cursor.setBlockFormat(QTextBlockFormat());
        setTextCursor(cursor);
        // setPageSetup runs inside the guard, so its tab rebuild raises nothing, and ClearDocument
        // as a whole raises no Change.
        setPageSetup(PageSetup{});
    }
    m_partsNotKept.clear();
    m_extras = {};
    m_wholeSelected = false;
    m_fieldNumber = 0;
    m_lastBlock = 0;
}

// ---- events ------------------------------------------------------------------------------------

void RichTextControl::keyPressEvent(QKeyEvent *event)
{
    int code = keyDownCode(event);
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // The modifier bits are 1 for Shift, 2 for Ctrl and 4 for Alt; Ctrl+Shift gives 3.
    const int shift = (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
                      (modifiers & Qt::AltModifier ? 4 : 0);
    // KeyDown goes out before the editor handles the key.
    emit KeyDown(code, shift);
    if (code == 0) {
        event->accept();
        return;
    }
    // The caret's position before the key shows which way the caret moved.
    const int before = textCursor().position();
    if (typesText(*event)) {
        typeIn([&] { QTextEdit::keyPressEvent(event); });
    } else {
        QTextEdit::keyPressEvent(event);
    }
    // The caret passes over a merge field as over one character.
    QTextCursor cursor = textCursor();
    const int after = cursor.position();
    const TagRange range = tagAt(*document(), after);
    // When the caret lands inside a field, past its first character, it moves on to the field's
    // end when going forward and back to the field's start when going back, keeping the anchor
    // while a selection grows. For a field from 10 to 15, Right from 10 to 11 puts the caret at
    // 15.
    if (after != before && range.number > 0 && range.start < after) {
        const QTextCursor::MoveMode mode =
            cursor.hasSelection() ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
        cursor.setPosition(after < before ? range.start : range.end, mode);
        setTextCursor(cursor);
    }
}

void RichTextControl::mouseReleaseEvent(QMouseEvent *event)
{
    QTextEdit::mouseReleaseEvent(event);
    // Once the editor has placed the caret, a click inside a field selects the whole field.
    selectFieldAtCaret(true);
    emit Click(int(event->button()));
}

void RichTextControl::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    // A resize changes what is visible, so it is reported like a scroll.
    emitChange(ChangeScroll, false);
}

// A page break shows as a dashed line above the paragraph that starts the new page. Only the
// paragraphs on screen are looked at.
void RichTextControl::paintEvent(QPaintEvent *event)
{
    QTextEdit::paintEvent(event);
    const int height = viewport()->height();
    const QPointF offset(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    // The walk starts at the block at the top of the visible area, found in document coordinates;
    // -1 means the layout has nothing there.
    const int first = layout->hitTest(QPointF(0, -offset.y()), Qt::FuzzyHit);
    if (first < 0) {
        return;
    }
    QPainter painter(viewport());
    painter.setPen(QPen(QColor(150, 150, 150), 1, Qt::DashLine));
    const double width = twipsToUnits(m_pageSetup.docWidth);
    const double margin = document()->documentMargin();
    for (QTextBlock block = document()->findBlock(first); block.isValid(); block = block.next()) {
        const QRectF rect = layout->blockBoundingRect(block).translated(offset);
        // The first block below the viewport's bottom ends the walk.
        if (rect.top() > height) {
            break;
        }
        if (block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) {
            // Adding 0.5 to a whole pixel puts the 1-pixel pen on a pixel's centre, so the dashed
            // line is one sharp pixel high.
            const double y = std::floor(rect.top()) + 0.5;
            // The line spans the text width from the document margin and moves with the horizontal
            // scroll.
            painter.drawLine(QPointF(margin + offset.x(), y), QPointF(margin + offset.x() + width, y));
        }
    }
}

QMimeData *RichTextControl::createMimeDataFromSelection() const
{
    // The editor's own clipboard data names only its own formats: copy them into plain data that
    // carries the rich text too.
    const std::unique_ptr<QMimeData> own(QTextEdit::createMimeDataFromSelection());
    // The new object goes to the caller; the editor's own object is freed by the unique_ptr.
    auto *data = new QMimeData;
    if (own) {
        for (const QString &format : own->formats()) {
            data->setData(format, own->data(format));
        }
    }
    const QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) {
        // The rich text covers the editor cursor's selection and carries the letter's page setup.
        data->setData(RtfMime,
                      writeRtf(*document(), m_pageSetup, cursor.selectionStart(), cursor.selectionEnd()));
    }
    return data;
}

bool RichTextControl::canInsertFromMimeData(const QMimeData *source) const
{
    // Rich text offered under either type is accepted, as well as anything the editor itself
    // takes.
    return source->hasFormat(RtfMime) || source->hasFormat(RtfMimeAlt) ||
           QTextEdit::canInsertFromMimeData(source);
}

void RichTextControl::insertFromMimeData(const QMimeData *source)
{
    // Nothing is pasted or dropped into a read-only control.
    if (isReadOnly()) {
        return;
    }
    // text/rtf is preferred; application/rtf is used only when text/rtf is absent.
    const QString format = source->hasFormat(RtfMime) ? RtfMime : RtfMimeAlt;
    if (source->hasFormat(format)) {
        // Refused rich text shows the reason and pastes nothing.
        if (!roomFor(source->data(format), false, withoutTag(currentCharFormat()))) {
            ui::msgBox(m_lastFileError, ui::Buttons::OK, ui::Icon::Exclamation);
            return;
        }
        QTextCursor cursor = textCursor();
        bool ok = false;
        {
            const Silence silence(m_silent);
            ok = readRtf(source->data(format), cursor, false, withoutTag(currentCharFormat())).ok();
            if (ok) {
                setTextCursor(cursor);
            }
        }
        // A failed rich-text read falls through to the editor's own handling of HTML or plain
        // text.
        if (ok) {
            emitChange(ChangeText, true);
            return;
        }
    }
    // Other text is measured as the editor would put it in.
    QTextDocument addition;
    prepareDocument(addition, m_pageSetup);
    addition.setUndoRedoEnabled(false);
    QTextCursor cursor(&addition);
    // HTML is used when the editor accepts rich text; otherwise plain text in the caret's format
    // is used, as the editor itself would paste it.
    if (source->hasHtml() && acceptRichText()) {
        cursor.insertFragment(QTextDocumentFragment::fromHtml(source->html()));
    } else {
        cursor.insertText(source->text(), currentCharFormat());
    }
    if (!roomFor(addition)) {
        ui::msgBox(m_lastFileError, ui::Buttons::OK, ui::Icon::Exclamation);
        return;
    }
    // Going through typeIn keeps pasted text from taking a field's mark from the caret.
    typeIn([&] { QTextEdit::insertFromMimeData(source); });
}

void RichTextControl::inputMethodEvent(QInputMethodEvent *event)
{
    // Composition updates without committed text go straight to the editor; only committed text is
    // typed in like keys.
    if (event->commitString().isEmpty()) {
        QTextEdit::inputMethodEvent(event);
    } else {
        typeIn([&] { QTextEdit::inputMethodEvent(event); });
    }
}

// ---- free functions ----------------------------------------------------------------------------

int FIND_NTAG(RichTextControl &control, int, int flag)
{
    // A non-zero flag searches from the caret; the result is 1 when a field was found and 0 when
    // none was.
    return control.findNextTag(flag != 0) ? 1 : 0;
}

void ATX_SAVECURSOR(RichTextControl &control, CursorRecord &record)
{
    // The selection is saved through the properties, so a held whole selection is saved as start 0
    // with the letter's full length.
    record.selectionStart = control.SelectionStart();
    record.selectionLength = control.SelectionLength();
    record.scrollX = control.horizontalScrollBar()->value();
    record.scrollY = control.verticalScrollBar()->value();
    // The valid flag lets ATX_RESTORECURSOR ignore a record that was never filled.
    record.valid = true;
}

void ATX_RESTORECURSOR(RichTextControl &control, const CursorRecord &record)
{
    if (!record.valid) {
        return;
    }
    // The start is set before the length, since setSelectionLength measures from the start just
    // set; the scroll is restored last because selecting can scroll the view.
    control.setSelectionStart(record.selectionStart);
    control.setSelectionLength(record.selectionLength);
    control.horizontalScrollBar()->setValue(record.scrollX);
    control.verticalScrollBar()->setValue(record.scrollY);
}

} // namespace richtext
