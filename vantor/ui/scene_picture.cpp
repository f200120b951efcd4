/*
 * Paints the chat view's background picture in layers, each drawn over the ones before: a sky
 * gradient with clouds, a hill line, two rows of triangular trees, ground with a path, and grass
 * strokes. Every random choice comes from one generator with a fixed seed and is drawn in a fixed
 * order. Adding, removing or reordering any bounded call therefore changes every shape drawn after
 * it.
 */
#include "vantor/ui/scene_picture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

namespace vantor {

QImage DrawOutdoorScene()
{
    // The image starts filled with the hill colour, so any pixel not painted later blends with the
    // hills.
    QImage image(ScenePictureWidth, ScenePictureHeight, QImage::Format_RGB32);
    image.fill(QColor(92, 110, 104));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A fixed seed: the picture is the same at every start.
    QRandomGenerator random(20021011);
    // The sky spans y 0 to 92; the hills and the first tree row stand on this line.
    const int horizon = 92;

    QLinearGradient sky(0, 0, 0, horizon);
    sky.setColorAt(0.0, QColor(96, 120, 150));
    sky.setColorAt(1.0, QColor(150, 160, 160));
    painter.fillRect(0, 0, ScenePictureWidth, horizon, sky);

    // A few soft clouds.
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 7; ++i) {
        const int x = random.bounded(ScenePictureWidth);
        const int y = 8 + random.bounded(40);
        painter.setBrush(QColor(170, 176, 180, 90));
        for (int puff = 0; puff < 4; ++puff)
            painter.drawEllipse(QPoint(x + puff * 14 - 20, y + (puff % 2) * 4), 22 - puff * 2, 8);
    }

    // Distant hills, then two rows of trees.
    QPainterPath hills;
    hills.moveTo(0, horizon);
    for (int x = 0; x <= ScenePictureWidth; x += 40)
        hills.lineTo(x, horizon - 18 - random.bounded(16));
    hills.lineTo(ScenePictureWidth, horizon);
    hills.closeSubpath();
    painter.setBrush(QColor(92, 110, 104));
    painter.drawPath(hills);

    const QColor treeRows[] = { QColor(70, 96, 72), QColor(58, 84, 58) };
    for (int row = 0; row < 2; ++row) {
        const int base = horizon + row * 10;
        // Trees are 9 to 16 pixels apart, starting 10 pixels left of the image and running 10 past
        // its right edge, so the rows run off both sides.
        for (int x = -10; x < ScenePictureWidth + 10; x += 9 + random.bounded(8)) {
            // Heights run from 26 to 47 pixels, plus 6 in the second row, whose base is 10 pixels
            // lower.
            const int height = 26 + random.bounded(22) + row * 6;
            const int half = 7 + random.bounded(5);
            QPainterPath tree;
            tree.moveTo(x, base - height);
            tree.lineTo(x + half, base);
            tree.lineTo(x - half, base);
            tree.closeSubpath();
            // Factors of 90 to 114; those below 100 lighten the row colour instead of darkening
            // it.
            painter.setBrush(treeRows[row].darker(90 + random.bounded(25)));
            painter.drawPath(tree);
        }
    }

    // Grassy ground with a path across it.
    const int groundTop = horizon + 10;
    QLinearGradient ground(0, groundTop, 0, ScenePictureHeight);
    ground.setColorAt(0.0, QColor(112, 120, 88));
    ground.setColorAt(1.0, QColor(134, 136, 100));
    painter.fillRect(0, groundTop, ScenePictureWidth, ScenePictureHeight - groundTop, ground);

    QPainterPath path;
    // The path is 30 pixels wide at the ground's top (250 to 280) and widens to 160 at the bottom
    // (140 to 300).
    path.moveTo(250, groundTop);
    path.cubicTo(280, 150, 180, 190, 140, ScenePictureHeight);
    path.lineTo(300, ScenePictureHeight);
    path.cubicTo(300, 190, 320, 150, 280, groundTop);
    path.closeSubpath();
    painter.setBrush(QColor(140, 130, 100));
    painter.drawPath(path);

    // Tufts of grass.
    for (int i = 0; i < 700; ++i) {
        const int x = random.bounded(ScenePictureWidth);
        // Grass tufts start at least 2 pixels below the ground's top, at y 104 to 238.
        const int y = groundTop + 2 + random.bounded(ScenePictureHeight - groundTop - 2);
        const int shade = random.bounded(30);
        painter.setPen(QColor(96 + shade, 110 + shade, 76 + shade / 2));
        painter.drawLine(x, y, x + random.bounded(5) - 2, y - 3 - random.bounded(4));
    }
    painter.end();
    return image;
}

} // namespace vantor
