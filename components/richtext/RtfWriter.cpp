#include "components/richtext/RtfWriter.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <cmath>

using namespace Qt::StringLiterals;

namespace richtext {
namespace {

QString familyOf(const QTextCharFormat &format)
{
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.front().isEmpty()) {
        return families.front();
    }
    return {};
}

// Characters of code page 1252 from 0x80 to 0x9F; the rest of its upper half is Latin-1.
constexpr char16_t Cp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

int cp1252Byte(char16_t c)
{
    if (c >= 0xA0 && c <= 0xFF) {
        return c;
    }
    for (int i = 0; i < 32; ++i) {
        if (Cp1252High[i] == c && c != 0) {
            return 0x80 + i;
        }
    }
    return -1;
}

class Writer {
public:
    Writer(const QTextDocument &document, const PageSetup &page) : m_document(document), m_page(page) {}
    QByteArray write(int start, int end);

private:
    struct RunState {
        int font = -1;
        int halfPoints = -1;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        int color = 0;
    };
    void collectTables(int start, int end);
    int fontIndex(const QTextCharFormat &format) const;
    int colorIndex(const QTextCharFormat &format) const;
    void writeParagraphFormat(const QTextBlockFormat &format);
    void writeCharFormat(const QTextCharFormat &format);
    void writeTag(const QTextCharFormat &format);
    void closeTag();
    void writeText(QStringView text);
    void writePicture(const QTextImageFormat &format);

    const QTextDocument &m_document;
    const PageSetup m_page;
    QByteArray m_out;
    QStringList m_fonts;
    QHash<QString, int> m_fontIndex;
    QList<QRgb> m_colors;
    QHash<QRgb, int> m_colorIndex;
    RunState m_run;
    int m_tag = 0;
    int m_tagSerial = 0;
};

void Writer::collectTables(int start, int end)
{
    const QString defaultFamily = m_document.defaultFont().family();
    m_fonts.append(defaultFamily.isEmpty() ? u"Times New Roman"_s : defaultFamily);
    m_fontIndex.insert(m_fonts.front(), 0);
    for (QTextBlock block = m_document.findBlock(start); block.isValid() && block.position() <= end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            const QString family = familyOf(format);
            if (!family.isEmpty() && !m_fontIndex.contains(family)) {
                m_fontIndex.insert(family, int(m_fonts.size()));
                m_fonts.append(family);
            }
            if (format.hasProperty(QTextFormat::ForegroundBrush)) {
                const QRgb rgb = format.foreground().color().rgb() & 0xFFFFFF;
                if (!m_colorIndex.contains(rgb)) {
                    m_colors.append(rgb);
                    m_colorIndex.insert(rgb, int(m_colors.size())); // 0 is "automatic"
                }
            }
        }
    }
}

int Writer::fontIndex(const QTextCharFormat &format) const
{
    return m_fontIndex.value(familyOf(format), 0);
}

int Writer::colorIndex(const QTextCharFormat &format) const
{
    if (!format.hasProperty(QTextFormat::ForegroundBrush)) {
        return 0;
    }
    return m_colorIndex.value(format.foreground().color().rgb() & 0xFFFFFF, 0);
}

void Writer::writeParagraphFormat(const QTextBlockFormat &format)
{
    m_out += "\\pard";
    const Qt::Alignment align = format.alignment() & Qt::AlignHorizontal_Mask;
    if (align & Qt::AlignRight) {
        m_out += "\\qr";
    } else if (align & Qt::AlignHCenter) {
        m_out += "\\qc";
    } else if (align & Qt::AlignJustify) {
        m_out += "\\qj";
    } else {
        m_out += "\\ql";
    }
    const int li = unitsToTwips(format.leftMargin());
    const int ri = unitsToTwips(format.rightMargin());
    const int fi = unitsToTwips(format.textIndent());
    if (li != 0) {
        m_out += "\\li" + QByteArray::number(li);
    }
    if (ri != 0) {
        m_out += "\\ri" + QByteArray::number(ri);
    }
    if (fi != 0) {
        m_out += "\\fi" + QByteArray::number(fi);
    }
    const int sb = unitsToTwips(format.topMargin());
    const int sa = unitsToTwips(format.bottomMargin());
    if (sb > 0) {
        m_out += "\\sb" + QByteArray::number(sb);
    }
    if (sa > 0) {
        m_out += "\\sa" + QByteArray::number(sa);
    }
    for (const QTextOption::Tab &tab : format.tabPositions()) {
        switch (tab.type) {
        case QTextOption::CenterTab: m_out += "\\tqc"; break;
        case QTextOption::RightTab: m_out += "\\tqr"; break;
        case QTextOption::DelimiterTab: m_out += "\\tqdec"; break;
        case QTextOption::LeftTab: break;
        }
        m_out += "\\tx" + QByteArray::number(unitsToTwips(tab.position));
    }
    m_out += ' ';
}

void Writer::writeCharFormat(const QTextCharFormat &format)
{
    RunState next;
    next.font = fontIndex(format);
    const double points = format.hasProperty(QTextFormat::FontPointSize)
                              ? format.fontPointSize()
                              : m_document.defaultFont().pointSizeF();
    next.halfPoints = points > 0 ? int(std::lround(points * 2)) : 24;
    next.bold = format.fontWeight() >= QFont::DemiBold;
    next.italic = format.fontItalic();
    next.underline = format.fontUnderline();
    next.color = colorIndex(format);
    QByteArray change;
    if (next.font != m_run.font) {
        change += "\\f" + QByteArray::number(next.font);
    }
    if (next.halfPoints != m_run.halfPoints) {
        change += "\\fs" + QByteArray::number(next.halfPoints);
    }
    if (next.bold != m_run.bold) {
        change += next.bold ? "\\b" : "\\b0";
    }
    if (next.italic != m_run.italic) {
        change += next.italic ? "\\i" : "\\i0";
    }
    if (next.underline != m_run.underline) {
        change += next.underline ? "\\ul" : "\\ulnone";
    }
    if (next.color != m_run.color) {
        change += "\\cf" + QByteArray::number(next.color);
    }
    if (!change.isEmpty()) {
        m_out += change;
        m_out += ' ';
    }
    m_run = next;
}

// A merge field starts wherever the field number or the field itself changes, so that two
// adjacent fields of the same number stay two.
void Writer::writeTag(const QTextCharFormat &format)
{
    const int number = format.intProperty(TagNumberProperty);
    const int serial = format.intProperty(TagSerialProperty);
    if (number == m_tag && serial == m_tagSerial) {
        return;
    }
    if (number <= 0 && m_tag <= 0) {
        return;
    }
    m_out += "\\ATXnt" + QByteArray::number(std::max(0, number)) + ' ';
    m_tag = std::max(0, number);
    m_tagSerial = m_tag > 0 ? serial : 0;
}

void Writer::closeTag()
{
    if (m_tag > 0) {
        m_out += "\\ATXnt0 ";
        m_tag = 0;
        m_tagSerial = 0;
    }
}

void Writer::writeText(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c < 0x80) {
            if (c == '\\' || c == '{' || c == '}') {
                m_out += '\\';
            }
            m_out += char(c);
            continue;
        }
        switch (c) {
        case u'\t': m_out += "\\tab "; continue;
        case 0x2028: m_out += "\\line "; continue;
        case 0x00A0: m_out += "\\~"; continue;
        case 0x2011: m_out += "\\_"; continue;
        case 0xFFFC: continue;
        default: break;
        }
        if (c < 0x20) {
            continue;
        }
        const int byte = cp1252Byte(c);
        static const char hex[] = "0123456789abcdef";
        if (byte >= 0) {
            m_out += "\\'";
            m_out += hex[byte >> 4];
            m_out += hex[byte & 15];
        } else {
            // Other characters as Unicode, with "?" for readers that do not know \u.
            m_out += "\\u" + QByteArray::number(qint16(c)) + '?';
        }
    }
}

void Writer::writePicture(const QTextImageFormat &format)
{
    const QVariant resource = m_document.resource(QTextDocument::ImageResource, QUrl(format.name()));
    QByteArray data;
    QImage image;
    if (resource.typeId() == QMetaType::QByteArray) {
        data = resource.toByteArray();
        image = QImage::fromData(data);
    } else if (resource.typeId() == QMetaType::QImage) {
        image = resource.value<QImage>();
    } else if (resource.typeId() == QMetaType::QPixmap) {
        image = resource.value<QPixmap>().toImage();
    }
    const bool jpeg = data.startsWith("\xFF\xD8");
    const bool png = data.startsWith("\x89PNG");
    if (image.isNull() && !png && !jpeg) {
        return; // nothing that a reader could show
    }
    // PNG and JPEG data travel as they came, even when they do not decode here.
    if (!png && !jpeg) {
        QBuffer buffer(&data);
        data.clear();
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    const int goalW = format.width() > 0 ? unitsToTwips(format.width()) : image.width() * int(TwipsPerUnit);
    const int goalH =
        format.height() > 0 ? unitsToTwips(format.height()) : image.height() * int(TwipsPerUnit);
    if (goalW <= 0 || goalH <= 0) {
        return;
    }
    m_out += "{\\pict";
    m_out += jpeg ? "\\jpegblip" : "\\pngblip";
    m_out += "\\picw" + QByteArray::number(image.width()) + "\\pich" + QByteArray::number(image.height());
    m_out += "\\picwgoal" + QByteArray::number(goalW) + "\\pichgoal" + QByteArray::number(goalH) + '\n';
    const QByteArray hex = data.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 128) {
        m_out += QByteArrayView(hex).sliced(i, std::min<qsizetype>(128, hex.size() - i));
        m_out += '\n';
    }
    m_out += '}';
}

QByteArray Writer::write(int start, int end)
{
    collectTables(start, end);
    m_out.reserve(64 * 1024);
    m_out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\\deftab" + QByteArray::number(m_page.defaultTab) + '\n';
    m_out += "{\\fonttbl";
    for (qsizetype i = 0; i < m_fonts.size(); ++i) {
        m_out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 ";
        writeText(m_fonts[i]);
        m_out += ";}";
    }
    m_out += "}\n{\\colortbl;";
    for (const QRgb rgb : std::as_const(m_colors)) {
        m_out += "\\red" + QByteArray::number(qRed(rgb)) + "\\green" + QByteArray::number(qGreen(rgb)) +
                 "\\blue" + QByteArray::number(qBlue(rgb)) + ';';
    }
    m_out += "}\n";
    const int marginRight = std::max(0, m_page.paperWidth - m_page.marginLeft - m_page.docWidth);
    const int marginBottom = std::max(0, m_page.paperHeight - m_page.marginTop - m_page.pageHeight);
    const int paperWidth = std::max(m_page.paperWidth, m_page.marginLeft + m_page.docWidth);
    const int paperHeight = std::max(m_page.paperHeight, m_page.marginTop + m_page.pageHeight);
    m_out += "\\paperw" + QByteArray::number(paperWidth) + "\\paperh" + QByteArray::number(paperHeight) +
             "\\margl" + QByteArray::number(m_page.marginLeft) + "\\margr" + QByteArray::number(marginRight) +
             "\\margt" + QByteArray::number(m_page.marginTop) + "\\margb" + QByteArray::number(marginBottom) +
             '\n';

    for (QTextBlock block = m_document.findBlock(start); block.isValid() && block.position() <= end;
         block = block.next()) {
        writeParagraphFormat(block.blockFormat());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = std::max(start, fragment.position());
            const int to = std::min(end, fragment.position() + fragment.length());
            if (from >= to) {
                continue;
            }
            const QTextCharFormat format = fragment.charFormat();
            writeTag(format);
            writeCharFormat(format);
            if (format.isImageFormat()) {
                writePicture(format.toImageFormat());
            } else {
                writeText(QStringView(fragment.text()).mid(from - fragment.position(), to - from));
            }
        }
        closeTag();
        // Every paragraph of the document ends with its mark; a copied range ends where it ends.
        if (block.position() + block.length() <= end || end >= m_document.characterCount() - 1) {
            m_out += "\\par\n";
        }
    }
    m_out += "}\n";
    return m_out;
}

} // namespace

QByteArray writeRtf(const QTextDocument &document, const PageSetup &pageSetup)
{
    return Writer(document, pageSetup).write(0, document.characterCount() - 1);
}

QByteArray writeRtf(const QTextDocument &document, const PageSetup &pageSetup, int start, int end)
{
    return Writer(document, pageSetup)
        .write(std::max(0, start), std::min(end, document.characterCount() - 1));
}

} // namespace richtext
