// Letters shared with another word processor (LibreOffice): what it wrote opens here with its
// text, fonts, alignment, picture and letterhead, and what we save it reads the same way. The
// fixtures in tests/fixtures/letter are LibreOffice's own saves (see the README there).
#include "tests/letter/LetterFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextDocument>

using namespace lettertest;

namespace {

QString fixture(const QString &name)
{
    return testsupport::sourceFolder() + u"/tests/fixtures/letter/"_s + name;
}

struct Paragraph {
    QString text;
    Qt::Alignment alignment;
    QString font;
    bool bold = false;
};

// The letter's paragraphs with text, each with its alignment and the font of its first run.
std::vector<Paragraph> paragraphs(const QTextDocument &document)
{
    std::vector<Paragraph> list;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        if (QString(b.text()).remove(QChar::ObjectReplacementCharacter).trimmed().isEmpty()) {
            continue;
        }
        QTextCharFormat format;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            if (!it.fragment().text().trimmed().isEmpty()) {
                format = it.fragment().charFormat();
                break;
            }
        }
        list.push_back({b.text(), b.blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                        richtext::letterFontName(format), format.fontWeight() >= QFont::Bold});
    }
    return list;
}

int pictures(const QTextDocument &document)
{
    int count = 0;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            count += it.fragment().charFormat().isImageFormat() ? 1 : 0;
        }
    }
    return count;
}

QString headerText(const richtext::RichTextControl &control)
{
    for (const richtext::RtfPart &part : control.letterParts()) {
        if (part.destination == "header" && part.content != nullptr) {
            return part.content->toPlainText().trimmed();
        }
    }
    return {};
}

class Interop : public LetterTest {
protected:
    // Opens a copy of the fixture `name` as the user opens a logged letter.
    void openCopy(const QString &name)
    {
        const QString path = dataPath(name);
        ASSERT_TRUE(QFile::copy(fixture(name), path));
        window().RemoteOpen(path);
        ASSERT_EQ(window().PFileName, path);
    }
};

TEST_F(Interop, ALetterWrittenInLibreOfficeOpensWithItsFontsAlignmentPictureAndLetterhead)
{
    openCopy(u"quote-letter-lo.rtf"_s);
    const std::vector<Paragraph> p = paragraphs(*letterText().document());
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].text, u"Quotation"_s);
    EXPECT_EQ(p[0].alignment, Qt::AlignHCenter);
    EXPECT_EQ(p[0].font, u"Liberation Sans"_s);
    EXPECT_TRUE(p[0].bold);
    EXPECT_EQ(p[1].text, u"Thank you for your inquiry. The prices below hold for thirty days."_s);
    EXPECT_EQ(p[1].alignment, Qt::AlignJustify);
    EXPECT_EQ(p[1].font, u"Times New Roman"_s);
    EXPECT_FALSE(p[1].bold);
    EXPECT_EQ(p[2].alignment, Qt::AlignRight);
    EXPECT_EQ(pictures(*letterText().document()), 1);
    EXPECT_EQ(headerText(letterText()), u"Acme Tools Ltd. - 12 Harbour Road - Springfield"_s);
}

// Our save of that letter with the Quote form letter merged in front of it; LibreOffice opened the
// save and saved it again (merged-letter-lo.rtf). Opened here, LibreOffice's save holds what ours
// held: the same paragraphs, fonts, alignment, picture and letterhead.
TEST_F(Interop, AMergedLetterSavedHereReadsTheSameInLibreOffice)
{
    openCopy(u"quote-letter-lo.rtf"_s);
    window().insertFormLetter(letter::FormLetter::Quote);
    window().MailMerge();
    const QString ours = dataPath(u"merged.rtf"_s);
    window().Trovel1()->LetPathFileName(ours);
    window().SaveExistingFile = true;
    ASSERT_TRUE(window().Trovel1()->FileSave());
    if (qEnvironmentVariableIsSet("VARNOL_KEEP_MERGED_LETTER")) {
        // How the fixture was made: this save, opened and saved again by LibreOffice.
        QFile::copy(ours, qEnvironmentVariable("VARNOL_KEEP_MERGED_LETTER"));
    }
    window().RemoteOpen(ours);
    const std::vector<Paragraph> saved = paragraphs(*letterText().document());
    const QString savedHeader = headerText(letterText());
    ASSERT_GT(saved.size(), 5u);
    EXPECT_TRUE(letterText().Text().contains(u"Ann"_s));

    openCopy(u"merged-letter-lo.rtf"_s);
    const std::vector<Paragraph> read = paragraphs(*letterText().document());
    ASSERT_EQ(read.size(), saved.size());
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(saved[i].text.toStdString());
        // LibreOffice writes a run of blanks as six-per-em spaces and blanks.
        EXPECT_EQ(QString(read[i].text).replace(QChar(0x2006), u' ').simplified(),
                  saved[i].text.simplified());
        EXPECT_EQ(read[i].alignment, saved[i].alignment);
        EXPECT_EQ(read[i].font, saved[i].font);
        EXPECT_EQ(read[i].bold, saved[i].bold);
    }
    EXPECT_EQ(pictures(*letterText().document()), 1);
    EXPECT_EQ(headerText(letterText()), savedHeader);
    EXPECT_FALSE(savedHeader.isEmpty());
}

// Fields of other word processors that hold no shown text of their own (LibreOffice writes its
// placeholders as MACROBUTTON fields without a result; a page number may come with an empty one)
// show their display text or the page's number, and soft hyphens stay; opened through the window,
// saved and opened again, the letter reads the same and the fields are written back.
TEST_F(Interop, FieldsWithoutAStoredResultAndSoftHyphensAreShownAndWrittenBack)
{
    const QString enquiry = u"Dear Recipient's name, thank you for your en\u00ADquiry about the "
                            u"re\u00ADplace\u00ADment parts."_s;
    const struct {
        QString file;
        QString notKept; // what the letter window says it cannot keep, when anything
        QStringList lines;
        QList<QByteArray> written;
    } cases[] = {
        {u"business-letter-lo.rtf"_s,
         u"text boxes"_s,
         {u"TitleRecipient's name\vaddress street\vaddress postal codeaddress city\vstate"_s,
          u"Dear TitleRecipient's name, "_s, u"Sender's name"_s},
         {"MACROBUTTON  None Recipient's name", "MACROBUTTON  None Sender's name"}},
        {u"sources/fields.rtf"_s,
         QString(),
         {enquiry, u"Page 1 of 1"_s},
         {"MACROBUTTON None Recipient's name", "PAGE", "NUMPAGES", "en\\-quiry"}},
        {u"fields-lo.rtf"_s, QString(), {enquiry, u"Page 1 of 1"_s}, {"re\\-place\\-ment"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QString path = dataPath(QFileInfo(c.file).fileName());
        ASSERT_TRUE(QFile::copy(fixture(c.file), path));
        dialogs.expectOpenFile(path);
        if (!c.notKept.isEmpty()) {
            dialogs.expectMessage(
                u"This letter holds parts that the Cover Letter Editor cannot keep: "_s + c.notKept +
                    u". They are not shown, and saving the letter writes it without them."_s,
                ui::Buttons::OK, ui::Icon::Information, u"Varnol"_s);
        }
        trigger(u"mnuFileOpen"_s);
        const QString shown = letterText().Text();
        const QStringList lines = shown.split(u"\r\n"_s);
        for (const QString &line : c.lines) {
            EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n" << shown.toStdString();
        }

        trigger(u"mnuFileSave"_s);
        QFile saved(path);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        for (const QByteArray &kept : c.written) {
            EXPECT_TRUE(bytes.contains(kept)) << kept.toStdString();
        }
        dialogs.expectOpenFile(path);
        trigger(u"mnuFileOpen"_s);
        EXPECT_EQ(letterText().Text(), shown);
        dialogs.verify();
    }
}

} // namespace
