#pragma once

class QWidget;

namespace richtext {
class RichTextControl;
}

namespace letter {

class RulerStrip;

// The letter window's ruler: a strip above the letter with a centimetre scale, the indents of the
// paragraphs at the caret, their tab stops, the default tab distance and the type of tab stop the
// next click adds. The program has one ruler, attached to at most one rich-text control; it turns
// the control's paragraph geometry (twips from the text's left edge) into places on the strip
// (twips from the strip's left edge: strip x = RulerOrigin() + document x) and writes back what
// the user drops on it. While no control is attached, every operation that reads or writes a
// control does nothing.
namespace Ruler {

// Moves the strip into `host` (building it on first touch) and returns it.
RulerStrip *RulerSetHost(QWidget *host);
// Attaches the ruler to `control` (nullptr detaches it: the strip then takes no mouse input).
void RulerAttach(richtext::RichTextControl *control);
// Follows a change notification of the attached control.
void RulerNotify(int kind);
// Detaches and destroys the strip with its markers; the next touch builds a new one.
void RulerClose();

// The control attached, or nullptr.
richtext::RichTextControl *RulerControl();
// The strip (nullptr before its first touch or after RulerClose).
RulerStrip *strip();

// Layout values (twips unless said otherwise).
int TPPX();
int TPPY();
int TabTypeAreaWidth(); // pixels: the width of the strip's left area, where the letter text starts
int RulerOrigin();
int MarkerTipOffset();
double TabStepShown();

// What the strip calls.
void RefreshRuler();
void DrawScale();
void PlaceIndentMarkers();
void PlaceTabMarkers();
void ShowTabType();
void FocusEditor();
void SaveMarkerPositions();
void DropFirstLine();
void DropLeftOnly();
void DropLeftAndFirst();
void DropRightIndent();
void DropDocWidth();
void CycleTabType();
void AddTab(double position);
void DeleteTab(double position);
void TabStepDown();
void TabStepUp();

} // namespace Ruler
} // namespace letter
