#include "frame/WindowArrangement.h"

#include <gtest/gtest.h>

namespace {

const QRect kArea(0, 0, 1366, 650);

TEST(WindowArrangement, TiledWindowsFillTheAreaWithoutOverlapAndManyMakeAGrid)
{
    const struct {
        int count;
        bool oneAboveTheOther;
        int lines; // rows when one above the other, else columns
    } cases[] = {{1, true, 1}, {2, true, 2},  {3, true, 3},  {3, false, 3},
                 {4, true, 2}, {5, false, 2}, {10, true, 3}, {10, false, 3}};
    for (const auto &c : cases) {
        const QList<QRect> places = arrangement::tile(c.count, kArea, c.oneAboveTheOther);
        ASSERT_EQ(places.size(), c.count);
        qint64 covered = 0;
        QList<int> starts;
        for (int i = 0; i < c.count; ++i) {
            EXPECT_TRUE(kArea.contains(places[i])) << c.count;
            covered += qint64(places[i].width()) * places[i].height();
            for (int j = 0; j < i; ++j) {
                EXPECT_FALSE(places[i].intersects(places[j])) << c.count << ": " << i << " and " << j;
            }
            const int start = c.oneAboveTheOther ? places[i].top() : places[i].left();
            if (!starts.contains(start)) {
                starts.append(start);
            }
        }
        EXPECT_EQ(covered, qint64(kArea.width()) * kArea.height()) << c.count;
        EXPECT_EQ(starts.size(), c.lines) << c.count;
    }
    // Ten windows: none is a sliver.
    for (const QRect &r : arrangement::tile(10, kArea, true)) {
        EXPECT_GE(r.height(), kArea.height() / 4);
        EXPECT_GE(r.width(), kArea.width() / 4);
    }
    EXPECT_TRUE(arrangement::tile(0, kArea, true).isEmpty());
}

TEST(WindowArrangement, CascadedWindowsFitTheArea)
{
    const QSize preferred(800, 523);
    const int step = 24;
    // Ten windows of the preferred width fit across; their height is cut so that all fit.
    const QList<QRect> ten = arrangement::cascade(10, kArea, preferred, step);
    ASSERT_EQ(ten.size(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(ten[i].topLeft(), QPoint(i * step, i * step));
        EXPECT_EQ(ten[i].size(), QSize(800, kArea.height() - 9 * step));
        EXPECT_TRUE(kArea.contains(ten[i])) << i;
    }
    // Two windows keep the preferred size.
    EXPECT_EQ(arrangement::cascade(2, kArea, preferred, step).at(1), QRect(QPoint(step, step), preferred));
    // A small area: windows no smaller than half of it, starting again at the top left.
    const QRect small(0, 0, 600, 300);
    for (const QRect &r : arrangement::cascade(10, small, preferred, step)) {
        EXPECT_TRUE(small.contains(r)) << r.x() << "," << r.y();
        EXPECT_EQ(r.size(), QSize(600 - 9 * step, 150));
    }
}

TEST(WindowArrangement, NewWindowsTakeTheFirstFreePlaceOfTheCascade)
{
    const QSize preferred(800, 523);
    constexpr int step = 24;
    const auto at = [](int k) { return QPoint(k * step, k * step); };
    EXPECT_EQ(arrangement::newWindowPlace({}, kArea, preferred, step), QRect(at(0), preferred));
    EXPECT_EQ(arrangement::newWindowPlace({at(0), at(1)}, kArea, preferred, step).topLeft(), at(2));
    // The place of a closed window is taken again.
    EXPECT_EQ(arrangement::newWindowPlace({at(0), at(2)}, kArea, preferred, step).topLeft(), at(1));
    // A window moved elsewhere leaves its place free.
    EXPECT_EQ(arrangement::newWindowPlace({QPoint(300, 40)}, kArea, preferred, step).topLeft(), at(0));
    // A frame smaller than the window: it is made to fit, with room for three windows after it.
    EXPECT_EQ(arrangement::newWindowPlace({}, QRect(0, 0, 500, 400), preferred, step),
              QRect(0, 0, 500 - 3 * step, 400 - 3 * step));
    // At the bottom the cascade goes on from the top, still stepping right.
    QList<QPoint> six;
    for (int k = 0; k < 6; ++k) {
        six.append(at(k));
    }
    EXPECT_EQ(arrangement::newWindowPlace(six, kArea, preferred, step),
              QRect(QPoint(6 * step, 0), preferred));
}

} // namespace
