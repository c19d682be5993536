#pragma once

#include <string_view>

namespace richtext {

// The control words the reader knows, each in the class of the destination or the kind of
// property it belongs to. A destination's handler takes the classes it reads and passes over the
// rest; body text hands each class to a function of its own.
enum class KwClass {
    Unknown,
    Destination, // opens a group of its own kind: a table, a picture, a header, a field, ...
    Document,    // document and section properties: code page, default font, page setup
    Font,        // a font table entry's character set
    Color,       // a colour table entry's red, green and blue
    Picture,     // a picture's kind and size
    Numbering,   // an old-style paragraph numbering
    Break,       // paragraph, line, page and cell ends, tabs
    Paragraph,   // a paragraph's alignment, indents, spacing and tab stops
    Row,         // a table row's definition: cells, merges, shading, borders
    Character,   // a run's font, size, style, colour, merge field
    Special,     // a character written as a control word, and footnote marks
};

enum class Kw {
    Unknown,
    // destinations
    FontTable,
    ColorTable,
    Pict,
    SkipDest,
    TextDest,
    Header,
    Footer,
    Footnote,
    Annotation,
    TextBox,
    DrawingObject,
    Object,
    ObjectClass,
    ObjectData,
    Field,
    FieldInstruction,
    FieldResult,
    Shape,
    ShapeInstruction,
    ShapeName,
    ShapeValue,
    ShapeResult,
    NonShapePict,
    ListText,
    Pn,
    PnTextBefore,
    PnTextAfter,
    Info,     // the document's properties
    InfoText, // one of them: a title, an author, ...
    InfoTime, // the time it was made
    Bookmark, // a bookmark's start or end: not kept
    // document
    Deff,
    AnsiCpg,
    Mac,
    Pc,
    Pca,
    DefTab,
    PaperW,
    PaperH,
    MargL,
    MargR,
    MargT,
    MargB,
    HeaderY,
    FooterY,
    TitlePg,
    FacingP,
    Sectd,
    Cols,              // a section's columns of text: not kept
    SbkNone,           // the section goes on on the page of the one before
    FootnoteNumbering, // \ftnnar, \ftnnrlc, ...
    EndnoteNumbering,  // \aftnnar, \aftnnrlc, ...
    // times of the document's properties
    Yr,
    Mo,
    Dy,
    Hr,
    Min,
    // fonts
    FCharset,
    Cpg,
    // colours
    Red,
    Green,
    Blue,
    // pictures
    PngBlip,
    JpegBlip,
    OtherBlip,
    PicW,
    PicH,
    PicWGoal,
    PicHGoal,
    PicScaleX,
    PicScaleY,
    ShapeBound, // \shpleft, \shptop, ...: where a shape's edges stand
    Bin,
    // old-style numbering
    PnLvlBlt,
    PnLvlBody,
    PnLvlCont,
    PnLvl,
    PnDec,
    PnUcRm,
    PnLcRm,
    PnUcLtr,
    PnLcLtr,
    PnStart,
    PnF,
    // breaks
    Par,
    Page,
    Sect,
    Line,
    Tab,
    Cell,
    NestCell,
    Row,
    NestRow,
    // paragraph
    Pard,
    InTbl,
    Itap,
    PageBB,
    Ql,
    Qr,
    Qc,
    Qj,
    Li,
    Ri,
    Fi,
    Sb,
    Sa,
    Tx,
    Tqc,
    Tqr,
    Tqdec,
    Tb,
    TabLeader,  // \tldot, \tlhyph, ...: what leads up to a tab stop; not kept
    Sl,         // line spacing
    SlMult,     // \sl as a multiple of single spacing
    CbPat,      // the paragraph's shading: its background colour
    CfPat,      // the colour of its pattern
    Shading,    // how much of the pattern colour it shows, in hundredths of a percent
    ParaBorder, // a paragraph's border (\brdrt, \box, ...): not kept
    RtlPar,     // the paragraph runs right to left
    LtrPar,     // ... or left to right
    // table rows
    Trowd,
    TrLeft,
    TrRh, // a row's height: not kept
    CellX,
    ClMgf,
    ClMrg,
    ClVmgf,
    ClVmrg,
    ClCbPat,
    ClBorderTop,
    ClBorderLeft,
    ClBorderBottom,
    ClBorderRight,
    OtherBorder,  // a border of a row or a cell's diagonal: not kept
    BorderStyle,  // \brdrs, \brdrdb, ...: the style of the border named before
    BorderWidth,  // \brdrw
    BorderColor,  // \brdrcf
    CellTextFlow, // \cltxlrtb, \cltxbtlr, ...: the direction of a cell's text
    TrGaph,       // half the room between a row's cells: their padding left and right
    TrPadding,    // \trpaddl, \trpaddt, ...: the padding of a row's cells on one side
    ClPadding,    // \clpadl, \clpadt, ...: a cell's own padding on one side
    PaddingUnit,  // \trpaddfl, \clpadft, ...: the unit of the padding on that side (3: twips)
    // character
    Plain,
    F,
    Fs,
    B,
    I,
    Ul,
    UlNone,
    UlColor, // the colour of the underline
    Strike,
    StrikeDouble,
    Outline,
    Shadow,
    Expand,      // character spacing in quarter points
    ExpandTwips, // ... in twips
    Lang,        // the language of the run's text
    LangFe,      // ... of its East Asian text
    ALang,       // ... of its right-to-left text
    Super,
    Sub,
    NoSuperSub,
    Up,       // raised by so many half points
    Dn,       // lowered by so many half points
    UpDnProp, // the size of raised or lowered text, in hundredths of a percent of its own
    SmallCaps,
    Caps,
    Cf,
    Highlight,
    Cb,
    V,
    Uc,
    AtxNt,     // a merge field's number
    LoCh,      // the text that follows is of the low or high half of the code page:
    HiCh,      // \af names its font
    DbCh,      // double-byte text: \af names its East Asian font
    RtlCh,     // right-to-left text: \af names its font
    LtrCh,     // left-to-right text again
    AssocFont, // \af
    // special characters
    U,
    ChFtn,
    FtnAlt, // the footnote is an endnote
    EmDash,
    EnDash,
    Bullet,
    LQuote,
    RQuote,
    LDblQuote,
    RDblQuote,
    EmSpace,
    EnSpace,
    ChPgn, // the page's number
};

struct Keyword {
    Kw kw = Kw::Unknown;
    KwClass cls = KwClass::Unknown;
};

// The keyword a control word names (letter case counts); Unknown for one the reader passes over.
Keyword lookupKeyword(std::string_view word);

} // namespace richtext
