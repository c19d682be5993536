#pragma once

#include "components/richtext/LayoutBound.h"
#include "components/richtext/RichTextDocument.h"
#include "components/richtext/RtfReader.h"

#include <QTextEdit>

#include <functional>

class QMimeData;

namespace richtext {

// What `ATX_SAVECURSOR` keeps and `ATX_RESTORECURSOR` gives back: caret, selection and scroll
// place, so that a save (which selects the whole document) leaves the user where they were.
struct CursorRecord {
    int selectionStart = 0;
    int selectionLength = 0;
    int scrollX = 0;
    int scrollY = 0;
    bool valid = false;
};

// The rich-text control: an editor of a letter on QTextDocument, with our own RTF reader and
// writer behind its file members. Positions count characters (a paragraph mark and a picture count
// one each); lengths are twips. The members carry the names the letter window, the ruler, the
// print dialog and the tutorial window use; properties can also be reached by name (setProperty).
//
// Merge fields are runs of text carrying a number (1-7 in the form letters, any positive number
// survives). A caret put inside a field, or a click on one, selects the whole field; `TagNumber`
// then reads its number until it is put to 0.
class RichTextControl : public QTextEdit {
    Q_OBJECT
    Q_PROPERTY(int SelectionStart READ SelectionStart WRITE setSelectionStart NOTIFY StateChanged)
    Q_PROPERTY(int SelectionLength READ SelectionLength WRITE setSelectionLength NOTIFY StateChanged)
    Q_PROPERTY(QString SelectedText READ SelectedText WRITE setSelectedText NOTIFY StateChanged)
    Q_PROPERTY(QString Text READ Text WRITE setText NOTIFY StateChanged)
    Q_PROPERTY(
        QString SelectionFontName READ SelectionFontName WRITE setSelectionFontName NOTIFY StateChanged)
    Q_PROPERTY(bool SelectionFontBold READ SelectionFontBold WRITE setSelectionFontBold NOTIFY StateChanged)
    Q_PROPERTY(
        bool SelectionFontItalic READ SelectionFontItalic WRITE setSelectionFontItalic NOTIFY StateChanged)
    Q_PROPERTY(double SelectionFontSize READ SelectionFontSize WRITE setSelectionFontSize NOTIFY StateChanged)
    Q_PROPERTY(int FontColor READ FontColor WRITE setFontColor NOTIFY StateChanged)
    Q_PROPERTY(int ParagraphAlignment READ ParagraphAlignment WRITE setParagraphAlignment NOTIFY StateChanged)
    Q_PROPERTY(int TagNumber READ TagNumber WRITE setTagNumber NOTIFY StateChanged)
    Q_PROPERTY(QString DocFileName READ DocFileName WRITE setDocFileName NOTIFY StateChanged)
    Q_PROPERTY(int FileFormat READ FileFormat WRITE setFileFormat NOTIFY StateChanged)
    Q_PROPERTY(int LoadFileAction READ LoadFileAction WRITE setLoadFileAction NOTIFY StateChanged)
    Q_PROPERTY(int SaveFileAction READ SaveFileAction WRITE setSaveFileAction NOTIFY StateChanged)
    Q_PROPERTY(int EditMode READ EditMode WRITE setEditMode NOTIFY StateChanged)
    Q_PROPERTY(int LeftIndent READ LeftIndent WRITE setLeftIndent NOTIFY StateChanged)
    Q_PROPERTY(int FirstLineIndent READ FirstLineIndent WRITE setFirstLineIndent NOTIFY StateChanged)
    Q_PROPERTY(int RightIndent READ RightIndent WRITE setRightIndent NOTIFY StateChanged)
    Q_PROPERTY(int DocWidth READ DocWidth WRITE setDocWidth NOTIFY StateChanged)
    Q_PROPERTY(int PageHeight READ PageHeight WRITE setPageHeight NOTIFY StateChanged)
    Q_PROPERTY(int TabStep READ TabStep WRITE setTabStep NOTIFY StateChanged)
    Q_PROPERTY(int TabCount READ TabCount NOTIFY StateChanged)
    Q_PROPERTY(int ScrollHorz READ ScrollHorz WRITE setScrollHorz NOTIFY StateChanged)
    Q_PROPERTY(int BorderStyle READ BorderStyle WRITE setBorderStyle NOTIFY StateChanged)

public:
    // `SelectionLength` of this value or more reaches to the end of any document.
    static constexpr int ToEnd = 30000000;
    static constexpr int LongLetter = 100000;
    // What `LeftIndent`, `FirstLineIndent` and `RightIndent` read when the selected paragraphs
    // differ in it.
    static constexpr int Mixed = -32000;
    // `FileFormat` of rich text, the only format the file members read and write.
    static constexpr int FormatRtf = 3;

    // Results of `LoadFileAction` and `SaveFileAction` (0 = success).
    enum FileStatus {
        FileOk = 0,
        FileCannotOpen = 1,  // missing, unreadable or too large; or cannot be written
        FileDamaged = 2,     // not rich text, or malformed, truncated or nested too deeply
        FileBadFormat = 3,   // `FileFormat` other than 3, or no `DocFileName`
        FileNotStarted = -1, // no load or save has run yet
    };

    // `EditMode` values.
    enum { Editable = 0, ReadOnly = 1, Busy = 2 };

    // Kinds of the `Change` notification. Its second value says whether the document itself
    // changed (1) or only the caret or the view (0): a caret move or a scroll is not an edit.
    enum ChangeKind {
        ChangeText = 1,      // text typed, deleted, pasted or inserted
        ChangeFormat = 2,    // character formatting or alignment
        ChangeScroll = 7,    // horizontal scrolling or a new size: the ruler takes a new zero
        ChangeParagraph = 9, // tab stops or the default tab distance; or the caret's paragraph
        ChangeIndents = 11,  // indents of the selected paragraphs
        ChangeDocWidth = 12, // the document's text width
    };

    explicit RichTextControl(QWidget *parent = nullptr);
    ~RichTextControl() override;

    // Caret and selection. Setting the start collapses the selection there; setting the length
    // extends it from the start (`ToEnd` or more: to the end). The whole of a long letter
    // (`LongLetter` characters or more) selected this way is held by the control without moving
    // the editor's caret, so that the load and save steps never wait for the letter's layout; the
    // members read and act on it as on any selection, and the next caret move drops it.
    int SelectionStart() const;
    void setSelectionStart(int position);
    int SelectionLength() const;
    void setSelectionLength(int length);
    // Both at once: the caret moves once, and the view follows it once.
    void setSelection(int start, int length);

    // Plain text of the selection or document, as word processors read it: paragraphs joined with
    // CR LF, a line break as a vertical tab, no pictures. Putting text replaces the selection (or the whole
    // document, formatting, fields and pictures included); CR LF, CR or LF in it start new paragraphs.
    QString SelectedText() const;
    void setSelectedText(const QString &text);
    QString Text() const;
    void setText(const QString &text);

    // Inserts a fragment of rich text without header or braces at the caret, replacing the
    // selection. The inserted text starts from the format at the caret. Returns false (and inserts
    // nothing) when the fragment cannot be read. The fragments are the program's own (the form
    // letters), some lines long: their height is not measured, the margin a letter keeps below the
    // screen's limit (MaxLetterHeight) holds them.
    bool InsertRtf(const QString &fragment);

    // Font of the selection, or of the text typed next when nothing is selected.
    QString SelectionFontName() const;
    void setSelectionFontName(const QString &name);
    bool SelectionFontBold() const;
    void setSelectionFontBold(bool bold);
    bool SelectionFontItalic() const;
    void setSelectionFontItalic(bool italic);
    double SelectionFontSize() const;
    void setSelectionFontSize(double points);
    // RGB with red in the low byte (0x00BBGGRR).
    int FontColor() const;
    void setFontColor(int rgb);

    // 0 left, 1 right, 2 centre, 3 justified; of the paragraphs of the selection.
    int ParagraphAlignment() const;
    void setParagraphAlignment(int alignment);

    // 1 cut, 2 copy, 3 paste. Rich text travels with its merge fields.
    void ClipboardAction(int action);

    // Embeds an object at the caret, replacing the selection: "*" followed by a path embeds that
    // file. A picture (see ObjectServers.h) shows at its own size but no wider than the text; any
    // other file is kept as inert data, shown as an icon with its name, saved with the letter and
    // never opened or run (see EmbeddedObject.h). Anything else names an object server, and there
    // are none. A file that cannot be embedded or a server name throws basic::BasicError (53
    // missing, 75 unreadable or not a regular file, 7 larger than MaxEmbeddedFileSize with
    // `fileTooLargeText` as its description, 380 a server) and inserts nothing.
    void InsertObject(const QString &object);
    static QString fileTooLargeText();

    // Merge fields. `TagNumber` is the number of the selected field, 0 when none is selected;
    // putting 0 releases the field (it stays a field). `findNextTag` selects the next field after
    // the caret (fromCaret) or after the selected field; false when there is none.
    int TagNumber() const;
    void setTagNumber(int number);
    bool findNextTag(bool fromCaret);

    // Files. A load reads `DocFileName` as rich text into the selection (the whole document when
    // the selection is the whole document); a save writes the whole document atomically. Putting
    // 1 runs the action; reading gives its `FileStatus`.
    QString DocFileName() const { return m_docFileName; }
    void setDocFileName(const QString &path)
    {
        m_docFileName = path;
        emit StateChanged();
    }
    int FileFormat() const { return m_fileFormat; }
    void setFileFormat(int format)
    {
        m_fileFormat = format;
        emit StateChanged();
    }
    int LoadFileAction() const { return m_loadStatus; }
    void setLoadFileAction(int action);
    int SaveFileAction() const { return m_saveStatus; }
    void setSaveFileAction(int action);
    // Why the last load or save failed, for the log; empty after a success.
    QString lastFileError() const { return m_lastFileError; }
    // The file the last load read was cut off: it loaded as far as it goes, its end is missing.
    bool lastLoadIncomplete() const { return m_loadIncomplete; }
    // What the letter last loaded had that the control cannot keep, in plain words ("comments",
    // "text boxes", "drawings", "embedded objects (their pictures are kept)", "paragraphs too long
    // to show whole ..."; "headers", "footers" or "footnotes" only for a letter read into part of
    // another); empty when everything was kept, and after ClearDocument. A save writes the letter
    // without them, so the letter window tells the user when such a letter opens, before anything
    // can be saved over it (see also `PartsNotKept`).
    QStringList partsNotKept() const { return m_partsNotKept; }
    // The headers, footers, footnotes and endnotes of the letter loaded whole: kept and written back
    // by every save. The editor shows a note's mark; its pages (LetterPages) show the headers and
    // footers.
    const std::vector<RtfPart> &letterParts() const { return m_extras.parts; }
    // The document properties of the letter loaded whole (title, author, ...), written back as read.
    const DocumentInfo &documentInfo() const { return m_extras.info; }

    // 0 editable, 1 read-only (readable and scrollable), 2 busy with a load or a save.
    int EditMode() const { return m_editMode; }
    void setEditMode(int mode);

    // Empties the document: text, fields, pictures; page setup back to its defaults.
    void ClearDocument();

    // Paragraph geometry of the selected paragraphs, twips; `Mixed` when they differ.
    int LeftIndent() const;
    void setLeftIndent(int twips);
    int FirstLineIndent() const;
    void setFirstLineIndent(int twips);
    int RightIndent() const;
    void setRightIndent(int twips);

    // Page geometry, twips: the text width (also the width the text is wrapped at on screen) and
    // the text height of a page. Both travel with the document's page setup.
    int DocWidth() const;
    void setDocWidth(int twips);
    int PageHeight() const;
    void setPageHeight(int twips);

    // Tab stops of the paragraph at the caret: `TabLocations`(i) in twips from the text's left
    // edge, `TabAlignment`(i) 0 left, 1 centre, 2 right. `TabAlignment`(-1) is the alignment of
    // the stops added next. `TabAdd` adds a stop to the selected paragraphs; `TabDel` removes the
    // stop nearest to a position (within `TabHitTolerance`).
    static constexpr int TabHitTolerance = 90;
    int TabStep() const;
    void setTabStep(int twips);
    int TabCount() const;
    int TabLocations(int index) const;
    int TabAlignment(int index) const;
    void setTabAlignment(int index, int alignment);
    void TabAdd(double twips);
    void TabDel(double twips);

    // Horizontal scroll offset, twips; 0 when the text is not scrolled.
    int ScrollHorz() const;
    void setScrollHorz(int twips);
    // 0 no border, 1 a single line.
    int BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int style);
    // The widget whose top-left corner is the text's origin on screen (the ruler measures from it).
    QWidget *hwnd() const;

    // The document's page setup (paper, margins, default tab), twips.
    PageSetup pageSetup() const { return m_pageSetup; }
    void setPageSetup(const PageSetup &setup);

    // The whole document as our writer writes it, and the reverse (used by tests and the print
    // preview; `setRtf` replaces the document and returns false for unreadable input).
    QByteArray rtf() const;
    bool setRtf(const QByteArray &rtf);

signals:
    // Every change of the document, and caret moves and scrolling that the ruler follows.
    void Change(int kind, int edited, int position);
    // Any of the properties above may read differently: raised by every edit, caret move, change
    // of selection, format or scroll place, and by every property written.
    void StateChanged();
    // Raised by a load that found parts the control cannot keep (the list `partsNotKept` reads).
    void PartsNotKept(const QStringList &parts);
    // A mouse click in the text (value: the mouse button).
    void Click(int button);
    // Every key pressed in the text, before the editor acts on it. `keyCode` is the key's code in
    // the table of key codes (F7 = 118, A = 65); set it to 0 to drop the key.
    void KeyDown(int &keyCode, int shift);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    void emitChange(int kind, bool edited);
    void onContentsChange(int position, int removed, int added);
    void onCursorPositionChanged();
    void typeIn(const std::function<void()> &insert);
    void onHorizontalScroll();
    void selectFieldAtCaret(bool includeEdges);
    void selectRange(int start, int end);
    // The selection the members act on (the held whole-letter selection, or the editor's), made
    // without asking for a layout.
    QTextCursor selection() const;
    void updateTabsEverywhere();
    void applyWrapWidth();
    void mergeCharFormat(const QTextCharFormat &format);
    void mergeBlockFormat(const std::function<void(QTextBlockFormat &)> &change, int kind);
    int blockValue(const std::function<int(const QTextBlockFormat &)> &read) const;
    // Reads rich text into the selection (the whole document when it is selected whole); a
    // `FileStatus`.
    int loadInto(const QByteArray &data);
    // Whether the letter with `data` (or `addition`) put into it can still be shown whole;
    // otherwise `lastFileError` says why.
    bool roomFor(const QByteArray &data, bool fragment, const QTextCharFormat &baseFormat);
    bool roomFor(const QTextDocument &addition);
    // Whether the letter wrapped at `width` pixels, its paragraphs changed by `paragraphs`, can be
    // shown, or stands no taller than it does; when not, says so in a box.
    bool stillFits(double width, const ParagraphChange &paragraphs = {});
    void reportPartsNotKept(const QStringList &parts);

    PageSetup m_pageSetup;
    QString m_docFileName;
    int m_fileFormat = FormatRtf;
    int m_loadStatus = FileNotStarted;
    int m_saveStatus = FileNotStarted;
    QString m_lastFileError;
    bool m_loadIncomplete = false;
    QStringList m_partsNotKept;
    LetterExtras m_extras;
    bool m_wholeSelected = false; // the whole of a long letter is selected (see SelectionStart)
    int m_editMode = Editable;
    int m_borderStyle = 1;
    int m_nextTabAlignment = 0;
    // The selected merge field: its place in the document and its number; 0 when none.
    int m_fieldStart = 0;
    int m_fieldEnd = 0;
    int m_fieldNumber = 0;
    int m_lastBlock = -1;
    int m_silent = 0; // > 0 while the control changes itself without telling anyone
};

// Free functions of the control's library, under the names their callers use.
// `FIND_NTAG` selects the next merge field (flag 1: from the caret; 0: past the selected field)
// and returns 1 when it found one.
int FIND_NTAG(RichTextControl &control, int reserved, int flag);
void ATX_SAVECURSOR(RichTextControl &control, CursorRecord &record);
void ATX_RESTORECURSOR(RichTextControl &control, const CursorRecord &record);

} // namespace richtext
