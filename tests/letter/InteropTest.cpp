// Letters shared with another word processor (LibreOffice): what it wrote opens here with its
// text, fonts, alignment, picture and letterhead, and what we save it reads the same way. The
// fixtures in tests/fixtures/letter are LibreOffice's own saves (see the README there).
#include "tests/letter/LetterFixture.h"

#include <QFile>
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

} // namespace
