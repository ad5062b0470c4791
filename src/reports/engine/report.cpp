/*
 * Builds the report model. Bands collect elements through typed add methods that all go through
 * add. Report creates its single bands on demand and owns its groups and sub-details. Lookups by
 * name search in insertion order and throw std::out_of_range when nothing matches.
 */
#include "report.h"

#include <stdexcept>

namespace quendo::reports {

Band::Band(BandType type, QString name, double height) : m_type(type), m_name(std::move(name)), m_height(height) {}

// The elements live in a deque, so the returned reference stays valid when more elements are added
// at the back.
BandElement &Band::add(BandElement element)
{
    m_elements.push_back(std::move(element));
    return m_elements.back();
}

BandElement &Band::addLabel(const QString &name, const QRectF &rect, const QString &text)
{
    BandElement e;
    e.kind = BandElement::Kind::Label;
    e.name = name;
    e.rect = rect;
    e.text = text;
    return add(std::move(e));
}

BandElement &Band::addDataField(const QString &name, const QRectF &rect, const QString &fieldName,
                                BandElement::Format format)
{
    BandElement e;
    e.kind = BandElement::Kind::DataField;
    e.name = name;
    e.rect = rect;
    e.fieldName = fieldName;
    e.format = std::move(format);
    return add(std::move(e));
}

BandElement &Band::addPrintDate(const QString &name, const QRectF &rect, const QString &prefix)
{
    BandElement e;
    e.kind = BandElement::Kind::PrintDate;
    e.name = name;
    e.rect = rect;
    e.text = prefix;
    return add(std::move(e));
}

BandElement &Band::addPageNumber(const QString &name, const QRectF &rect, const QString &prefix)
{
    BandElement e;
    e.kind = BandElement::Kind::PageNumber;
    e.name = name;
    e.rect = rect;
    e.text = prefix;
    return add(std::move(e));
}

// The end points are kept unnormalised as the rect's corners: a line from (10,5) to (0,0) gives a
// rect of width -10.
BandElement &Band::addLine(const QPointF &from, const QPointF &to, double penWidth)
{
    BandElement e;
    e.kind = BandElement::Kind::Line;
    e.rect = QRectF(from, to);
    e.penWidth = penWidth;
    return add(std::move(e));
}

BandElement &Band::addBox(const QRectF &rect, double penWidth, const QColor &fill)
{
    BandElement e;
    e.kind = BandElement::Kind::Box;
    e.rect = rect;
    e.penWidth = penWidth;
    e.fill = fill;
    return add(std::move(e));
}

// The first element with a matching name wins, so a later duplicate is never found. Lines and
// boxes have empty names.
BandElement &Band::element(const QString &name)
{
    for (BandElement &e : m_elements) {
        if (e.name == name)
            return e;
    }
    throw std::out_of_range(("band " + m_name + " has no element " + name).toStdString());
}

Band &Band::addChild(const QString &name, double height)
{
    // A band keeps one child, and calling this again replaces the earlier child.
    m_child = std::make_unique<Band>(BandType::Child, name, height);
    return *m_child;
}

Report::Report(QString title) : m_title(std::move(title)) {}

QDate Report::printDate() const
{
    // An unset date is read anew on each call as today's date.
    return m_printDate.isValid() ? m_printDate : QDate::currentDate();
}

// The band is created with height 0 on the first call. Later calls return that same band whatever
// type and name they pass.
Band &Report::single(std::unique_ptr<Band> &slot, BandType type, const QString &name)
{
    if (!slot)
        slot = std::make_unique<Band>(type, name, 0.0);
    return *slot;
}

Group &Report::addGroup(const QString &name, GroupExpression expression, double headerHeight, double footerHeight)
{
    auto group = std::make_unique<Group>();
    group->name = name;
    group->expression = std::move(expression);
    group->header = std::make_unique<Band>(BandType::GroupHeader, name + QStringLiteral("Header"), headerHeight);
    // A footer height of zero or less leaves the footer null.
    if (footerHeight > 0)
        group->footer = std::make_unique<Band>(BandType::GroupFooter, name + QStringLiteral("Footer"), footerHeight);
    // Each group sits behind a unique_ptr, so the returned reference survives the vector growing.
    m_groups.push_back(std::move(group));
    return *m_groups.back();
}

// The first group added under that name is returned.
Group &Report::group(const QString &name)
{
    for (auto &g : m_groups) {
        if (g->name == name)
            return *g;
    }
    throw std::out_of_range(("report has no group " + name).toStdString());
}

Band &Report::addSubDetail(const QString &name, double height, store::DataSet *dataSet, std::function<void()> prepare)
{
    auto sub = std::make_unique<SubDetail>();
    // Only the pointer is kept; the report does not delete this data set.
    sub->dataSet = dataSet;
    sub->prepare = std::move(prepare);
    sub->band = std::make_unique<Band>(BandType::SubDetail, name, height);
    m_subDetails.push_back(std::move(sub));
    return *m_subDetails.back()->band;
}

} // namespace quendo::reports
