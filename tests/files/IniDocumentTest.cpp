/*
 * Checks IniDocument against itself and against QSettings' INI format, and checks how it refuses
 * damaged input. The first test fills a document, turns it into text with toText, parses that text
 * back and compares it with the original. It then writes the same text to disk for a QSettings
 * reader, and has a QSettings writer store the same values so that IniDocument::parse can read
 * them. The second test gives parse broken texts and expects nullopt with an exact problem
 * message.
 */
#include "components/files/IniDocument.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using files::IniDocument;

namespace {

// Each value is stored under its own key, the key name followed by its index. The values test
// quoting, escapes, separators, spaces at either end, non-ASCII text and control characters.
const QString kValues[] = {
    u""_s,
    u"/home/sam/Parts List.VSF"_s,
    u" 3 "_s,
    u"a=b;c\"d"_s,
    u"x,y"_s,
    u"Zürich ☺"_s,
    u"two\r\nlines"_s,
    u"tab\there"_s,
    u"back\\slash"_s,
    u"@at"_s,
    u"@@two"_s,
    u"#hash"_s,
    u"; comment"_s,
    u"[bracket]"_s,
    u"\"quoted\""_s,
    u"\x01\x7f"_s,
    u"\x01"
    "1"_s,
    u"True"_s,
    u"😀 beyond the first plane"_s,
    u"\u00a0no-break spaces\u00a0"_s,
};
// Four section and key pairs times 20 values makes 80 settings. An example is "SourceFile0" to
// "SourceFile19" in section InventoryDB.
const std::pair<QString, QString> kNames[] = {
    {u"InventoryDB"_s, u"SourceFile"_s},
    {u"My Section"_s, u"Key 2"_s},
    {u"General"_s, u"g"_s},
    {u"Ünïcode section"_s, u"ключ"_s},
};

// What we write reads back exactly, by us and by Qt's own settings reader; what Qt writes, we read.
TEST(IniDocumentTest, ValuesComeBackExactlyAndQtSettingsReadThemAlike)
{
    QTemporaryDir dir;
    IniDocument doc;
    for (const auto &[section, key] : kNames) {
        for (qsizetype i = 0; i < std::ssize(kValues); ++i) {
            doc.setValue(section, key + QString::number(i), kValues[i]);
        }
    }
    const QByteArray text = doc.toText();
    const std::optional<IniDocument> back = IniDocument::parse(text);
    ASSERT_TRUE(back) << text.toStdString();
    EXPECT_TRUE(*back == doc);

    const QString ours = dir.filePath(u"ours.ini"_s);
    {
        QFile f(ours);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QSettings qt(ours, QSettings::IniFormat);
    const QString qtWritten = dir.filePath(u"qt.ini"_s);
    {
        // The writer sits in its own scope so that its destructor writes qt.ini to disk before the
        // file is opened below.
        QSettings writer(qtWritten, QSettings::IniFormat);
        for (const auto &[section, key] : kNames) {
            for (qsizetype i = 0; i < std::ssize(kValues); ++i) {
                // QSettings names a key in a section as "section/key".
                const QString name = section + u'/' + key + QString::number(i);
                EXPECT_EQ(qt.value(name).toString(), kValues[i]) << name.toStdString();
                writer.setValue(name, kValues[i]);
            }
        }
    }
    QFile f(qtWritten);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString problem;
    const std::optional<IniDocument> fromQt = IniDocument::parse(f.readAll(), &problem);
    ASSERT_TRUE(fromQt) << problem.toStdString();
    for (const auto &[section, key] : kNames) {
        for (qsizetype i = 0; i < std::ssize(kValues); ++i) {
            EXPECT_EQ(fromQt->value(section, key + QString::number(i)), kValues[i]);
        }
    }
    // A key that was never set gives nullopt, not "". This keeps it apart from kValues[0], which
    // is the empty string.
    EXPECT_EQ(fromQt->value(u"InventoryDB"_s, u"Missing"_s), std::nullopt);
}

TEST(IniDocumentTest, DamagedTextsAreRefused)
{
    QByteArray garbage(600, '\0');
    for (qsizetype i = 0; i < garbage.size(); ++i) {
        garbage[i] = char((i * 37 + 11) % 256);
    }
    // The NUL case gives its length, 12, so the four trailing zero bytes stay in the text.
    const struct {
        const char *what;
        QByteArray text;
        const char *problem;
    } cases[] = {
        {"binary", garbage, "The file is not text."},
        {"NUL", QByteArray("[A]\nk=v\n\0\0\0\0", 12), "Line 3 holds a control character."},
        {"Latin-1", "[A]\nk=Z\xfcrich\n", "The file is not text."},
        {"bare line", "[A]\nk=v\nnot a setting\n", "Line 3 is not a setting."},
        {"open section", "[A\nk=v\n", "Line 1 is an unclosed section name."},
        {"open quote", "[A]\nk=\"v\n", "Line 2 has an unclosed quote or escape."},
        {"no name", "[A]\n=v\n", "Line 2 has a value without a name."},
        {"too large", QByteArray(IniDocument::MaxSize + 1, ';'), "The file is too large for settings."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QString problem;
        EXPECT_EQ(IniDocument::parse(c.text, &problem), std::nullopt);
        EXPECT_EQ(problem, QString::fromUtf8(c.problem));
    }
    // Comments, blanks, a byte-order mark and CR LF line ends are fine.
    const auto ok = IniDocument::parse("\xEF\xBB\xBF; note\r\n\r\n# note\r\n[A]\r\n  k = v ; note \r\n");
    // The spaces around "v" and the trailing "; note" are not part of the value.
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->value(u"A"_s, u"k"_s), u"v"_s);
}

} // namespace
