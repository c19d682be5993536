/*
 * Builds a hash table from each RTF control word the reader knows to its Kw and KwClass, and
 * answers lookups against it. makeTable fills the table one class at a time through add, and
 * lookupKeyword builds it on its first call and reuses it after. Several words can share one Kw:
 * "lin" and "li" both give Kw::Li, and the section page-setup words ("pgwsxn", "marglsxn", ...)
 * give the same Kw as the document-wide ones. A word that is not in the table comes back as a
 * default Keyword, with both fields Unknown.
 */
#include "components/richtext/RtfKeywords.h"

#include <unordered_map>

namespace richtext {
namespace {

using Table = std::unordered_map<std::string_view, Keyword>;

// Inserts every word of the list under the single class `cls`, so each initializer list in
// makeTable is exactly one KwClass group.
void add(Table &table, KwClass cls, std::initializer_list<std::pair<std::string_view, Kw>> words)
{
    for (const auto &[word, kw] : words) {
        // emplace does not replace a key that is already present, so a word listed twice keeps its
        // first Kw and class. Keyword's fields are kw then cls, and this brace order must follow
        // them.
        table.emplace(word, Keyword{kw, cls});
    }
}

// The order of the add calls matters only for a word that appears in more than one group, where
// the earlier group wins. Each group's class is what the reader uses to route a control word to a
// destination's handler.
Table makeTable()
{
    // The keys are string_views over string literals. Literals have static storage, so the views
    // stay valid as long as the static table in lookupKeyword.
    Table table;
    // Destinations: what the group they open holds.
    add(table, KwClass::Destination,
        {
            {"fonttbl", Kw::FontTable},
            {"colortbl", Kw::ColorTable},
            {"pict", Kw::Pict},
            // Groups whose content is not body text.
            {"stylesheet", Kw::SkipDest},
            {"info", Kw::SkipDest},
            {"xe", Kw::SkipDest},
            {"tc", Kw::SkipDest},
            {"txe", Kw::SkipDest},
            {"rxe", Kw::SkipDest},
            {"filetbl", Kw::SkipDest},
            {"revtbl", Kw::SkipDest},
            {"listtable", Kw::SkipDest},
            {"listoverridetable", Kw::SkipDest},
            {"rsidtbl", Kw::SkipDest},
            {"author", Kw::SkipDest},
            {"operator", Kw::SkipDest},
            {"title", Kw::SkipDest},
            {"subject", Kw::SkipDest},
            {"keywords", Kw::SkipDest},
            {"comment", Kw::SkipDest},
            {"doccomm", Kw::SkipDest},
            {"ftnsep", Kw::SkipDest},
            {"ftnsepc", Kw::SkipDest},
            {"ftncn", Kw::SkipDest},
            {"aftnsep", Kw::SkipDest},
            {"aftnsepc", Kw::SkipDest},
            {"aftncn", Kw::SkipDest},
            {"objclass", Kw::SkipDest},
            {"template", Kw::SkipDest},
            {"private", Kw::SkipDest},
            {"atnid", Kw::SkipDest},
            {"atnauthor", Kw::SkipDest},
            {"atndate", Kw::SkipDest},
            {"atnref", Kw::SkipDest},
            {"bkmkstart", Kw::SkipDest},
            {"bkmkend", Kw::SkipDest},
            {"datafield", Kw::SkipDest},
            {"pgdsctbl", Kw::SkipDest},
            // Headers, footers and footnotes: read on their own once the whole file has read.
            {"header", Kw::Header},
            {"headerl", Kw::Header},
            {"headerr", Kw::Header},
            {"headerf", Kw::Header},
            {"footer", Kw::Footer},
            {"footerl", Kw::Footer},
            {"footerr", Kw::Footer},
            {"footerf", Kw::Footer},
            {"footnote", Kw::Footnote},
            // Groups that hold what a letter cannot keep.
            {"annotation", Kw::Annotation},
            {"shptxt", Kw::TextBox},
            {"do", Kw::DrawingObject},
            {"objdata", Kw::ObjectData},
            // Groups whose content is body text, and the groups of fields, shapes and list labels.
            {"shppict", Kw::TextDest},
            {"result", Kw::TextDest},
            {"object", Kw::TextDest},
            {"pntext", Kw::ListText},
            {"listtext", Kw::ListText},
            {"field", Kw::Field},
            {"fldinst", Kw::FieldInstruction},
            {"fldrslt", Kw::FieldResult},
            {"shp", Kw::Shape},
            {"shpinst", Kw::ShapeInstruction},
            {"sn", Kw::ShapeName},
            {"sv", Kw::ShapeValue},
            {"shprslt", Kw::ShapeResult},
            {"nonshppict", Kw::NonShapePict},
            {"pn", Kw::Pn},
            {"pntxtb", Kw::PnTextBefore},
            {"pntxta", Kw::PnTextAfter},
        });
    // Document and section properties; a section's page setup is the document's.
    add(table, KwClass::Document,
        {
            {"deff", Kw::Deff},
            {"ansicpg", Kw::AnsiCpg},
            {"mac", Kw::Mac},
            {"pc", Kw::Pc},
            {"pca", Kw::Pca},
            {"deftab", Kw::DefTab},
            {"paperw", Kw::PaperW},
            {"paperh", Kw::PaperH},
            {"margl", Kw::MargL},
            {"margr", Kw::MargR},
            {"margt", Kw::MargT},
            {"margb", Kw::MargB},
            {"pgwsxn", Kw::PaperW},
            {"pghsxn", Kw::PaperH},
            {"marglsxn", Kw::MargL},
            {"margrsxn", Kw::MargR},
            {"margtsxn", Kw::MargT},
            {"margbsxn", Kw::MargB},
        });
    // A font table entry.
    add(table, KwClass::Font,
        {
            {"fcharset", Kw::FCharset},
            {"cpg", Kw::Cpg},
        });
    // A colour table entry.
    add(table, KwClass::Color,
        {
            {"red", Kw::Red},
            {"green", Kw::Green},
            {"blue", Kw::Blue},
        });
    // A picture's kind and size; \bin is read where it stands.
    add(table, KwClass::Picture,
        {
            {"pngblip", Kw::PngBlip},
            {"jpegblip", Kw::JpegBlip},
            {"wmetafile", Kw::OtherBlip},
            {"emfblip", Kw::OtherBlip},
            {"macpict", Kw::OtherBlip},
            {"dibitmap", Kw::OtherBlip},
            {"wbitmap", Kw::OtherBlip},
            {"pmmetafile", Kw::OtherBlip},
            {"picw", Kw::PicW},
            {"pich", Kw::PicH},
            {"picwgoal", Kw::PicWGoal},
            {"pichgoal", Kw::PicHGoal},
            {"picscalex", Kw::PicScaleX},
            {"picscaley", Kw::PicScaleY},
            {"bin", Kw::Bin},
        });
    // Old-style paragraph numbering (\pn).
    add(table, KwClass::Numbering,
        {
            {"pnlvlblt", Kw::PnLvlBlt},
            {"pnlvlbody", Kw::PnLvlBody},
            {"pnlvlcont", Kw::PnLvlCont},
            {"pnlvl", Kw::PnLvl},
            {"pndec", Kw::PnDec},
            {"pnucrm", Kw::PnUcRm},
            {"pnlcrm", Kw::PnLcRm},
            {"pnucltr", Kw::PnUcLtr},
            {"pnlcltr", Kw::PnLcLtr},
            {"pnstart", Kw::PnStart},
            {"pnf", Kw::PnF},
        });
    // Ends of paragraphs, lines, pages and cells; tabs.
    add(table, KwClass::Break,
        {
            {"par", Kw::Par},
            {"sect", Kw::Sect},
            {"page", Kw::Page},
            {"line", Kw::Line},
            {"tab", Kw::Tab},
            {"cell", Kw::Cell},
            {"nestcell", Kw::NestCell},
            {"row", Kw::Row},
            {"nestrow", Kw::NestRow},
        });
    // Paragraph properties.
    add(table, KwClass::Paragraph,
        {
            {"pard", Kw::Pard}, {"intbl", Kw::InTbl}, {"itap", Kw::Itap},   {"pagebb", Kw::PageBB},
            {"ql", Kw::Ql},     {"qr", Kw::Qr},       {"qc", Kw::Qc},       {"qj", Kw::Qj},
            {"li", Kw::Li},     {"lin", Kw::Li},      {"ri", Kw::Ri},       {"rin", Kw::Ri},
            {"fi", Kw::Fi},     {"sb", Kw::Sb},       {"sa", Kw::Sa},       {"tx", Kw::Tx},
            {"tqc", Kw::Tqc},   {"tqr", Kw::Tqr},     {"tqdec", Kw::Tqdec}, {"tb", Kw::Tb},
        });
    // Table row definitions.
    add(table, KwClass::Row,
        {
            {"trowd", Kw::Trowd},
            {"trleft", Kw::TrLeft},
            {"cellx", Kw::CellX},
            {"clmgf", Kw::ClMgf},
            {"clmrg", Kw::ClMrg},
            {"clvmgf", Kw::ClVmgf},
            {"clvmrg", Kw::ClVmrg},
            {"clcbpat", Kw::ClCbPat},
            {"clbrdrt", Kw::ClBorder},
            {"clbrdrl", Kw::ClBorder},
            {"clbrdrb", Kw::ClBorder},
            {"clbrdrr", Kw::ClBorder},
        });
    // Character properties.
    add(table, KwClass::Character,
        {
            {"plain", Kw::Plain},
            {"f", Kw::F},
            {"fs", Kw::Fs},
            {"b", Kw::B},
            {"i", Kw::I},
            {"ul", Kw::Ul},
            {"uld", Kw::Ul},
            {"uldb", Kw::Ul},
            {"uldash", Kw::Ul},
            {"uldashd", Kw::Ul},
            {"uldashdd", Kw::Ul},
            {"ulth", Kw::Ul},
            {"ulw", Kw::Ul},
            {"ulwave", Kw::Ul},
            {"ulnone", Kw::UlNone},
            {"strike", Kw::Strike},
            {"striked", Kw::Strike},
            {"super", Kw::Super},
            {"sub", Kw::Sub},
            {"nosupersub", Kw::NoSuperSub},
            {"cf", Kw::Cf},
            {"highlight", Kw::Highlight},
            {"cb", Kw::Cb},
            {"chcbpat", Kw::Cb},
            {"v", Kw::V},
            {"uc", Kw::Uc},
            {"ATXnt", Kw::AtxNt},
        });
    // Characters written as control words; footnote marks.
    add(table, KwClass::Special,
        {
            {"u", Kw::U},
            {"chftn", Kw::ChFtn},
            {"emdash", Kw::EmDash},
            {"endash", Kw::EnDash},
            {"bullet", Kw::Bullet},
            {"lquote", Kw::LQuote},
            {"rquote", Kw::RQuote},
            {"ldblquote", Kw::LDblQuote},
            {"rdblquote", Kw::RDblQuote},
            {"emspace", Kw::EmSpace},
            {"enspace", Kw::EnSpace},
        });
    return table;
}

} // namespace

Keyword lookupKeyword(std::string_view word)
{
    // A function-local static is built once, on the first call, and C++ makes that initialisation
    // thread-safe. Every later call only searches it.
    static const Table table = makeTable();
    // The match is exact, so letter case counts: "B" does not find "b", and "ATXnt" is found only
    // with those capitals.
    const auto found = table.find(word);
    // For example, "pgwsxn" returns {Kw::PaperW, KwClass::Document}, the same Kw as "paperw".
    // "foo" returns {Kw::Unknown, KwClass::Unknown}, which callers treat as a word to pass over.
    return found == table.end() ? Keyword{} : found->second;
}

} // namespace richtext
