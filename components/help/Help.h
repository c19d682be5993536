#pragma once

#include <QString>

class QWidget;

// Help: a folder of HTML topics shown in a help window with a keyword index. Each topic file
// ("*.html") carries its title in <title> and its index keywords in
// <meta name="keywords" content="first keyword; second keyword">.
namespace help {

// Whether `helpFolder` holds at least one topic. When it does not, the caller says that there is
// no help.
bool hasHelp(const QString &helpFolder);

// Opens (or brings forward) the help window on the topics of `helpFolder` with its keyword index
// searched for `initialKeyword`: the search box holds it, the index stands on the first keyword
// that begins with it (letter case ignored) and its topic is shown. An empty keyword leaves the
// index at its top with no entry chosen and shows the contents topic ("index.html"). The window
// belongs to `owner` (stays above it) when one is given, and opens at the right of the screen,
// clear of the owner's menus. Returns false, showing nothing, when the folder holds no topic.
bool showKeywordSearch(const QString &helpFolder, const QString &initialKeyword = {},
                       QWidget *owner = nullptr);

// Closes the help window when it is open (the program's end).
void closeHelp();

} // namespace help
