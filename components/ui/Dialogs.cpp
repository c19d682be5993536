/*
 * Sends message boxes, input boxes and beeps to a replaceable Dialogs object, or to a QtDialogs
 * made on first use when none is set. It also keeps the program title that fills any empty dialog
 * title. The remaining helpers turn "|"-separated file filters into Qt's ";;" form, pull one plain
 * extension out of a Qt filter entry, and make a caption's ampersands literal.
 */
#include "components/ui/Dialogs.h"

#include "components/ui/QtDialogs.h"

using namespace Qt::StringLiterals;

namespace ui {

namespace {

QtDialogs &defaultDialogs()
{
    static QtDialogs instance;
    return instance;
}

// Not owned: the caller keeps the object alive while it is set, and setDialogs(nullptr) goes back
// to the default.
Dialogs *g_current = nullptr;
QString g_title = u"Varnol"_s;

} // namespace

Dialogs &dialogs()
{
    return g_current != nullptr ? *g_current : defaultDialogs();
}

void setDialogs(Dialogs *d)
{
    g_current = d;
}

void setProgramTitle(const QString &title)
{
    g_title = title;
}

QString programTitle()
{
    return g_title;
}

Answer msgBox(const QString &text, Buttons buttons, Icon icon, const QString &title, int defaultButton)
{
    return msgBox(text, buttons, QStringList(), icon, title, defaultButton);
}

Answer msgBox(const QString &text, Buttons buttons, const QStringList &buttonTexts, Icon icon,
              const QString &title, int defaultButton)
{
    MessageBoxRequest r;
    r.text = text;
    r.buttons = buttons;
    r.icon = icon;
    // An empty title gives the program title.
    r.title = title.isEmpty() ? programTitle() : title;
    r.defaultButton = defaultButton;
    r.buttonTexts = buttonTexts;
    return dialogs().messageBox(r);
}

QString inputBox(const QString &prompt, const QString &title, const QString &defaultText)
{
    InputBoxRequest r;
    r.prompt = prompt;
    r.title = title.isEmpty() ? programTitle() : title;
    r.defaultText = defaultText;
    return dialogs().inputBox(r);
}

void beep()
{
    dialogs().beep();
}

QString qtFilter(const QString &barFilter)
{
    const QStringList parts = barFilter.split(u'|');
    QStringList out;
    // Reads the parts in description/pattern pairs, so an odd trailing part is dropped. For
    // example, "Text (*.txt)|*.txt;*.log" becomes "Text (*.txt *.log)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts.at(i);
        QString patterns = parts.at(i + 1);
        patterns.replace(u';', u' ');
        // Qt reads the patterns from the parentheses; keep the description and give them there.
        const qsizetype paren = description.indexOf(u'(');
        if (paren >= 0) {
            description = description.left(paren).trimmed();
        }
        out.append(description + u" ("_s + patterns + u')');
    }
    return out.join(u";;"_s);
}

QString filterExtension(const QString &qtFilterEntry)
{
    // Uses the last parentheses. "Sheets (*.vs)" gives "vs", while two patterns, "*.*" or
    // "*.tar.gz" give "".
    const qsizetype open = qtFilterEntry.lastIndexOf(u'(');
    const qsizetype close = qtFilterEntry.lastIndexOf(u')');
    if (open < 0 || close < open) {
        return {};
    }
    const QStringList patterns =
        qtFilterEntry.mid(open + 1, close - open - 1).split(u' ', Qt::SkipEmptyParts);
    if (patterns.size() != 1 || !patterns.constFirst().startsWith(u"*."_s)) {
        return {};
    }
    const QString extension = patterns.constFirst().mid(2);
    const bool plain = !extension.isEmpty() && !extension.contains(u'*') && !extension.contains(u'?') &&
                       !extension.contains(u'[') && !extension.contains(u'.');
    return plain ? extension : QString();
}

QString literalCaption(QString text)
{
    // Qt reads a single "&" as a mnemonic marker; doubling it shows the character itself.
    return text.replace(u'&', u"&&"_s);
}

} // namespace ui
