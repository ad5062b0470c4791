#pragma once

#include "displaylist.h"

#include <QString>
#include <QVector>

namespace quendo::reports {

// The texts of a display list as printed lines and text columns, for the
// formats that hold a table or plain text instead of a drawing.
struct GridCell
{
    int column = 0;
    QString text;
    Qt::Alignment alignment;
    double left = 0; // mm from the paper's left edge
    double right = 0;
    bool bold = false;
    double pointSize = 0;
};

struct GridLine
{
    int page = 0;
    double top = 0;          // mm from the paper's top edge
    QVector<GridCell> cells; // left to right, one per column at most
};

struct TextGrid
{
    // Anchor of every column in mm: left edge of left-aligned texts, right
    // edge of right-aligned ones, middle of centred ones; sorted.
    QVector<double> columns;
    QVector<GridLine> lines;
};

// Texts whose tops lie within half a millimetre form one line; texts whose
// anchors lie within 1.5 mm of each other share a column. Texts of one line
// that fall into the same column are joined with a blank.
TextGrid buildTextGrid(const DisplayList &list);

} // namespace quendo::reports
