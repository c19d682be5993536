#include "components/richtext/RtfReader.h"
#include "components/richtext/RtfWriter.h"
#include "tests/richtext/FormLetters.h"
#include "tests/richtext/RtfTestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace Qt::StringLiterals;
using namespace rtftest;

namespace {

// A letter of our own with every kind of content the reader knows.
QByteArray ourLetter()
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    const QByteArray fragment = formletters::fragment(formletters::Quote, true).toLatin1() +
                                R"(\pard\qc\li720\tqr\tx4000 {\b\i\ul\cf2 x}\tab caf\'e9 \u8364?)";
    EXPECT_TRUE(richtext::readRtf(fragment, cursor, true).ok());
    QByteArray rtf = richtext::writeRtf(doc, {});
    // A picture, so that hex data gets cut and damaged too.
    rtf.insert(rtf.lastIndexOf("\\par"), R"({\pict\pngblip\picw1\pich1 89504e470d0a1a0a0000000d49484452})");
    return rtf;
}

// A letter's text without its blanks and separators, which a cut paragraph or table may lose.
QString bareText(const QTextDocument &document)
{
    QString text = document.toPlainText();
    text.removeIf([](QChar c) { return c.isSpace() || c == QChar::ObjectReplacementCharacter; });
    return text;
}

TEST(RtfRobustness, ACutOffFileReadsAsFarAsItGoesAndSaysItIsIncomplete)
{
    const QByteArray files[] = {readFixture(u"rtf/wp-letter.rtf"_s), ourLetter()};
    for (const QByteArray &full : files) {
        ASSERT_FALSE(full.isEmpty());
        const Loaded whole = load(full);
        ASSERT_TRUE(whole.result.ok());
        EXPECT_FALSE(whole.result.incomplete);
        const QString wholeText = bareText(*whole.document);
        const qsizetype end = full.lastIndexOf('}');
        int read = 0;
        for (qsizetype cut = 0; cut < end; cut += 7) {
            SCOPED_TRACE(cut);
            const Loaded part = load(full.left(cut));
            if (!part.result.ok()) {
                // Only a file cut off before any of its text is refused.
                EXPECT_TRUE(bareText(*part.document).isEmpty());
                EXPECT_NE(part.result.status, richtext::RtfStatus::Ok);
                continue;
            }
            ++read;
            EXPECT_TRUE(part.result.incomplete);
            // The beginning of the letter's text, nothing else.
            EXPECT_TRUE(wholeText.startsWith(bareText(*part.document)))
                << bareText(*part.document).toStdString();
            const Loaded saved = load(richtext::writeRtf(*part.document, part.result.pageSetup));
            ASSERT_TRUE(saved.result.ok());
            EXPECT_FALSE(saved.result.incomplete);
            EXPECT_EQ(bareText(*saved.document), bareText(*part.document));
        }
        EXPECT_GT(read, 0);
    }
}

TEST(RtfRobustness, MutatedFilesAreReadOrRefusedWithoutHarm)
{
    const QByteArray seeds[] = {readFixture(u"rtf/wp-letter.rtf"_s), ourLetter()};
    std::mt19937 random(20261214);
    const char alphabet[] = "{}\\*'0123456789abcdef -;?\r\nubinpardATXnt";
    int read = 0;
    int refused = 0;
    for (const QByteArray &seed : seeds) {
        for (int round = 0; round < 300; ++round) {
            QByteArray data = seed;
            const int edits = 1 + int(random() % 12);
            for (int e = 0; e < edits; ++e) {
                const qsizetype at = qsizetype(random() % quint32(data.size()));
                switch (random() % 4) {
                case 0: data[at] = alphabet[random() % (sizeof(alphabet) - 1)]; break;
                case 1: data.insert(at, alphabet[random() % (sizeof(alphabet) - 1)]); break;
                case 2: data.remove(at, 1 + qsizetype(random() % 40)); break;
                case 3: data.insert(at, data.mid(qsizetype(random() % quint32(data.size())), 64)); break;
                }
            }
            const Loaded loaded = load(data);
            (loaded.result.ok() ? read : refused)++;
            // Whatever was read can be written and read again.
            if (loaded.result.ok()) {
                ASSERT_TRUE(load(richtext::writeRtf(*loaded.document, loaded.result.pageSetup)).result.ok());
            }
            QTextDocument doc;
            QTextCursor cursor(&doc);
            richtext::readRtf(data, cursor, true);
        }
    }
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
}

TEST(RtfRobustness, HostileInputIsBounded)
{
    // Nesting is limited by memory, not by the stack: groups that change nothing cost nothing, and
    // a mail's thousands of groups that each change the format read as any file does.
    const QByteArray deep = "{\\rtf1 " + QByteArray(200000, '{') + "x" + QByteArray(200000, '}') + "}";
    EXPECT_EQ(paragraphs(*load(deep).document), QStringList{u"x"_s});
    QByteArray mail = "{\\rtf1 ";
    for (int i = 0; i < 5000; ++i) {
        mail += i % 2 ? "{\\b0 " : "{\\b ";
    }
    mail += "deep" + QByteArray(5000, '}') + " after}";
    const Loaded mailLoaded = load(mail);
    ASSERT_TRUE(mailLoaded.result.ok());
    EXPECT_EQ(paragraphs(*mailLoaded.document), QStringList{u"deep after"_s});
    EXPECT_FALSE(formatOf(*mailLoaded.document, u"deep"_s).fontWeight() >= QFont::Bold);
    {
        QTextDocument doc;
        QTextCursor cursor(&doc);
        EXPECT_TRUE(richtext::readRtf(QByteArray(100000, '{'), cursor, true).ok());
        EXPECT_TRUE(doc.isEmpty());
    }

    struct Case {
        const char *rtf;
        bool ok;
        QString text;
    };
    const Case cases[] = {
        // Data said to run past the file's end: the file is read up to it, as one cut off.
        {R"({\rtf1 a\bin2147483647 xyz})", true, u"a"_s},
        {R"({\rtf1 a{\pict\pngblip\bin2147483647 xyz}})", true, u"a"_s},
        {R"({\rtf1 a\u-99999999999 b\u65 c})", true, u"aA"_s},
        {R"({\rtf1 \fs999999999999 \li-99999999999999 \tx-5 \uc99999 \u66 xyzxyzxyz x\cf99999 y})", true,
         u"Bxy"_s},
        {R"({\rtf1 bad\'zz escape\'4})", true, u"badzz escape4"_s},
        {R"({\rtf1 end with backslash\)", true, u"end with backslash"_s},
        {R"({\rtf1 a}} trailing {{{ ignored)", true, u"a"_s},
        {R"({\rtf1 {\fonttbl{\f0 )", false, {}},
        {R"({\rtf1 \ATXnt-3 a\ATXnt99999999999 b\ATXnt0 })", true, u"ab"_s},
        {"", false, {}},
        {"{\\rtf", false, {}},
        {"{\\rtf}", true, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rtf);
        const Loaded loaded = load(QByteArray(c.rtf));
        EXPECT_EQ(loaded.result.ok(), c.ok);
        if (c.ok) {
            EXPECT_EQ(paragraphs(*loaded.document).join(u'|'), c.text);
        }
    }
    // Control bytes are not text, raw or escaped; bytes above 127 are read in the font's code page.
    const char controls[] = "{\\rtf1\\uc0 \0\x01\x7f\xff\\'01\\'7f\\'81\\'0b.\\u7 \\u65532 \\u64976 }";
    EXPECT_EQ(paragraphs(*load(QByteArray(controls, sizeof(controls) - 1)).document),
              QStringList{u"\u00ff."_s});
}

} // namespace
