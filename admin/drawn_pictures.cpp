/*
 * Paints the program's icon in code: a rounded blue tile with a folder and a quill, drawn at seven
 * sizes into one QIcon. The application icon has no badge, and each tray state adds a coloured
 * circle in the lower-right corner.
 */
#include "admin/drawn_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace qm {
namespace {

// A folder on a rounded tile with a quill across it; the badge colour, when
// given, marks the server's state in the corner.
QPixmap DrawTile(int size, const QColor& badge) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Every size is drawn on a 64-unit square; e.g. size 16 scales by 0.25, so the 60-unit tile
    // becomes 15 pixels wide.
    painter.scale(size / 64.0, size / 64.0);

    QLinearGradient tile(0, 0, 0, 64);
    tile.setColorAt(0, QColor(0x2f, 0x7d, 0x95));
    tile.setColorAt(1, QColor(0x1d, 0x4e, 0x6b));
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile);
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);

    // Folder: tab and body.
    painter.setBrush(QColor(0xf6, 0xc3, 0x4a));
    QPainterPath folder;
    folder.moveTo(12, 22);
    folder.lineTo(26, 22);
    folder.lineTo(30, 26);
    folder.lineTo(52, 26);
    folder.lineTo(52, 50);
    folder.lineTo(12, 50);
    folder.closeSubpath();
    painter.drawPath(folder);
    painter.setBrush(QColor(0xfb, 0xd9, 0x7c));
    // The lighter rectangle covers the lower folder body as its front, and the darker shape stays
    // visible above it as the tab and back.
    painter.drawRect(QRectF(12, 30, 40, 20));

    // Quill: a white vane with a dark shaft.
    QPainterPath vane;
    vane.moveTo(20, 46);
    vane.cubicTo(28, 30, 40, 16, 54, 8);
    vane.cubicTo(50, 22, 38, 36, 20, 46);
    painter.setBrush(Qt::white);
    painter.drawPath(vane);
    painter.setPen(QPen(QColor(0x1d, 0x4e, 0x6b), 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(18, 50), QPointF(46, 18));

    // An invalid QColor, as from QColor(), leaves the corner empty.
    if (badge.isValid()) {
        painter.setPen(QPen(Qt::white, 3));
        painter.setBrush(badge);
        painter.drawEllipse(QRectF(38, 38, 24, 24));
    }
    return pixmap;
}

QIcon DrawIcon(const QColor& badge) {
    QIcon icon;
    // One pixmap per listed size, so that Qt can pick a drawn size instead of scaling a single
    // one.
    for (int size : {16, 22, 24, 32, 48, 64, 128}) icon.addPixmap(DrawTile(size, badge));
    return icon;
}

}  // namespace

QIcon ApplicationIcon() { return DrawIcon(QColor()); }

QIcon TrayPicture(int index) {
    switch (index) {
        case kTrayClients:
            return DrawIcon(QColor(0x2b, 0x7b, 0xe4));
        case kTrayStopped:
            return DrawIcon(QColor(0xc6, 0x3b, 0x3b));
        case kTrayRunning:
            return DrawIcon(QColor(0x3a, 0xa5, 0x4f));
        // Any index other than the three tray states gives the plain application icon.
        default:
            return ApplicationIcon();
    }
}

}  // namespace qm
