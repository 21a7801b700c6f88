// Draws the pictures the application loads from release/ at run time:
//   ZorvekLogo.png            the logo of the About page
//   DecayModes2.png           the current-chopping timing picture of the driver setup page
//   Connection diagram.png    the wiring diagram of the module's terminals
//   Zorvek-IFU-Graphics2.ico  the window icon (16, 32, 48 and 256 px)
// Usage: make_pictures OUTPUT_DIR [--preview PREVIEW_DIR]
// Everything is drawn from code with fixed sizes, fixed pixel font sizes and the
// "DejaVu Sans" family, so the same fonts give byte-identical files.
// --preview also writes enlarged views with the value labels of the timing
// picture filled in, for checking the layout by eye.

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QStringList>
#include <QVector>
#include <QtMath>

#include <cstdio>

namespace {

// The only family used. main exits with 1 when it is not installed, since Qt would otherwise
// substitute another font and the files would change.
const QString fontFamily = QStringLiteral("DejaVu Sans");

// 96 dpi in the PNG header, so the files do not depend on the platform's screen.
constexpr int dotsPerMeter = 3780;

namespace Colour {
// The navy shades form the mark's face gradient and the frames; orange marks the boss, the 88 and
// the waveforms.
const QColor navy(0x1d, 0x35, 0x57);
const QColor navyLight(0x2c, 0x4d, 0x78);
const QColor navyDark(0x12, 0x23, 0x3b);
const QColor orange(0xf2, 0x8c, 0x28);
const QColor orangeDark(0xd9, 0x6f, 0x0d);
const QColor text(0x22, 0x2b, 0x36);
const QColor grey(0x5a, 0x64, 0x72);
const QColor lightGrey(0xb8, 0xc0, 0xcb);
const QColor paper(0xff, 0xff, 0xff);
// Interval colours of the timing picture; each also differs in lightness, so
// the picture still reads when the label greys it out while disabled.
const QColor onTime(0x2e, 0x7d, 0x32);
const QColor blanking(0xe6, 0x51, 0x00);
const QColor decay(0xc6, 0x28, 0x28);
const QColor offTime(0x15, 0x65, 0xc0);
// Wires of the connection diagram.
const QColor supplyPlus(0xc6, 0x28, 0x28);
const QColor ground(0x21, 0x21, 0x21);
const QColor coilA(0x15, 0x65, 0xc0);
const QColor coilB(0x2e, 0x7d, 0x32);
const QColor signal(0x37, 0x47, 0x4f);
} // namespace Colour

// Pixel sizes, not point sizes, keep text independent of the screen's dpi. The size is rounded to
// whole pixels, so a subscript of 10 * 0.72 = 7.2 is drawn at 7 px.
QFont makeFont(qreal pixelSize, bool bold = false)
{
    QFont font(fontFamily);
    font.setPixelSize(qRound(pixelSize));
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QImage newImage(int width, int height, const QColor& background)
{
    // Premultiplied ARGB is the format QPainter draws into fastest; savePng converts it before
    // writing.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // Qt::transparent leaves fully transparent pixels, which makes savePng keep the alpha channel
    // for the logo and the icons.
    image.fill(background);
    return image;
}

void beginPainting(QPainter& p)
{
    // Every picture's painter gets the same hints, so edges and text are antialiased the same way
    // in each file.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

// Pictures without transparent pixels are stored without an alpha channel.
bool savePng(const QImage& image, const QString& path)
{
    // Straight, non-premultiplied ARGB lets qAlpha read each pixel's alpha directly. Both loops
    // stop at the first pixel that is not fully opaque.
    const QImage straight = image.convertToFormat(QImage::Format_ARGB32);
    bool opaque = true;
    for (int y = 0; y < straight.height() && opaque; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
        for (int x = 0; x < straight.width() && opaque; ++x)
            opaque = qAlpha(line[x]) == 255;
    }
    QImageWriter writer(path, "png");
    // RGB32 leaves the alpha channel out of the PNG; a picture with any transparent pixel is
    // written as straight ARGB.
    if (!writer.write(opaque ? straight.convertToFormat(QImage::Format_RGB32) : straight)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path),
                     qPrintable(writer.errorString()));
        return false;
    }
    std::printf("wrote %s (%dx%d)\n", qPrintable(path), image.width(), image.height());
    return true;
}

// Text with a subscript, e.g. t with OFF, as the datasheets write interval names.
struct SubscriptText
{
    QString main;
    QString sub;
    // Pixel size of the main text; the subscript is drawn at 72 % of it.
    qreal size;
};

qreal subscriptWidth(const SubscriptText& t)
{
    // Both parts are measured in bold, as drawSubscript draws them, so centring uses the drawn
    // width.
    return QFontMetricsF(makeFont(t.size, true)).horizontalAdvance(t.main) +
           QFontMetricsF(makeFont(t.size * 0.72, true)).horizontalAdvance(t.sub);
}

// Draws the text with its baseline at y; x is the left end, or the centre when centred.
void drawSubscript(QPainter& p, qreal x, qreal y, const SubscriptText& t, const QColor& colour,
                   bool centred)
{
    const QFont mainFont = makeFont(t.size, true);
    const QFont subFont = makeFont(t.size * 0.72, true);
    if (centred)
        x -= subscriptWidth(t) / 2;
    p.setPen(colour);
    p.setFont(mainFont);
    p.drawText(QPointF(x, y), t.main);
    p.setFont(subFont);
    // The subscript starts where the main text's advance ends and sits 22 % of the size below the
    // baseline: 2.2 px lower for the 10 px interval names.
    p.drawText(QPointF(x + QFontMetricsF(mainFont).horizontalAdvance(t.main), y + t.size * 0.22),
               t.sub);
}

// ---------------------------------------------------------------------------
// Logo mark: the front flange of a stepper motor (square face, four mounting
// holes, centring boss, shaft with its flat). Small sizes leave out the holes
// and the flat so the mark stays clean at 16 px.

void drawMark(QPainter& p, const QRectF& box)
{
    // Only the width is used, so the box is taken as square; every radius and inset scales with
    // it.
    const qreal s = box.width();
    const QPointF c = box.center();
    p.save();
    p.setPen(Qt::NoPen);

    QLinearGradient face(box.topLeft(), box.bottomLeft());
    face.setColorAt(0, Colour::navyLight);
    face.setColorAt(1, Colour::navyDark);
    p.setBrush(face);
    // Corners are rounded by 18 % of the side: 23.04 px on the 128 px logo mark.
    p.drawRoundedRect(box, 0.18 * s, 0.18 * s);

    // Holes appear only from 30 px. The 16 px icon leaves them out, while the 32 px icon, drawn
    // 30.08 px wide after its margin, keeps them.
    if (s >= 30) {
        const qreal inset = 0.16 * s;
        const qreal r = 0.062 * s;
        // Each hole sits 16 % in from two edges: a light disc of radius 6.2 % with a dark centre
        // of 68 % of that radius.
        for (const QPointF& h : {QPointF(box.left() + inset, box.top() + inset),
                                 QPointF(box.right() - inset, box.top() + inset),
                                 QPointF(box.left() + inset, box.bottom() - inset),
                                 QPointF(box.right() - inset, box.bottom() - inset)}) {
            p.setBrush(QColor(0x5c, 0x7b, 0xa3));
            p.drawEllipse(h, r, r);
            p.setBrush(QColor(0x0b, 0x16, 0x26));
            p.drawEllipse(h, r * 0.68, r * 0.68);
        }
    }

    // Centring boss: orange ring around a dark bearing.
    // At 16 px the radii are whole pixels (6, 4, 2) to keep the ring sharp.
    const bool tiny = s < 30;
    // On the 128 px logo mark the boss radius is 39.68 px, the bearing 26.19 px and the shaft
    // 14.08 px.
    const qreal boss = (tiny ? 0.375 : 0.31) * s;
    p.setBrush(Colour::orange);
    p.drawEllipse(c, boss, boss);
    p.setBrush(Colour::navyDark);
    const qreal bearing = tiny ? 0.25 * s : boss * 0.66;
    p.drawEllipse(c, bearing, bearing);

    // Shaft, with its flat where there is room for it.
    const qreal shaft = (tiny ? 0.125 : 0.11) * s;
    QPainterPath shaftPath;
    shaftPath.addEllipse(c, shaft, shaft);
    // The flat: the circle is intersected with a rectangle that ends 0.68 shaft radii right of the
    // centre, which cuts off the right 0.32 of the radius.
    if (!tiny) {
        QPainterPath left;
        left.addRect(QRectF(c.x() - shaft, c.y() - shaft, shaft * 1.68, 2 * shaft));
        shaftPath = shaftPath.intersected(left);
    }
    p.setBrush(QColor(0xf4, 0xf6, 0xf9));
    p.drawPath(shaftPath);
    // Restores the caller's pen and brush, which the mark replaced.
    p.restore();
}

// A sine quantised in equal current steps: the phase current of a
// microstepping driver.
QPainterPath steppedSine(const QRectF& area, int stepsPerPeriod, qreal periods)
{
    QPainterPath path;
    // The step count rounds stepsPerPeriod times periods: 8 and 2 give 16 steps, 8 and 1.5 give
    // 12.
    const int steps = qRound(stepsPerPeriod * periods);
    const qreal stepWidth = area.width() / steps;
    const qreal mid = area.center().y();
    const qreal amplitude = area.height() / 2;
    for (int i = 0; i < steps; ++i) {
        // Each step takes the sine at its middle, (i + 0.5). With 8 steps per period no step lies
        // on zero: the levels are plus or minus sin 22.5° and sin 67.5° of the amplitude.
        const qreal phase = 2 * M_PI * (i + 0.5) / stepsPerPeriod;
        // Screen y grows downward, so the sine is subtracted from the middle line to rise on
        // positive phases.
        const qreal y = mid - amplitude * qSin(phase);
        const QPointF start(area.left() + i * stepWidth, y);
        if (i == 0)
            path.moveTo(start);
        else
            path.lineTo(start);
        // The lineTo to the step's start draws the vertical riser from the previous level; this
        // line draws its horizontal tread.
        path.lineTo(start.x() + stepWidth, y);
    }
    return path;
}

QImage makeLogo()
{
    // Transparent background, so the logo sits on whatever page colour shows it.
    QImage image = newImage(500, 160, Qt::transparent);
    QPainter p(&image);
    beginPainting(p);

    drawMark(p, QRectF(12, 16, 128, 128));

    const QString name = QStringLiteral("Zorvek");
    const QString number = QStringLiteral("88");
    const qreal left = 164;
    const qreal right = 490;
    qreal size = 80;
    // Shrinks the word mark from 80 px one pixel at a time until Zorvek88 fits the 326 px between
    // left and right.
    while (QFontMetricsF(makeFont(size, true)).horizontalAdvance(name + number) > right - left)
        size -= 1;
    const QFont wordFont = makeFont(size, true);
    const QFontMetricsF wordMetrics(wordFont);
    const qreal wordWidth = wordMetrics.horizontalAdvance(name + number);
    const qreal baseline = 84;
    p.setFont(wordFont);
    p.setPen(Colour::navy);
    p.drawText(QPointF(left, baseline), name);
    p.setPen(Colour::orange);
    // The 88 starts at the advance of the name, so the two colours join as one word.
    p.drawText(QPointF(left + wordMetrics.horizontalAdvance(name), baseline), number);

    // Microstep waveform under the word mark, over the sine it follows.
    const QRectF waveArea(left + 3, 94, wordWidth - 6, 26);
    // The smooth sine is drawn one point per pixel. 4π over the width gives the same two periods
    // that the stepped wave drawn over it covers.
    QPainterPath sine;
    for (int x = 0; x <= int(waveArea.width()); ++x) {
        const QPointF pt(waveArea.left() + x,
                         waveArea.center().y() -
                             waveArea.height() / 2 * qSin(4 * M_PI * x / waveArea.width()));
        if (x == 0)
            sine.moveTo(pt);
        else
            sine.lineTo(pt);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Colour::lightGrey, 1.5));
    p.drawPath(sine);
    // Flat caps and mitre joins keep the step corners square.
    p.setPen(QPen(Colour::orange, 3.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.drawPath(steppedSine(waveArea, 8, 2));

    // Tag line, letter-spaced to the width of the word mark.
    const QString tag = QStringLiteral("STEPPER MOTOR CONTROL");
    QFont tagFont = makeFont(15, true);
    const qreal plain = QFontMetricsF(tagFont).horizontalAdvance(tag);
    // The leftover width is spread over the gaps between letters. STEPPER MOTOR CONTROL has 21
    // characters, so 20 gaps, and the spacing turns negative if the plain text is wider.
    tagFont.setLetterSpacing(QFont::AbsoluteSpacing, (wordWidth - plain) / (tag.size() - 1));
    p.setFont(tagFont);
    p.setPen(Colour::grey);
    p.drawText(QPointF(left, 140), tag);
    return image;
}

// ---------------------------------------------------------------------------
// Timing picture, 220 x 150, shown unscaled. The application lays four value
// labels over it; the rectangles below are kept free of drawing and each has
// its interval's name drawn next to it (see scripts/make-pictures for the map).

namespace Timing {
// Label rectangles in the picture's own pixels. The bottom three sit side by side in one 18 px row
// with 2 px between them.
const QRect tonLabel(0, 0, 70, 18);
const QRect blankLabel(0, 131, 64, 18);
const QRect decayLabel(66, 131, 66, 18);
const QRect offLabel(134, 131, 84, 18);

// Phase boundaries on the time axis (x) and the current levels (y).
constexpr qreal onStart = 18;
// x positions: the on time runs 18 to 80 with blanking 18 to 44 inside it; the off time runs 80 to
// 210 with the decay time 80 to 118 inside it.
constexpr qreal blankEnd = 44;
constexpr qreal offStart = 80;
constexpr qreal decayEnd = 118;
constexpr qreal offEnd = 210;
constexpr qreal axisLeft = 8;
constexpr qreal axisRight = 216;
// y grows downward, so the trip level at 36 is a higher current than the valley at 74, and 88 is
// the zero-current time axis.
constexpr qreal trip = 36;
constexpr qreal valley = 74;
constexpr qreal timeAxis = 88;
constexpr qreal onBracket = 23;
// The blanking and decay brackets share one height because their spans, 18–44 and 80–118, do not
// overlap; the off-time bracket lies under them.
constexpr qreal shortBracket = 101;
constexpr qreal offBracket = 111;
// Baseline of the interval names, just above the bottom labels that start at 131.
constexpr qreal nameBaseline = 126;
} // namespace Timing

// A dimension line from x1 to x2 at height y: end ticks and arrowheads pointing out.
void drawDimension(QPainter& p, qreal x1, qreal x2, qreal y, const QColor& colour)
{
    // The half pixel puts 1 px lines on pixel centres so they stay sharp; the end ticks also sit
    // half a pixel inside x1 and x2.
    y += 0.5;
    p.save();
    p.setPen(QPen(colour, 1.0, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(x1 + 0.5, y - 3.5), QPointF(x1 + 0.5, y + 3.5));
    p.drawLine(QPointF(x2 - 0.5, y - 3.5), QPointF(x2 - 0.5, y + 3.5));
    p.drawLine(QPointF(x1 + 1, y), QPointF(x2 - 1, y));
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const qreal a = 4;
    // Arrowheads are 4 px long and 4.4 px wide, with their tips 1 px inside the ends, pointing
    // outward to the ticks.
    p.drawPolygon(QPolygonF(
        {QPointF(x1 + 1, y), QPointF(x1 + 1 + a, y - 2.2), QPointF(x1 + 1 + a, y + 2.2)}));
    p.drawPolygon(QPolygonF(
        {QPointF(x2 - 1, y), QPointF(x2 - 1 - a, y - 2.2), QPointF(x2 - 1 - a, y + 2.2)}));
    p.restore();
}

void drawGuide(QPainter& p, qreal x, qreal y1, qreal y2)
{
    QPen pen(QColor(0x90, 0x99, 0xa4), 1.0, Qt::CustomDashLine, Qt::FlatCap);
    // 2 px on and 2 px off, at x + 0.5 for a sharp 1 px line.
    pen.setDashPattern({2, 2});
    p.setPen(pen);
    p.drawLine(QPointF(x + 0.5, y1), QPointF(x + 0.5, y2));
}

// Phase current over one chopping cycle: the rise of the on time (with the
// switching spike the blanking time hides from the comparator), fast decay for
// the mixed-decay time, slow decay for the rest of the fixed off time.
QPainterPath chopCurrent()
{
    using namespace Timing;
    // The level where fast decay hands over to slow decay, 12 px above the valley.
    const qreal fastEnd = valley - 12;
    QPainterPath path;
    path.moveTo(axisLeft + 3, valley - 1.5);
    path.lineTo(onStart, valley);
    // Each on phase starts with the switching spike, 13 px up and back down within 3 px, then
    // rises in a straight line.
    auto onPhase = [&](qreal x0, qreal x1) {
        path.lineTo(x0 + 1, valley - 13);
        path.lineTo(x0 + 3, valley - 3);
        // The slope makes the first on phase reach the trip level exactly at offStart: (74 - 3 -
        // 36) / (80 - 18 - 3) = 35 / 59, and 71 - 59 * 35 / 59 = 36.
        const qreal slope = (valley - 3 - trip) / (offStart - onStart - 3);
        path.lineTo(x1, valley - 3 - slope * (x1 - x0 - 3));
    };
    onPhase(onStart, offStart);
    path.cubicTo(QPointF(offStart + 6, trip + 18), QPointF(offStart + 14, fastEnd - 2),
                 QPointF(decayEnd, fastEnd));
    path.cubicTo(QPointF(decayEnd + 35, fastEnd + 5), QPointF(offEnd - 40, valley - 1),
                 QPointF(offEnd, valley));
    // The next cycle's on phase starts at offEnd and is cut at the axis end 8 px later, well below
    // the trip level.
    onPhase(offEnd, axisRight + 2);
    return path;
}

QImage makeDecayTiming()
{
    using namespace Timing;
    QImage image = newImage(220, 150, Colour::paper);
    QPainter p(&image);
    beginPainting(p);

    // Phase shading of the plot area.
    const qreal top = onBracket + 6;
    auto shade = [&](qreal x1, qreal x2, const QColor& c) {
        p.fillRect(QRectF(x1, top, x2 - x1, timeAxis - top), c);
    };
    // Whole phases are shaded first; blanking and decay are then painted over their parts of them.
    shade(onStart, offStart, QColor(0xe8, 0xf5, 0xe9));
    shade(offStart, offEnd, QColor(0xe3, 0xf0, 0xfb));
    shade(offEnd, axisRight, QColor(0xe8, 0xf5, 0xe9));
    shade(onStart, blankEnd, QColor(0xff, 0xe9, 0xd6));
    shade(offStart, decayEnd, QColor(0xfb, 0xe0, 0xe0));

    // Guides from the phase boundaries down to the brackets.
    drawGuide(p, onStart, onBracket - 4, shortBracket + 4);
    drawGuide(p, blankEnd, top, shortBracket + 4);
    drawGuide(p, offStart, onBracket - 4, offBracket + 4);
    drawGuide(p, decayEnd, top, shortBracket + 4);
    drawGuide(p, offEnd, top, offBracket + 4);

    // Trip level.
    QPen tripPen(Colour::grey, 1.0, Qt::CustomDashLine, Qt::FlatCap);
    tripPen.setDashPattern({4, 3});
    p.setPen(tripPen);
    p.drawLine(QPointF(axisLeft + 1, trip + 0.5), QPointF(axisRight, trip + 0.5));
    // I_TRIP is written left-aligned near the right end, 3 px above the line.
    drawSubscript(p, 187, trip - 3, {QStringLiteral("I"), QStringLiteral("TRIP"), 9}, Colour::grey,
                  false);

    // Axes.
    p.setPen(QPen(Colour::text, 1.0));
    p.drawLine(QPointF(axisLeft + 0.5, timeAxis + 0.5), QPointF(axisRight, timeAxis + 0.5));
    p.drawLine(QPointF(axisLeft + 0.5, timeAxis + 3), QPointF(axisLeft + 0.5, top - 1));
    p.setPen(Qt::NoPen);
    p.setBrush(Colour::text);
    // Filled arrowheads at the right end of the time axis and the top of the current axis.
    p.drawPolygon(
        QPolygonF({QPointF(axisRight + 4, timeAxis + 0.5), QPointF(axisRight - 2, timeAxis - 2.5),
                   QPointF(axisRight - 2, timeAxis + 3.5)}));
    p.drawPolygon(QPolygonF({QPointF(axisLeft + 0.5, top - 5), QPointF(axisLeft - 2.5, top + 1),
                             QPointF(axisLeft + 3.5, top + 1)}));
    p.setPen(Colour::text);
    p.setFont(makeFont(9, true));
    p.drawText(QPointF(axisLeft + 4, top + 6), QStringLiteral("I"));
    p.drawText(QPointF(axisRight - 4, timeAxis - 4), QStringLiteral("t"));

    // Current.
    p.setBrush(Qt::NoBrush);
    // Round caps and joins soften the spike and the decay curves.
    p.setPen(QPen(Colour::text, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(chopCurrent());

    // Interval brackets and their names.
    drawDimension(p, onStart, offStart, onBracket, Colour::onTime);
    // The tON name goes 2 px right of its label rectangle; the preview right-aligns a sample value
    // so that it ends there.
    drawSubscript(p, tonLabel.right() + 2, 13, {QStringLiteral("t"), QStringLiteral("ON"), 10},
                  Colour::onTime, false);

    drawDimension(p, onStart, blankEnd, shortBracket, Colour::blanking);
    drawDimension(p, offStart, decayEnd, shortBracket, Colour::decay);
    drawDimension(p, offStart, offEnd, offBracket, Colour::offTime);
    // QRectF gives the exact centre: QRect's centre of blankLabel is 31 by integer arithmetic,
    // QRectF's is 32.
    drawSubscript(p, QRectF(blankLabel).center().x(), nameBaseline,
                  {QStringLiteral("t"), QStringLiteral("BLANK"), 10}, Colour::blanking, true);
    drawSubscript(p, QRectF(decayLabel).center().x(), nameBaseline,
                  {QStringLiteral("t"), QStringLiteral("DECAY"), 10}, Colour::decay, true);
    drawSubscript(p, QRectF(offLabel).center().x(), nameBaseline,
                  {QStringLiteral("t"), QStringLiteral("OFF"), 10}, Colour::offTime, true);
    return image;
}

// The timing picture enlarged, with sample values where the application puts them.
QImage previewDecayTiming(const QImage& picture)
{
    // A copy, so the picture itself is saved without the sample values.
    QImage view = picture.copy();
    QPainter p(&view);
    p.setFont(makeFont(13));
    auto label = [&](const QRect& r, Qt::Alignment a, const QString& text) {
        // Translucent yellow shows where each label rectangle lies.
        p.fillRect(r, QColor(255, 255, 0, 60));
        p.setPen(Qt::black);
        p.drawText(r, a | Qt::AlignVCenter, text);
    };
    label(Timing::tonLabel, Qt::AlignRight, QStringLiteral("1.00us < "));
    label(Timing::blankLabel, Qt::AlignHCenter, QStringLiteral("1.00us"));
    label(Timing::decayLabel, Qt::AlignHCenter, QStringLiteral("128.0us"));
    label(Timing::offLabel, Qt::AlignHCenter, QStringLiteral("15.0us"));
    // The painter is ended before scaling, so all drawing is in the view that gets scaled.
    p.end();
    // Four times without smoothing, giving 880 by 600, so single pixels show.
    return view.scaled(view.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// ---------------------------------------------------------------------------
// Connection diagram, 1270 x 922 (shown at half size).

namespace Diagram {
constexpr int width = 1270;
constexpr int height = 922;
// The module spans x 480 to 800 and y 250 to 700; its terminals sit on these edges.
const QRectF module(480, 250, 320, 450);
constexpr qreal terminalSize = 26;
constexpr qreal terminalFont = 21;
// Heights of the module's terminals on its left and right edges.
constexpr qreal stepY = 300;
// Left-edge terminals: STEP, DIR and ENABLE 48 px apart, and the switch inputs below them 60 px
// apart.
constexpr qreal dirY = 348;
constexpr qreal enableY = 396;
constexpr qreal bin1Y = 540;
constexpr qreal bin2Y = 600;
constexpr qreal endY = 660;
// Right-edge motor leads, 54 px apart from A1 to B2.
constexpr qreal leadA1 = 316;
constexpr qreal leadA2 = 370;
constexpr qreal leadB1 = 424;
constexpr qreal leadB2 = 478;
// Motor: winding A left of the rotor between the A leads, winding B under it.
const QPointF motorCentre(1070, 352);
constexpr qreal motorRadius = 158;
// Coil A stands 80 px left of the motor centre, between the two A lead heights; coil B runs level
// at the B1 height from 1030 to 1110.
constexpr qreal coilAX = 990;
constexpr qreal coilBLeft = 1030;
constexpr qreal coilBRight = 1110;
} // namespace Diagram

void drawLabel(QPainter& p, const QRectF& r, int flags, const QString& text, const QFont& font,
               const QColor& colour)
{
    p.setFont(font);
    p.setPen(colour);
    p.drawText(r, flags, text);
}

QPen wirePen(const QColor& colour, qreal width = 3.0)
{
    // Round caps and joins let wires meet terminals and bends without notches.
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void drawWire(QPainter& p, const QVector<QPointF>& points, const QColor& colour)
{
    p.setPen(wirePen(colour));
    // No brush, so a polyline is never filled.
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(points.constData(), points.size());
}

void drawJunction(QPainter& p, const QPointF& at, const QColor& colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(at, 5.5, 5.5);
}

// Screw terminal on the module's edge: a square with the screw slot, its name
// inside the module.
enum class Side
{
    Left,
    Right,
    Bottom
};

void drawTerminal(QPainter& p, const QPointF& at, Side side, const QString& name)
{
    // h is half the 26 px terminal: a 26 px square, a screw head of radius about 8 px and a slot
    // across it at 45°.
    const qreal h = Diagram::terminalSize / 2;
    p.setPen(QPen(Colour::navy, 2));
    p.setBrush(QColor(0xe2, 0xe8, 0xef));
    p.drawRect(QRectF(at.x() - h, at.y() - h, 2 * h, 2 * h));
    p.setBrush(Colour::paper);
    p.drawEllipse(at, h * 0.62, h * 0.62);
    p.setPen(QPen(Colour::navy, 1.6));
    p.drawLine(at + QPointF(-h * 0.42, h * 0.42), at + QPointF(h * 0.42, -h * 0.42));

    const QFont font = makeFont(Diagram::terminalFont, true);
    // The name starts 21 px from the terminal centre, on the side facing into the module: right of
    // a left-edge terminal, left of a right-edge one and above a bottom one.
    const qreal gap = h + 8;
    switch (side) {
    case Side::Left:
        drawLabel(p, QRectF(at.x() + gap, at.y() - 15, 130, 30), Qt::AlignLeft | Qt::AlignVCenter,
                  name, font, Colour::navy);
        break;
    case Side::Right:
        drawLabel(p, QRectF(at.x() - gap - 130, at.y() - 15, 130, 30),
                  Qt::AlignRight | Qt::AlignVCenter, name, font, Colour::navy);
        break;
    case Side::Bottom:
        drawLabel(p, QRectF(at.x() - 60, at.y() - gap - 28, 120, 28),
                  Qt::AlignHCenter | Qt::AlignBottom, name, font, Colour::navy);
        break;
    }
}

// Ground symbol hanging below the point.
void drawGround(QPainter& p, const QPointF& at)
{
    // A 14 px stem, then three bars of 34, 22 and 10 px, 7 px apart.
    p.setPen(wirePen(Colour::ground, 3));
    p.drawLine(at, at + QPointF(0, 14));
    p.drawLine(at + QPointF(-17, 14), at + QPointF(17, 14));
    p.drawLine(at + QPointF(-11, 21), at + QPointF(11, 21));
    p.drawLine(at + QPointF(-5, 28), at + QPointF(5, 28));
}

void drawContact(QPainter& p, const QPointF& at)
{
    p.setPen(QPen(Colour::text, 2.5));
    p.setBrush(Colour::paper);
    p.drawEllipse(at, 5, 5);
}

// Normally open push button between a (left) and b (right), both on one line.
void drawPushButton(QPainter& p, const QPointF& a, const QPointF& b)
{
    const qreal midX = (a.x() + b.x()) / 2;
    // The bar hovers 15 px above the contacts and reaches 4 px past each; the plunger rises 17 px
    // to a 22 px cap.
    const qreal barY = a.y() - 15;
    p.setPen(wirePen(Colour::text, 3));
    p.drawLine(QPointF(a.x() - 4, barY), QPointF(b.x() + 4, barY));
    p.drawLine(QPointF(midX, barY), QPointF(midX, barY - 17));
    p.drawLine(QPointF(midX - 11, barY - 17), QPointF(midX + 11, barY - 17));
    // Contacts are drawn last so their white centres cover the wire ends.
    drawContact(p, a);
    drawContact(p, b);
}

// Normally open limit switch between a and b: a lever with a roller at its tip.
void drawLimitSwitch(QPainter& p, const QPointF& a, const QPointF& b)
{
    // The lever runs from a to a tip 24 px above and 2 px right of b, where the roller sits.
    const QPointF tip(b.x() + 2, b.y() - 24);
    p.setPen(wirePen(Colour::text, 3));
    p.drawLine(a, tip);
    p.setPen(QPen(Colour::text, 2.5));
    p.setBrush(Colour::paper);
    p.drawEllipse(tip + QPointF(4, -5), 6.5, 6.5);
    drawContact(p, a);
    drawContact(p, b);
}

// Winding as a row of loops from a to b (horizontal or vertical), bulging to
// the side given by bulge (+1 or -1 along the other axis).
void drawWinding(QPainter& p, const QPointF& a, const QPointF& b, int turns, int bulge,
                 const QColor& colour)
{
    QPainterPath path(a);
    // Each loop spans one step from a towards b; the longer component of the step decides whether
    // the winding counts as horizontal.
    const QPointF step = (b - a) / turns;
    const bool horizontal = qAbs(step.x()) > qAbs(step.y());
    const qreal len = horizontal ? qAbs(step.x()) : qAbs(step.y());
    // The bulge is one step long and perpendicular. Coil A, (990,316) to (990,370) in 3 turns, has
    // 18 px steps and bulges 18 px right. Coil B, 1030 to 1110 in 4 turns, has 20 px steps and
    // bulges 20 px up; both bulge toward the rotor.
    const QPointF normal = horizontal ? QPointF(0, bulge * len) : QPointF(bulge * len, 0);
    for (int i = 0; i < turns; ++i) {
        const QPointF s = a + step * i;
        const QPointF e = s + step;
        // Control points set 0.72 of the bulge out give each loop its round shape.
        path.cubicTo(s + normal * 0.72, e + normal * 0.72, e);
    }
    p.setPen(wirePen(colour, 3.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// Bipolar stepper motor: the housing, a permanent-magnet rotor, winding A to
// its left and winding B below it.
void drawMotor(QPainter& p, const QPointF& c, qreal r)
{
    using namespace Diagram;
    p.setPen(QPen(Colour::text, 3));
    p.setBrush(QColor(0xf7, 0xf8, 0xfa));
    p.drawEllipse(c, r, r);

    const qreal rr = 32;
    const QRectF rotor(c.x() - rr, c.y() - rr, 2 * rr, 2 * rr);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xd3, 0x5a, 0x4e));
    // Qt pie angles are in sixteenths of a degree, counterclockwise from three o'clock. 0 to 180°
    // is the upper half, drawn red under the N; the lower half is blue under the S.
    p.drawPie(rotor, 0, 180 * 16);
    p.setBrush(QColor(0x5b, 0x86, 0xc4));
    p.drawPie(rotor, 180 * 16, 180 * 16);
    p.setPen(QPen(Colour::text, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(rotor);
    p.setPen(QPen(QColor(0x90, 0x99, 0xa4), 2, Qt::DashLine));
    // A dashed circle 14 px outside the rotor.
    p.drawEllipse(c, rr + 14, rr + 14);
    drawLabel(p, QRectF(c.x() - 15, c.y() - 29, 30, 26), Qt::AlignCenter, QStringLiteral("N"),
              makeFont(18, true), Colour::paper);
    drawLabel(p, QRectF(c.x() - 15, c.y() + 3, 30, 26), Qt::AlignCenter, QStringLiteral("S"),
              makeFont(18, true), Colour::paper);

    drawWinding(p, QPointF(coilAX, leadA1), QPointF(coilAX, leadA2), 3, +1, Colour::coilA);
    drawWinding(p, QPointF(coilBLeft, leadB1), QPointF(coilBRight, leadB1), 4, -1, Colour::coilB);
    const QFont coilFont = makeFont(22, true);
    drawLabel(p, QRectF(coilAX - 12, leadA1 - 38, 30, 30), Qt::AlignCenter, QStringLiteral("A"),
              coilFont, Colour::coilA);
    drawLabel(p, QRectF(coilBRight + 4, leadB1 - 40, 30, 30), Qt::AlignCenter, QStringLiteral("B"),
              coilFont, Colour::coilB);
}

void drawPc(QPainter& p, const QRectF& screen)
{
    p.setPen(QPen(Colour::text, 3));
    p.setBrush(QColor(0x3a, 0x44, 0x52));
    p.drawRoundedRect(screen, 6, 6);
    // The glass is inset 9 px into the bezel.
    const QRectF glass = screen.adjusted(9, 9, -9, -9);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe9, 0xf1, 0xfa));
    p.drawRect(glass);
    // The application's window on the screen.
    p.setBrush(Colour::navy);
    // A 12 px title bar; under it, a 40 px mark and a 1.5-period stepped wave make up the window's
    // content.
    p.drawRect(QRectF(glass.left(), glass.top(), glass.width(), 12));
    drawMark(p, QRectF(glass.left() + 10, glass.top() + 24, 40, 40));
    p.setPen(QPen(Colour::orange, 2.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(
        steppedSine(QRectF(glass.left() + 62, glass.top() + 28, glass.width() - 74, 30), 8, 1.5));
    p.setPen(QPen(Colour::text, 3));
    p.setBrush(QColor(0x3a, 0x44, 0x52));
    const qreal cx = screen.center().x();
    // Stand 16 px and base 9 px under the screen, 25 px in all, which the USB cable in
    // makeConnectionDiagram runs up to.
    p.drawRect(QRectF(cx - 12, screen.bottom(), 24, 16));
    p.drawRoundedRect(QRectF(cx - 50, screen.bottom() + 16, 100, 9), 3, 3);
}

void drawBox(QPainter& p, const QRectF& r, const QColor& fill)
{
    p.setPen(QPen(Colour::text, 2.5));
    p.setBrush(fill);
    p.drawRoundedRect(r, 6, 6);
}

// Output pin on the edge of an external device.
void drawPin(QPainter& p, const QPointF& at)
{
    p.setPen(QPen(Colour::text, 2.5));
    p.setBrush(Colour::paper);
    p.drawEllipse(at, 5.5, 5.5);
}

void drawTitleBlock(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(Colour::text, 2));
    p.setBrush(Colour::paper);
    p.drawRect(r);
    // Four equal rows. The first, the product name, is bold 20 px navy; the others are 18 px.
    const qreal row = r.height() / 4;
    p.setPen(QPen(Colour::text, 1));
    for (int i = 1; i < 4; ++i)
        p.drawLine(QPointF(r.left(), r.top() + i * row), QPointF(r.right(), r.top() + i * row));
    const QStringList rows{
        QStringLiteral("Zorvek88 driver module"), QStringLiteral("Connection diagram"),
        QStringLiteral("Terminals and external wiring"), QStringLiteral("Sheet 1 of 1")};
    for (int i = 0; i < rows.size(); ++i)
        drawLabel(p, QRectF(r.left() + 12, r.top() + i * row, r.width() - 24, row),
                  Qt::AlignLeft | Qt::AlignVCenter, rows[i], makeFont(i == 0 ? 20 : 18, i == 0),
                  i == 0 ? Colour::navy : Colour::text);
}

// Pulse train and level change drawn over the STEP and DIR wires.
void drawSignalHints(QPainter& p)
{
    using namespace Diagram;
    p.setPen(QPen(Colour::orangeDark, 2.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath pulses;
    // Four pulses, 9 px wide and 18 px high, every 24 px from x 332, 9 px above the STEP wire; the
    // train ends at 434.
    qreal x = 332;
    const qreal y = stepY - 9;
    pulses.moveTo(x, y);
    for (int i = 0; i < 4; ++i) {
        pulses.lineTo(x + 8, y);
        pulses.lineTo(x + 8, y - 18);
        pulses.lineTo(x + 17, y - 18);
        pulses.lineTo(x + 17, y);
        x += 24;
    }
    pulses.lineTo(x + 6, y);
    p.drawPath(pulses);
    QPainterPath level;
    // The DIR level steps up at 374 and also ends at 434, so both hints end together.
    level.moveTo(332, dirY - 9);
    level.lineTo(374, dirY - 9);
    level.lineTo(374, dirY - 27);
    level.lineTo(434, dirY - 27);
    p.drawPath(level);
}

QImage makeConnectionDiagram()
{
    using namespace Diagram;
    QImage image = newImage(width, height, Colour::paper);
    QPainter p(&image);
    beginPainting(p);
    // Wires stop at the terminal's edge, 13 px from its centre.
    const qreal halfTerminal = terminalSize / 2;

    // Drawing frame and heading.
    p.setPen(QPen(Colour::text, 2));
    p.setBrush(Qt::NoBrush);
    // The frame runs 12 px inside the image edge.
    p.drawRect(QRectF(12, 12, width - 24, height - 24));
    drawLabel(p, QRectF(40, 28, 440, 44), Qt::AlignLeft | Qt::AlignVCenter,
              QStringLiteral("Connection diagram"), makeFont(34, true), Colour::navy);
    drawLabel(p, QRectF(40, 72, 440, 28), Qt::AlignLeft | Qt::AlignVCenter,
              QStringLiteral("Zorvek88 stepper motor driver module"), makeFont(19), Colour::grey);

    // Module.
    p.setPen(QPen(Colour::navy, 3));
    p.setBrush(QColor(0xf2, 0xf5, 0xf9));
    p.drawRoundedRect(module, 10, 10);
    // Module centre (640, 475); the mark, the name and the subtitle are stacked around it.
    const QPointF mc = module.center();
    drawMark(p, QRectF(mc.x() - 40, mc.y() - 126, 80, 80));
    drawLabel(p, QRectF(module.left(), mc.y() - 36, module.width(), 40), Qt::AlignCenter,
              QStringLiteral("Zorvek88"), makeFont(32, true), Colour::navy);
    drawLabel(p, QRectF(module.left(), mc.y() + 2, module.width(), 28), Qt::AlignCenter,
              QStringLiteral("stepper motor driver"), makeFont(19), Colour::grey);

    // USB to the PC.
    const QPointF usb(mc.x(), module.top());
    // The PC screen is centred over the module's top edge.
    const QRectF screen(usb.x() - 100, 36, 200, 132);
    p.setPen(wirePen(QColor(0x60, 0x6a, 0x78), 7));
    // The cable runs from the module top to 25 px below the screen, the bottom of the stand that
    // drawPc draws.
    p.drawLine(usb, QPointF(usb.x(), screen.bottom() + 25));
    p.setPen(QPen(Colour::navy, 2));
    p.setBrush(QColor(0xc9, 0xd2, 0xdd));
    // The plug is drawn over the cable end.
    p.drawRoundedRect(QRectF(usb.x() - 24, usb.y() - 10, 48, 20), 3, 3);
    p.setBrush(Colour::navy);
    p.drawRect(QRectF(usb.x() - 15, usb.y() - 3, 30, 6));
    drawLabel(p, QRectF(usb.x() - 60, usb.y() + 14, 120, 28), Qt::AlignCenter,
              QStringLiteral("USB"), makeFont(terminalFont, true), Colour::navy);
    drawPc(p, screen);
    drawLabel(p, QRectF(screen.right() + 26, screen.top() + 30, 340, 30),
              Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("PC"), makeFont(22, true),
              Colour::text);
    drawLabel(p, QRectF(screen.right() + 26, screen.top() + 60, 340, 28),
              Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Zorvek88 Control Center"),
              makeFont(19), Colour::text);
    drawLabel(p, QRectF(usb.x() + 16, screen.bottom() + 32, 200, 28),
              Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("USB cable"), makeFont(18),
              Colour::grey);

    // Control inputs from the external controller.
    const QRectF controller(44, 212, 256, 232);
    drawBox(p, controller, QColor(0xf7, 0xf7, 0xf2));
    drawLabel(p, QRectF(controller.left() + 14, controller.top() + 10, 224, 30),
              Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("External controller"),
              makeFont(21, true), Colour::text);
    drawLabel(p, QRectF(controller.left() + 14, controller.top() + 40, 224, 26),
              Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("PLC / microcontroller"),
              makeFont(18), Colour::grey);
    const struct
    {
        const char* name;
        qreal y;
    } inputs[] = {{"STEP", stepY}, {"DIR", dirY}, {"ENABLE", enableY}};
    // Each input wire runs level from the controller pin to the terminal edge at 467; pin and
    // terminal are drawn over the wire ends.
    for (const auto& in : inputs) {
        const QPointF pin(controller.right(), in.y);
        const QPointF term(module.left(), in.y);
        drawWire(p, {pin, term - QPointF(halfTerminal, 0)}, Colour::signal);
        drawPin(p, pin);
        drawTerminal(p, term, Side::Left, QString::fromLatin1(in.name));
        drawLabel(p, QRectF(controller.right() - 140, in.y - 14, 126, 28),
                  Qt::AlignRight | Qt::AlignVCenter, QString::fromLatin1(in.name), makeFont(18),
                  Colour::text);
    }
    // The hints sit on the STEP and DIR wires between 332 and 434, clear of the controller (300)
    // and the terminals (467).
    drawSignalHints(p);
    // The controller's ground pin hangs from its bottom edge, 70 px in from its left edge.
    const QPointF controllerGnd(controller.left() + 70, controller.bottom());
    drawLabel(p, QRectF(controllerGnd.x() - 40, controllerGnd.y() - 36, 80, 28), Qt::AlignCenter,
              QStringLiteral("GND"), makeFont(18), Colour::text);
    drawWire(p, {controllerGnd, controllerGnd + QPointF(0, 22)}, Colour::ground);
    drawPin(p, controllerGnd);
    drawGround(p, controllerGnd + QPointF(0, 22));

    // Buttons and end switch, each closing its input to ground.
    const struct
    {
        const char* terminal;
        const char* caption;
        qreal y;
        bool limit;
    } switches[] = {{"BIN1", "BIN1 button", bin1Y, false},
                    {"BIN2", "BIN2 button", bin2Y, false},
                    {"END", "End switch", endY, true}};
    // The shared ground bus runs down at x 110.
    const qreal bus = 110;
    for (const auto& sw : switches) {
        const QPointF term(module.left(), sw.y);
        // Each switch sits between x 300 and 360; its right side goes to the terminal, its left
        // side to the bus.
        const QPointF right(360, sw.y);
        const QPointF left(300, sw.y);
        drawWire(p, {term - QPointF(halfTerminal, 0), right}, Colour::signal);
        drawWire(p, {left, QPointF(bus, sw.y)}, Colour::ground);
        if (sw.limit)
            drawLimitSwitch(p, left, right);
        else
            drawPushButton(p, left, right);
        drawTerminal(p, term, Side::Left, QString::fromLatin1(sw.terminal));
        drawLabel(p, QRectF(bus + 14, sw.y - 36, 160, 28), Qt::AlignLeft | Qt::AlignVCenter,
                  QString::fromLatin1(sw.caption), makeFont(19, true), Colour::text);
    }
    // The bus runs from the BIN1 height to 34 px below END, where its ground symbol hangs. BIN1 is
    // its top corner, so only BIN2 and END get junction dots.
    const QPointF busEnd(bus, endY + 34);
    drawWire(p, {QPointF(bus, bin1Y), busEnd}, Colour::ground);
    drawJunction(p, QPointF(bus, bin2Y), Colour::ground);
    drawJunction(p, QPointF(bus, endY), Colour::ground);
    drawGround(p, busEnd);

    // Motor on the right; each lead runs straight to its winding.
    drawMotor(p, motorCentre, motorRadius);
    // Captions start 12 px below the motor housing.
    drawLabel(p, QRectF(motorCentre.x() - 170, motorCentre.y() + motorRadius + 12, 340, 30),
              Qt::AlignCenter, QStringLiteral("Bipolar stepper motor"), makeFont(21, true),
              Colour::text);
    drawLabel(p, QRectF(motorCentre.x() - 170, motorCentre.y() + motorRadius + 42, 340, 28),
              Qt::AlignCenter, QStringLiteral("winding A: A1-A2, winding B: B1-B2"), makeFont(18),
              Colour::grey);
    // Leads end on their winding: A1 and A2 at coil A's ends, B1 at coil B's left end at its own
    // height, and B2 level to x 1110, then up to coil B's right end.
    const struct
    {
        const char* name;
        qreal y;
        QVector<QPointF> end;
        QColor colour;
    } leads[] = {
        {"A1", leadA1, {QPointF(coilAX, leadA1)}, Colour::coilA},
        {"A2", leadA2, {QPointF(coilAX, leadA2)}, Colour::coilA},
        {"B1", leadB1, {QPointF(coilBLeft, leadB1)}, Colour::coilB},
        {"B2", leadB2, {QPointF(coilBRight, leadB2), QPointF(coilBRight, leadB1)}, Colour::coilB}};
    for (const auto& lead : leads) {
        const QPointF term(module.right(), lead.y);
        // Each lead starts at the terminal's right edge.
        drawWire(p, QVector<QPointF>{term + QPointF(halfTerminal, 0)} + lead.end, lead.colour);
        drawTerminal(p, term, Side::Right, QString::fromLatin1(lead.name));
    }

    // Supply at the bottom.
    const QPointF vm(mc.x() - 35, module.bottom());
    const QPointF gnd(mc.x() + 85, module.bottom());
    const QRectF supply((vm.x() + gnd.x()) / 2 - 150, 792, 300, 92);
    // Both supply wires run from the terminals' lower edges down to the box top at 792.
    drawWire(p, {vm + QPointF(0, halfTerminal), QPointF(vm.x(), supply.top())}, Colour::supplyPlus);
    drawWire(p, {gnd + QPointF(0, halfTerminal), QPointF(gnd.x(), supply.top())}, Colour::ground);
    // A junction on the GND wire at y 748 branches 60 px right to a ground symbol.
    const QPointF gndNode(gnd.x(), 748);
    drawWire(p, {gndNode, gndNode + QPointF(60, 0)}, Colour::ground);
    drawJunction(p, gndNode, Colour::ground);
    drawGround(p, gndNode + QPointF(60, 0));
    // Terminals go on after the wires so their squares cover the wire ends.
    drawTerminal(p, vm, Side::Bottom, QStringLiteral("VM +"));
    drawTerminal(p, gnd, Side::Bottom, QStringLiteral("GND"));
    drawBox(p, supply, QColor(0xfb, 0xf3, 0xf2));
    drawLabel(p, QRectF(supply.left(), supply.top() + 28, supply.width(), 32), Qt::AlignCenter,
              QStringLiteral("DC power supply"), makeFont(21, true), Colour::text);
    drawLabel(p, QRectF(supply.left(), supply.top() + 58, supply.width(), 28), Qt::AlignCenter,
              QStringLiteral("motor supply"), makeFont(18), Colour::grey);
    drawLabel(p, QRectF(vm.x() - 20, supply.top() + 2, 40, 28), Qt::AlignCenter,
              QStringLiteral("+"), makeFont(24, true), Colour::supplyPlus);
    // U+2212, the typographic minus sign, not a hyphen.
    drawLabel(p, QRectF(gnd.x() - 20, supply.top() + 2, 40, 28), Qt::AlignCenter,
              QStringLiteral("\u2212"), makeFont(24, true), Colour::ground);

    // Notes and title block.
    drawLabel(p, QRectF(40, 754, 400, 28), Qt::AlignLeft | Qt::AlignVCenter,
              QStringLiteral("Notes"), makeFont(19, true), Colour::text);
    const QStringList notes{
        QStringLiteral("1. Connect or disconnect the motor"),
        QStringLiteral("    only with the supply switched off."),
        QStringLiteral("2. All ground symbols are one GND."),
        QStringLiteral("3. The switches close their input to GND."),
    };
    for (int i = 0; i < notes.size(); ++i)
        drawLabel(p, QRectF(40, 782 + 26 * i, 420, 26), Qt::AlignLeft | Qt::AlignVCenter, notes[i],
                  makeFont(18), Colour::text);
    // The title block lies inside the frame, clear of the supply box to its left.
    drawTitleBlock(p, QRectF(860, 770, 380, 124));
    return image;
}

// ---------------------------------------------------------------------------
// Window icon. The small sizes are stored as 32-bit BMP entries (with the AND
// mask the format requires), 256 px as PNG, which is how Windows' own icons
// are laid out and what every ICO reader accepts.

QImage makeIconImage(int size)
{
    QImage image = newImage(size, size, Qt::transparent);
    QPainter p(&image);
    beginPainting(p);
    // No margin at 16 px keeps every pixel for the mark; larger sizes leave 3 %, which is 0.96 px
    // at 32 and 7.68 px at 256.
    const qreal margin = size <= 16 ? 0 : size * 0.03;
    drawMark(p, QRectF(margin, margin, size - 2 * margin, size - 2 * margin));
    return image;
}

QByteArray bmpEntry(const QImage& source)
{
    // The BMP entry stores straight alpha, so the premultiplied drawing is converted first.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width();
    const int h = image.height();
    // Each 1-bit mask row is padded to whole 32-bit words: 4 bytes for 16 and 32 px, 8 for 48 px.
    const int maskStride = ((w + 31) / 32) * 4;
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // Fields are little-endian. After the size 40 and the doubled height come 1 plane, 32 bits per
    // pixel, no compression, the data size, then zeros for resolution and palette counts.
    out.setByteOrder(QDataStream::LittleEndian);
    // BITMAPINFOHEADER; the height counts the colour rows and the mask rows.
    out << quint32(40) << qint32(w) << qint32(2 * h) << quint16(1) << quint16(32) << quint32(0)
        << quint32(w * h * 4 + maskStride * h) << qint32(0) << qint32(0) << quint32(0)
        << quint32(0);
    // Rows go bottom to top, as BMP stores them, with each pixel as blue, green, red and alpha
    // bytes.
    for (int y = h - 1; y >= 0; --y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            out << quint8(qBlue(line[x])) << quint8(qGreen(line[x])) << quint8(qRed(line[x]))
                << quint8(qAlpha(line[x]));
    }
    for (int y = h - 1; y >= 0; --y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QByteArray row(maskStride, '\0');
        // A set mask bit marks a fully transparent pixel, most significant bit first: x = 9 sets
        // bit 0x40 of byte 1.
        for (int x = 0; x < w; ++x)
            if (qAlpha(line[x]) == 0)
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        // writeRawData adds no length prefix, which << on a QByteArray would.
        out.writeRawData(row.constData(), row.size());
    }
    return data;
}

QByteArray pngEntry(const QImage& image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // The 256 px entry is a whole PNG file, saved into memory through the buffer.
    image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "png");
    return data;
}

bool writeIco(const QString& path, const QVector<QImage>& images)
{
    // Sizes of 256 px and more become PNG entries, smaller ones BMP.
    QVector<QByteArray> entries;
    for (const QImage& image : images)
        entries << (image.width() >= 256 ? pngEntry(image) : bmpEntry(image));

    QByteArray file;
    QDataStream out(&file, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // ICONDIR: reserved, type 1 (icon), number of images.
    out << quint16(0) << quint16(1) << quint16(images.size());
    // Image data starts after the 6-byte header and a 16-byte entry per image: 70 bytes for the
    // four icons.
    quint32 offset = 6 + 16 * images.size();
    for (int i = 0; i < images.size(); ++i) {
        const int w = images[i].width();
        const int h = images[i].height();
        // ICONDIRENTRY: 0 stands for 256 in the one-byte sizes.
        out << quint8(w >= 256 ? 0 : w) << quint8(h >= 256 ? 0 : h) << quint8(0) << quint8(0)
            << quint16(1) << quint16(32) << quint32(entries[i].size()) << quint32(offset);
        // Each entry's data follows the previous one's, in the order they are written below.
        offset += entries[i].size();
    }
    for (const QByteArray& e : entries)
        out.writeRawData(e.constData(), e.size());

    QFile f(path);
    // A failed open and a short write both count as failure.
    if (!f.open(QIODevice::WriteOnly) || f.write(file) != file.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    f.close();
    std::printf("wrote %s (%d images)\n", qPrintable(path), int(images.size()));

    // Read it back through Qt's reader, which is what the application uses.
    if (QImageReader::supportedImageFormats().contains("ico")) {
        // This runs only when Qt has an ico reader; without one the check is skipped and the file
        // counts as written.
        QImageReader reader(path, "ico");
        int count = 0;
        QStringList sizes;
        // Reads each image in turn. A null image or a failed jump ends the loop, and the count
        // must match the number written.
        do {
            const QImage back = reader.read();
            if (back.isNull())
                break;
            ++count;
            sizes << QString::number(back.width());
        } while (reader.jumpToNextImage());
        if (count != images.size()) {
            std::fprintf(stderr, "%s reads back %d of %d images\n", qPrintable(path), count,
                         int(images.size()));
            return false;
        }
        std::printf("  read back: %s px\n", qPrintable(sizes.join(QStringLiteral(", "))));
    }
    return true;
}

QImage onBackground(const QImage& image, const QColor& background, int scale)
{
    // Composites onto an opaque background, then scales without smoothing.
    QImage view = newImage(image.width(), image.height(), background);
    QPainter p(&view);
    p.drawImage(0, 0, image);
    p.end();
    return view.scaled(view.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform lets the tool draw without a display, unless the caller chose a
    // platform; QGuiApplication is needed for fonts and text drawing.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QStringList args = app.arguments().mid(1);
    // Only one argument is accepted, or three with --preview in the middle.
    if (args.isEmpty() || args.size() == 2 || args.size() > 3 ||
        (args.size() == 3 && args[1] != QLatin1String("--preview"))) {
        std::fprintf(stderr, "usage: make_pictures OUTPUT_DIR [--preview PREVIEW_DIR]\n");
        return 2;
    }
    if (!QFontDatabase().families().contains(fontFamily)) {
        std::fprintf(stderr,
                     "font family \"%s\" not found; install it (Debian: fonts-dejavu-core)\n",
                     qPrintable(fontFamily));
        return 1;
    }
    // The output folder must exist; it is not created, unlike the preview folder.
    const QDir out(args[0]);
    if (!out.exists()) {
        std::fprintf(stderr, "no such folder: %s\n", qPrintable(args[0]));
        return 1;
    }

    const QImage logo = makeLogo();
    const QImage timing = makeDecayTiming();
    const QImage diagram = makeConnectionDiagram();
    QVector<QImage> icons;
    for (int size : {16, 32, 48, 256})
        icons << makeIconImage(size);

    // Each save runs before && ok, so a failure does not skip the later files; the exit status
    // still reports it.
    bool ok = savePng(logo, out.filePath(QStringLiteral("ZorvekLogo.png")));
    ok = savePng(timing, out.filePath(QStringLiteral("DecayModes2.png"))) && ok;
    ok = savePng(diagram, out.filePath(QStringLiteral("Connection diagram.png"))) && ok;
    ok = writeIco(out.filePath(QStringLiteral("Zorvek-IFU-Graphics2.ico")), icons) && ok;

    if (args.size() == 3) {
        const QDir preview(args[2]);
        // mkpath(".") creates the preview folder and any missing parents.
        preview.mkpath(QStringLiteral("."));
        ok = savePng(onBackground(logo, QColor(0xef, 0xef, 0xef), 1),
                     preview.filePath(QStringLiteral("logo-on-window.png"))) &&
             ok;
        ok = savePng(previewDecayTiming(timing),
                     preview.filePath(QStringLiteral("timing-with-labels.png"))) &&
             ok;
        // Width: the four icons, 16 + 32 + 48 + 256 = 352 px, plus five 16 px gaps makes 432;
        // height is 256 plus 16 px above and below.
        QImage strip = newImage(16 + 32 + 48 + 256 + 5 * 16, 256 + 32, QColor(0xef, 0xef, 0xef));
        QPainter p(&strip);
        int x = 16;
        for (const QImage& icon : icons) {
            p.drawImage(x, 16, icon);
            x += icon.width() + 16;
        }
        // The small sizes again, enlarged without smoothing to show their pixels.
        QImage zoomed = newImage(3 * 144 + 16, 160, QColor(0xef, 0xef, 0xef));
        QPainter z(&zoomed);
        // Three 128 px tiles, 144 px apart. scaled without a mode uses fast, unsmoothed scaling,
        // so the pixels stay blocky.
        for (int i = 0; i < 3; ++i)
            z.drawImage(16 + 144 * i, 16, icons[i].scaled(128, 128));
        z.end();
        // Both painters are ended before their images are saved.
        p.end();
        ok = savePng(strip, preview.filePath(QStringLiteral("icons.png"))) && ok;
        ok = savePng(zoomed, preview.filePath(QStringLiteral("icons-zoomed.png"))) && ok;
        // Half size and smoothed, as the application shows the diagram.
        ok = savePng(diagram.scaled(635, 461, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                     preview.filePath(QStringLiteral("diagram-as-shown.png"))) &&
             ok;
    }
    // Exit status 1 if any file failed; wrong usage already returned 2.
    return ok ? 0 : 1;
}
