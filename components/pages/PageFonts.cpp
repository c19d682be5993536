#include "components/pages/PageFonts.h"

#include <QHash>

#include <memory>

using namespace Qt::StringLiterals;

namespace pages {

namespace {

int styleKey(const TextStyle &style)
{
    return style.pointSize * 2 + (style.bold ? 1 : 0);
}

} // namespace

QFont font(const TextStyle &style)
{
    QFont f(u"Liberation Sans"_s);
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(std::clamp(style.pointSize, 1, 400) * TwipsPerPoint);
    f.setBold(style.bold);
    // Unhinted glyphs keep their widths at every scale, so that text measured in twips fits the
    // same room on the screen and on paper.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

const QFontMetricsF &metrics(const TextStyle &style)
{
    thread_local QHash<int, std::shared_ptr<QFontMetricsF>> cache;
    auto &slot = cache[styleKey(style)];
    if (!slot) {
        slot = std::make_shared<QFontMetricsF>(font(style));
    }
    return *slot;
}

} // namespace pages
