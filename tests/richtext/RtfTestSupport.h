#pragma once

#include "components/richtext/RichTextDocument.h"
#include "components/richtext/RtfReader.h"
#include "tests/support/TestProgram.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <memory>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace rtftest {

using namespace Qt::StringLiterals;

// A picture of one colour, as PNG data.
inline QByteArray pngBytes(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A file of the project's tests/fixtures/ (see tests/fixtures/rtf/README.md for where each came from).
inline QString fixturePath(const QString &name)
{
    return testsupport::sourceFolder() + u"/tests/fixtures/"_s + name;
}

// The bytes of a fixture. One that is missing or unreadable fails the test that asked, naming it.
inline QByteArray readFixture(const QString &name)
{
    const QString path = fixturePath(name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "Test fixture missing or unreadable: " << path.toStdString() << " ("
                      << file.errorString().toStdString() << ")";
        return {};
    }
    return file.readAll();
}

struct Loaded {
    std::unique_ptr<QTextDocument> document = std::make_unique<QTextDocument>();
    richtext::RtfReadResult result;
};

inline Loaded load(const QByteArray &rtf)
{
    Loaded loaded;
    QTextCursor cursor(loaded.document.get());
    loaded.result = richtext::readRtf(rtf, cursor);
    return loaded;
}

inline QStringList paragraphs(const QTextDocument &document)
{
    QTextCursor all(const_cast<QTextDocument *>(&document));
    all.select(QTextCursor::Document);
    return richtext::plainText(all).split(u"\r\n"_s);
}

// The character format at the first occurrence of `text`.
inline QTextCharFormat formatOf(const QTextDocument &document, const QString &text)
{
    const QTextCursor found = document.find(text);
    if (found.isNull()) {
        return {};
    }
    QTextCursor at(const_cast<QTextDocument *>(&document));
    at.setPosition(found.selectionStart() + 1);
    return at.charFormat();
}

inline QTextBlockFormat blockOf(const QTextDocument &document, const QString &text)
{
    const QTextCursor found = document.find(text);
    return found.isNull() ? QTextBlockFormat() : found.block().blockFormat();
}

// The font the letter names for a run.
inline QString family(const QTextCharFormat &format)
{
    return richtext::letterFontName(format);
}

inline int twips(double units)
{
    return richtext::unitsToTwips(units);
}

} // namespace rtftest
