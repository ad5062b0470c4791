#pragma once

#include "displaylist.h"
#include "groupexpression.h"
#include "pagesetup.h"
#include "reportfont.h"

#include <QDate>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace quendo::store {
class DataSet;
class Field;
} // namespace quendo::store

namespace quendo::reports {

// What a band shows: fixed or hook-set texts, values of the current row,
// the print date, the page number, lines and boxes.
struct BandElement
{
    enum class Kind { Label, DataField, PrintDate, PageNumber, Line, Box };
    using Format = std::function<QString(const store::Field &)>;

    Kind kind = Kind::Label;
    QString name;
    QRectF rect;  // mm from the band's top-left corner; lines from topLeft to bottomRight
    QString text; // label text; prefix of print date and page number
    QString fieldName;
    Format format; // data fields; empty = the field's text form
    ReportFont font;
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    double penWidth = 0.2;
    QColor fill;
    bool visible = true;
};

class Band
{
public:
    // The hook may change texts and visibility of elements and clear
    // printBand to suppress this occurrence of the band.
    using BeforePrint = std::function<void(Band &band, bool &printBand)>;
    using AfterPrint = std::function<void(Band &band)>;

    Band(BandType type, QString name, double height);

    BandType type() const { return m_type; }
    const QString &name() const { return m_name; }
    double height() const { return m_height; }
    void setHeight(double height) { m_height = height; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    BandElement &addLabel(const QString &name, const QRectF &rect, const QString &text = {});
    BandElement &addDataField(const QString &name, const QRectF &rect, const QString &fieldName,
                              BandElement::Format format = {});
    BandElement &addPrintDate(const QString &name, const QRectF &rect, const QString &prefix = {});
    BandElement &addPageNumber(const QString &name, const QRectF &rect, const QString &prefix = {});
    BandElement &addLine(const QPointF &from, const QPointF &to, double penWidth = 0.2);
    BandElement &addBox(const QRectF &rect, double penWidth = 0.2, const QColor &fill = {});

    // Element by name; std::out_of_range when the band has none of that name.
    BandElement &element(const QString &name);
    void setText(const QString &elementName, const QString &text) { element(elementName).text = text; }
    const std::deque<BandElement> &elements() const { return m_elements; }
    std::deque<BandElement> &elements() { return m_elements; }

    // A child band prints right after this band whenever this band prints.
    Band &addChild(const QString &name, double height);
    Band *child() const { return m_child.get(); }

    BeforePrint beforePrint;
    AfterPrint afterPrint;

private:
    BandElement &add(BandElement element);

    BandType m_type;
    QString m_name;
    double m_height;
    bool m_enabled = true;
    std::deque<BandElement> m_elements;
    std::unique_ptr<Band> m_child;
};

// A group: its header prints when the expression's value changes from one row
// to the next, its footer when the group ends.
struct Group
{
    QString name;
    GroupExpression expression;
    std::unique_ptr<Band> header;
    std::unique_ptr<Band> footer; // may be null
    // Print the heading of the running group again under the page and column
    // headers of every further page the group fills.
    bool repeatHeaderOnNewPage = false;
};

// A second data set walked once per detail row; prepare positions or filters
// it for the current detail row.
struct SubDetail
{
    store::DataSet *dataSet = nullptr;
    std::function<void()> prepare;
    std::unique_ptr<Band> band;
};

// A banded report over one data set, walked in its current order.
class Report
{
public:
    explicit Report(QString title = {});
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    const QString &title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    PageSetup &pageSetup() { return m_pageSetup; }
    const PageSetup &pageSetup() const { return m_pageSetup; }
    // Width between the margins, for laying out bands.
    double contentWidth() const { return m_pageSetup.printableArea().width(); }

    store::DataSet *dataSet() const { return m_dataSet; }
    void setDataSet(store::DataSet *dataSet) { m_dataSet = dataSet; }

    // Date the print-date elements show; today unless set.
    QDate printDate() const;
    void setPrintDate(const QDate &date) { m_printDate = date; }

    // The single bands, created on first use.
    Band &pageHeader() { return single(m_pageHeader, BandType::PageHeader, QStringLiteral("PageHeader")); }
    Band &columnHeader() { return single(m_columnHeader, BandType::ColumnHeader, QStringLiteral("ColumnHeader")); }
    Band &detail() { return single(m_detail, BandType::Detail, QStringLiteral("Detail")); }
    Band &summary() { return single(m_summary, BandType::Summary, QStringLiteral("Summary")); }
    Band &pageFooter() { return single(m_pageFooter, BandType::PageFooter, QStringLiteral("PageFooter")); }
    Band *pageHeaderBand() const { return m_pageHeader.get(); }
    Band *columnHeaderBand() const { return m_columnHeader.get(); }
    Band *detailBand() const { return m_detail.get(); }
    Band *summaryBand() const { return m_summary.get(); }
    Band *pageFooterBand() const { return m_pageFooter.get(); }

    // Groups nest in the order they are added (the first is the outermost).
    // footerHeight 0 means no footer band.
    Group &addGroup(const QString &name, GroupExpression expression, double headerHeight, double footerHeight = 0);
    Group &group(const QString &name);
    std::vector<std::unique_ptr<Group>> &groups() { return m_groups; }

    Band &addSubDetail(const QString &name, double height, store::DataSet *dataSet, std::function<void()> prepare);
    std::vector<std::unique_ptr<SubDetail>> &subDetails() { return m_subDetails; }

    // Notifications around a whole output run.
    std::function<void()> beforeReport;
    std::function<void()> afterReport;

private:
    Band &single(std::unique_ptr<Band> &slot, BandType type, const QString &name);

    QString m_title;
    PageSetup m_pageSetup;
    store::DataSet *m_dataSet = nullptr;
    QDate m_printDate;
    std::unique_ptr<Band> m_pageHeader;
    std::unique_ptr<Band> m_columnHeader;
    std::unique_ptr<Band> m_detail;
    std::unique_ptr<Band> m_summary;
    std::unique_ptr<Band> m_pageFooter;
    std::vector<std::unique_ptr<Group>> m_groups;
    std::vector<std::unique_ptr<SubDetail>> m_subDetails;
};

} // namespace quendo::reports
