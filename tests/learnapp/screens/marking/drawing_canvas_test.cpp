// The drawing canvas: one PNG snapshot per finished stroke (mouse or pen), the same bytes for the
// same strokes, the size cap, and the board and answer block kept in step with their binding.
#include "learnapp/screens/marking/drawing_answer_view.hpp"
#include "learnapp/screens/marking/drawing_board.hpp"
#include "learnapp/screens/marking/drawing_canvas.hpp"
#include "learnapp/screens/marking/drawing_png.hpp"

#include "learnapp/screens/marking/pen_strokes.hpp"
#include "learnapp/screens/screen_fixture.hpp"

#include <QPushButton>

#include <optional>
#include <vector>

namespace {

using namespace testsupport;
using learnapp::DrawingCanvas;
using learnkit::json::Bytes;

// The first leg runs level along y 10 from x 10 to 60, so pixel (30, 10) lies on the ink. The
// whole stroke stays clear of (30, 50) and (40, 50), which the tests read as background.
const std::vector<QPointF> diagonal{{10, 10}, {60, 10}, {120, 70}};
// The first leg drops straight down x 150 from y 20 to 80, which puts pixel (150, 50) on it. It
// never crosses the diagonal, so each stroke can be looked for on its own.
const std::vector<QPointF> hook{{150, 20}, {150, 80}, {170, 90}};

// Decodes the whole PNG on each call. Coordinates are image pixels; they match canvas points
// because a snapshot here comes out with as many pixels as the canvas has points.
QColor pixel(const Bytes& png, int x, int y) { return learnapp::decodeDrawing(png).pixelColor(x, y); }

// A canvas of 200 by 100 points recording what it hands out.
struct Sheet {
    explicit Sheet(std::size_t cap = learnapp::maxDrawingBytes) : canvas(nullptr, cap)
    {
        canvas.resize(200, 100);
        // The callback holds this Sheet's address and appends in the order of the calls, so
        // handed[0] is the first finished stroke and an empty list means nothing was handed out.
        canvas.setChanged([this](const Bytes& png) { handed.push_back(png); });
    }
    DrawingCanvas canvas;
    std::vector<Bytes> handed;
};

TEST(DrawingCanvas, EachFinishedStrokeBecomesOnePictureOverTheGrid)
{
    Sheet sheet;
    // Events are sent one at a time here, not through mouseStroke, because the checks have to look
    // at the canvas between the last move and the release.
    const auto send = [&](QEvent::Type type, const QPointF& at, Qt::MouseButton changed, Qt::MouseButtons held) {
        QMouseEvent event(type, at, at, changed, held, Qt::NoModifier);
        QApplication::sendEvent(&sheet.canvas, &event);
    };
    send(QEvent::MouseButtonPress, diagonal[0], Qt::LeftButton, Qt::LeftButton);
    // A move names no changed button, only the held one, which is how Qt reports dragging.
    for (std::size_t i = 1; i < diagonal.size(); ++i) send(QEvent::MouseMove, diagonal[i], Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(sheet.handed.empty()) << "nothing is handed out while drawing";
    EXPECT_TRUE(sheet.canvas.drawing());
    send(QEvent::MouseButtonRelease, diagonal.back(), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(sheet.handed.size(), 1u);
    const Bytes& first = sheet.handed[0];
    EXPECT_EQ(sheet.canvas.lastData(), first);
    EXPECT_TRUE(sheet.canvas.hasPicture());
    EXPECT_FALSE(sheet.canvas.drawing());

    // Both background pixels have y 50. Since (30, 50) is white, the grey at (40, 50) must come
    // from a vertical grid line and not from a horizontal one.
    const QImage picture = learnapp::decodeDrawing(first);
    EXPECT_EQ(picture.size(), QSize(200, 100));
    EXPECT_EQ(pixel(first, 30, 10), QColor(Qt::black)) << "the stroke";
    EXPECT_EQ(pixel(first, 30, 50), QColor(Qt::white)) << "between grid lines";
    const QColor grid = pixel(first, 40, 50);
    EXPECT_LT(grid.lightness(), 255) << "a grid line";
    EXPECT_GT(grid.lightness(), 150) << "light grey, not black";

    // The next stroke draws over the first picture; the grid stays the one baked into it.
    mouseStroke(sheet.canvas, hook);
    // The second snapshot has to hold the ink of both strokes, and its grid pixel must have
    // exactly the colour read from the first snapshot, not merely a similar grey.
    ASSERT_EQ(sheet.handed.size(), 2u);
    EXPECT_EQ(pixel(sheet.handed[1], 30, 10), QColor(Qt::black));
    EXPECT_EQ(pixel(sheet.handed[1], 150, 50), QColor(Qt::black));
    EXPECT_EQ(pixel(sheet.handed[1], 40, 50), grid);

    // A click without movement still hands out the unchanged picture.
    mouseStroke(sheet.canvas, {{5, 95}});
    ASSERT_EQ(sheet.handed.size(), 3u);
    // With one point, mouseStroke sends a press and a release and no move. The decoded images are
    // compared, so the rule is about equal pixels. Later tests use such a click to get a snapshot
    // without adding ink.
    EXPECT_EQ(learnapp::decodeDrawing(sheet.handed[2]), learnapp::decodeDrawing(sheet.handed[1]));

    // Only the left button draws.
    mouseStroke(sheet.canvas, hook, Qt::RightButton);
    EXPECT_EQ(sheet.handed.size(), 3u);
}

TEST(DrawingCanvas, TheSameStrokesGiveTheSameBytesWithMouseOrPen)
{
    Sheet mouse, again, pen, other;
    // Each sheet gets the strokes in the same order and ends with two snapshots, the second
    // holding both strokes.
    for (const auto& stroke : {diagonal, hook}) {
        mouseStroke(mouse.canvas, stroke);
        mouseStroke(again.canvas, stroke);
        EXPECT_TRUE(penStroke(pen.canvas, stroke)) << "the canvas takes the pen's events itself";
    }
    mouseStroke(other.canvas, diagonal);
    // Only the last point differs, 171 instead of 170. That the bytes then differ shows the
    // equalities below are not met by pictures that merely look alike.
    mouseStroke(other.canvas, {{150, 20}, {150, 80}, {171, 90}});

    ASSERT_EQ(pen.handed.size(), 2u) << "one picture per pen stroke, none made up from mouse events";
    EXPECT_EQ(mouse.handed, again.handed);
    // Whole lists are compared, so the number and the order of the snapshots must agree as well as
    // their bytes.
    EXPECT_EQ(mouse.handed, pen.handed);
    EXPECT_NE(mouse.handed.back(), other.handed.back());
}

TEST(DrawingCanvas, AReadOnlyCanvasOnlyShowsItsPicture)
{
    Sheet drawn;
    mouseStroke(drawn.canvas, diagonal);
    Sheet sheet;
    // Loading must not call the changed callback: handed is still expected to be empty at the end
    // of this test.
    sheet.canvas.load(drawn.handed.at(0));
    sheet.canvas.setEditable(false);
    mouseStroke(sheet.canvas, hook);
    // Even when read-only the canvas accepts the pen's events. Qt can turn tablet events that
    // nobody accepts into mouse events, so refusing them could bring the stroke back as a mouse
    // stroke.
    EXPECT_TRUE(penStroke(sheet.canvas, hook));
    EXPECT_TRUE(sheet.handed.empty());
    EXPECT_FALSE(sheet.canvas.drawing());
    EXPECT_EQ(sheet.canvas.lastData(), drawn.handed.at(0));
    EXPECT_TRUE(sheet.canvas.hasPicture());
}

TEST(DrawingCanvas, ASnapshotOverTheCapIsNeverHandedOut)
{
    Sheet measure;
    mouseStroke(measure.canvas, diagonal);
    // The cap is taken from a real snapshot because the length of a PNG depends on the encoder.
    // The same stroke then gives the same length in the two sheets below, one with exactly that
    // cap and one with a byte less.
    const auto size = measure.handed.at(0).data.size();

    Sheet exact(size);
    mouseStroke(exact.canvas, diagonal);
    EXPECT_EQ(exact.handed, measure.handed) << "exactly the cap is accepted";

    Sheet over(size - 1);
    mouseStroke(over.canvas, diagonal);
    EXPECT_TRUE(over.handed.empty());
    // No earlier snapshot was accepted, so after the refusal there are still no last bytes and no
    // picture.
    EXPECT_FALSE(over.canvas.lastData());
    EXPECT_FALSE(over.canvas.hasPicture());
    EXPECT_TRUE(over.canvas.drawing()) << "the refused stroke stays visible until the next one begins";

    // The encoder on its own: the boundary is inclusive, and an empty image encodes to nothing.
    const QImage picture = learnapp::decodeDrawing(measure.handed[0]);
    // PNG is lossless and the encoder repeats itself, so encoding the decoded picture gives the
    // same bytes and the measured size is the exact boundary here too.
    EXPECT_EQ(learnapp::encodeDrawing(picture, size), measure.handed[0]);
    EXPECT_FALSE(learnapp::encodeDrawing(picture, size - 1));
    EXPECT_FALSE(learnapp::encodeDrawing(QImage()));
    EXPECT_EQ(learnapp::maxDrawingBytes, 2'000'000u);
}

TEST(DrawingCanvas, LoadedPicturesAreStretchedToTheCurrentSize)
{
    // The small picture has the canvas's 2:1 shape and must grow four times each way. Drawn
    // unscaled it would end at (49, 24) and leave three of the four corners without red.
    QImage small(50, 25, QImage::Format_RGB32);
    small.fill(Qt::red);
    Sheet sheet;
    sheet.canvas.load(learnapp::encodeDrawing(small));
    mouseStroke(sheet.canvas, {{100, 50}});
    ASSERT_EQ(sheet.handed.size(), 1u);
    EXPECT_EQ(learnapp::decodeDrawing(sheet.handed[0]).size(), QSize(200, 100));
    for (const QPoint corner : {QPoint(0, 0), QPoint(199, 0), QPoint(0, 99), QPoint(199, 99)})
        EXPECT_EQ(pixel(sheet.handed[0], corner.x(), corner.y()), QColor(Qt::red)) << corner.x() << "," << corner.y();

    // Resized between strokes: the stored picture fills the new bounds.
    sheet.canvas.resize(300, 120);
    mouseStroke(sheet.canvas, {{10, 10}});
    const QImage resized = learnapp::decodeDrawing(sheet.handed.at(1));
    // 300 by 120 is no longer 2:1. A picture scaled with its proportions kept would be 240 wide
    // and miss column 299, so a red (299, 119) shows that both directions are stretched
    // separately.
    EXPECT_EQ(resized.size(), QSize(300, 120));
    EXPECT_EQ(resized.pixelColor(299, 119), QColor(Qt::red));

    // Bytes that are no image show the grid but are kept, so they cause no reload.
    const Bytes junk{{1, 2, 3}};
    sheet.canvas.load(junk);
    EXPECT_FALSE(sheet.canvas.hasPicture());
    EXPECT_EQ(sheet.canvas.lastData(), junk);
    mouseStroke(sheet.canvas, {{10, 10}});
    // The click adds no ink, so the third snapshot shows the bare grid: grey at (40, 50) and white
    // at (30, 50), with no red left from the picture loaded before.
    EXPECT_LT(pixel(sheet.handed.at(2), 40, 50).lightness(), 255) << "the grid";
    EXPECT_EQ(pixel(sheet.handed.at(2), 30, 50), QColor(Qt::white));
}

// A binding over a plain value, counting writes.
struct Stored {
    std::optional<Bytes> value;
    int writes = 0;
    // Both functions point back to this object, so a Stored has to outlive the board or view that
    // uses its binding; the tests declare it first for that reason.
    learnapp::DrawingBinding binding()
    {
        return {[this] { return value; },
                [this](std::optional<Bytes> png) {
                    value = std::move(png);
                    ++writes;
                }};
    }
};

TEST(DrawingBoard, FollowsItsBindingBothWays)
{
    Stored stored;
    learnapp::DrawingBoard board(stored.binding(), true);
    board.resize(200, 100);
    auto& canvas = board.canvas();
    EXPECT_FALSE(canvas.hasPicture());

    mouseStroke(canvas, diagonal);
    ASSERT_EQ(stored.writes, 1);
    ASSERT_TRUE(stored.value);
    const Bytes drawn = *stored.value;
    board.synchronise();
    EXPECT_EQ(canvas.lastData(), drawn) << "its own snapshot comes back without a reload";

    // From outside: another picture, then none (the grid again), then a read-only board.
    Sheet other;
    mouseStroke(other.canvas, hook);
    // Setting the value directly goes round the binding's writer, so the count stays at one. The
    // board learns of the change only through synchronise().
    stored.value = other.handed.at(0);
    board.synchronise();
    EXPECT_EQ(canvas.lastData(), other.handed[0]);
    EXPECT_TRUE(canvas.hasPicture());
    stored.value.reset();
    board.synchronise();
    EXPECT_FALSE(canvas.hasPicture());
    EXPECT_FALSE(canvas.lastData());
    board.setEditable(false);
    mouseStroke(canvas, diagonal);
    // Still the one write from the first stroke: neither synchronising nor the stroke on the
    // read-only board wrote anything.
    EXPECT_EQ(stored.writes, 1);
    EXPECT_FALSE(stored.value);
}

TEST(DrawingAnswerView, ClearingBringsBackTheEmptyGrid)
{
    Stored stored;
    learnapp::DrawingAnswerView view(stored.binding(), true);
    view.resize(600, 400);
    view.show();
    settle();
    EXPECT_EQ(text(view, "drawing.caption"), "作图/草稿答案 · 按题目注明坐标、比例和单位");
    EXPECT_EQ(text(view, "drawing.note"), "作图随作答保存；自动批改需要支持图像的模型。文字答案可补充计算与说明。");
    EXPECT_EQ(text(view, "drawing.clear"), "清空作图");
    EXPECT_EQ(find(view, "drawing.board")->height(), 280);
    // The board takes the full width of the view, while its height stays below the 400 points the
    // view was given.
    EXPECT_EQ(find(view, "drawing.board")->width(), 600);

    auto& canvas = view.board().canvas();
    mouseStroke(canvas, diagonal);
    ASSERT_TRUE(stored.value);
    click(view, "drawing.clear");
    EXPECT_FALSE(stored.value);
    EXPECT_FALSE(canvas.hasPicture());
    // A click in the middle of the 600 by 280 board. It leaves no ink, so what the next check
    // finds at (40, 50) can only be the grid.
    mouseStroke(canvas, {{300, 140}});
    ASSERT_TRUE(stored.value);
    EXPECT_LT(pixel(*stored.value, 40, 50).lightness(), 255) << "the next snapshot has the grid again";

    // A copy, taken before the view turns read-only, so that the last check can tell an ignored
    // stroke from one that replaced the stored picture.
    const Bytes kept = *stored.value;
    view.refresh(false);
    EXPECT_FALSE(shown(view, "drawing.clear"));
    EXPECT_TRUE(canvas.hasPicture()) << "the stored picture is still shown";
    mouseStroke(canvas, diagonal);
    EXPECT_EQ(stored.value, kept);
}

} // namespace
