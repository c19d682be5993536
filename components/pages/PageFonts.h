#pragma once

#include "components/pages/PageDocument.h"

#include <QFont>
#include <QFontMetricsF>

namespace pages {

// The face of every page: a sans-serif sized in twips, so that what is measured while laying out
// is what is drawn at any zoom and on any printer.
QFont font(const TextStyle &style);
// Metrics of that font, in twips; kept per style for the thread that asks.
const QFontMetricsF &metrics(const TextStyle &style);

} // namespace pages
