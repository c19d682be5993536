#pragma once

#include <QImage>
#include <QWidget>

#include <vector>

namespace letter {

// One element of the ruler strip: its place in strip twips and whether it shows.
struct RulerElement {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool visible = true;
    // The element's rectangle holds (x, y), edges included.
    bool hit(int x, int y) const { return x >= left && x <= left + width && y >= top && y <= top + height; }
};

// The ruler strip of the letter window: the scale drawn by the ruler (kept as drawn), the
// tab-type box, the tab-step box, the four indent markers and the tab markers. It hit-tests mouse
// presses itself, runs the drags of the indent markers within their limits, and hands every
// result to the ruler (Ruler.h). All places are strip twips (x from the strip's left edge).
class RulerStrip final : public QWidget {
    Q_OBJECT
public:
    // Drag kinds: which marker a press took.
    enum DragKind {
        NoDrag = 0,
        FirstLine = 1,
        LeftOnly = 2,
        LeftAndFirst = 3,
        RightIndent = 4,
        DocWidth = 5
    };

    explicit RulerStrip(QWidget *parent = nullptr);

    // Elements (names as the ruler knows them).
    RulerElement TabType, Shape1, tabth, tabtv, tabschande, Shape2;
    RulerElement FirstLi, Lefti, righti, docw;
    RulerElement tabhTemplate, tabvTemplate;
    std::vector<RulerElement> tabh, tabv; // tab markers 1 to n (index 0 is marker 1)

    // The scale, as the ruler last drew it.
    QImage &surface() { return m_surface; }
    int twipsWidth() const;
    int twipsHeight() const;
    int dragKind() const { return m_dragKind; }
    int MinMarkerGap() const { return m_minMarkerGap; }

    // The pointer's strip x (twips) limited for the drag under way.
    int LimitDrag(int x) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void press(Qt::MouseButton button, int x, int y);
    void move(int x);
    void release(int x);
    RulerElement *dragged();
    RulerElement *companion();
    int toTwipsX(double px) const;
    int toTwipsY(double py) const;

    QImage m_surface;
    int m_dragKind = NoDrag;
    int m_grabOffset = 0;
    int m_companionOffset = 0;
    int m_minMarkerGap = 300;
    int m_widestWidth = 0;
};

} // namespace letter
